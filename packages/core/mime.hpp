#pragma once
// The media type of a file by its name's extension.

#include <string_view>

namespace quorvel::core::mime {

// "application/octet-stream" for an extension it does not know, and for a name without one.
std::string_view of_extension(std::string_view file_name);

}  // namespace quorvel::core::mime
