/*
 * Expands the JSON definitions for Group and WhatWorks, apart from the header.
 */
#include "core/insights/works.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::insights::works {

QV_JSON_DEFINE(Group)
QV_JSON_DEFINE(WhatWorks)

}  // namespace quorvel::core::insights::works
