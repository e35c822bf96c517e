#pragma once
// The sentences of a failed knowledge operation. A sentence of its own and an API call's settled
// sentence pass unchanged; a file-system or a database failure is told with the system's text.

#include <string_view>
#include <system_error>

#include "core/result.hpp"

namespace quorvel::knowledge {

// "could not read or write the file: " and the system's text.
quorvel::core::Error io_error(const std::error_code& ec);
// The same for the errno of a failed call.
quorvel::core::Error io_error(int error_number);
// "the database failed: " and the database's text.
quorvel::core::Error database_error(std::string_view text);

}  // namespace quorvel::knowledge
