/*
 * Builds the sentences for file and database failures around the system's own text; the errno form
 * wraps its number and defers to the other.
 */
#include "knowledge/error.hpp"

#include <string>

namespace quorvel::knowledge {

quorvel::core::Error io_error(const std::error_code& ec) {
  return {"could not read or write the file: " + ec.message()};
}

quorvel::core::Error io_error(int error_number) { return io_error(std::error_code(error_number, std::generic_category())); }

quorvel::core::Error database_error(std::string_view text) { return {"the database failed: " + std::string(text)}; }

}  // namespace quorvel::knowledge
