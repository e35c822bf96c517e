#include "remote/notes.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::notes {

namespace records = quorvel::core::notes;
using json = nlohmann::ordered_json;

}  // namespace quorvel::remote::notes
