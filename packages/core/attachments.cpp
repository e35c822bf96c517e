/*
 * Supplies the QV_JSON_DEFINE line for AttachmentKind, declared in its header.
 */
#include "core/attachments.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::messages {

QV_JSON_DEFINE(AttachmentKind)

}  // namespace quorvel::core::messages
