#include "core/attachments.hpp"

#include "core/json/codec.hpp"

namespace quorvel_core::messages {

QV_JSON_DEFINE(AttachmentKind)

}  // namespace quorvel_core::messages
