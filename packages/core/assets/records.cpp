/*
 * Gathers the QV_JSON_DEFINE lines for the records of the change, link and upload headers, each
 * matching a QV_JSON declaration there.
 */
#include "core/assets/change.hpp"
#include "core/assets/link.hpp"
#include "core/assets/uploads.hpp"
#include "core/json/codec.hpp"

namespace quorvel::core::assets {

QV_JSON_DEFINE(AssetFilter)
QV_JSON_DEFINE(AssetChange)
QV_JSON_DEFINE(FileLink)
QV_JSON_DEFINE(AssetLink)
QV_JSON_DEFINE(UploadFailure)
QV_JSON_DEFINE(UploadOutcome)
QV_JSON_DEFINE(UploadProgress)
QV_JSON_DEFINE(ChosenFile)
QV_JSON_DEFINE(NewUpload)
QV_JSON_DEFINE(StartedUpload)
QV_JSON_DEFINE(SentPart)
QV_JSON_DEFINE(FinishedUpload)

}  // namespace quorvel::core::assets
