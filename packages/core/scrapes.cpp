/*
 * Expands the JSON definition macro for the scrape enumerations and records declared in the
 * header.
 */
#include "core/scrapes.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::scrapes {

QV_JSON_DEFINE(Source)
QV_JSON_DEFINE(Status)
QV_JSON_DEFINE(Scrape)
QV_JSON_DEFINE(CheckPage)
QV_JSON_DEFINE(ScrapedLead)

}  // namespace quorvel::core::scrapes
