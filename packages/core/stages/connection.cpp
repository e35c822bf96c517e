/*
 * Defines the JSON support for the two connection enums and the two reading records.
 */
#include "core/stages/connection.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::stages::connection {

QV_JSON_DEFINE(ConnectionState)
QV_JSON_DEFINE(ConnectionSource)
QV_JSON_DEFINE(ConnectionReading)
QV_JSON_DEFINE(RecordedReadings)

}  // namespace quorvel::core::stages::connection
