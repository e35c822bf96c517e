/*
 * Expands the JSON definitions for a label and the list.
 */
#include "core/issues/label.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::issues::label {

QV_JSON_DEFINE(IssueLabel)
QV_JSON_DEFINE(Labels)

}  // namespace quorvel::core::issues::label
