#include "core/json/held.hpp"

#include <nlohmann/json.hpp>

namespace quorvel::core::json {

// An object, an array, a text and a binary value each stand in a block of their own, the value
// holding only its pointer.
std::size_t held_by_value(const Value& value) {
  switch (value.type()) {
    case Value::value_t::object: {
      const auto& members = value.get_ref<const Value::object_t&>();
      std::size_t sum = heap_block(sizeof(Value::object_t)) +
                        heap_block(members.capacity() * sizeof(Value::object_t::value_type));
      for (const auto& [key, member] : members) sum += held(key) + held_by_value(member);
      return sum;
    }
    case Value::value_t::array: {
      const auto& items = value.get_ref<const Value::array_t&>();
      std::size_t sum = heap_block(sizeof(Value::array_t)) + heap_block(items.capacity() * sizeof(Value));
      for (const auto& item : items) sum += held_by_value(item);
      return sum;
    }
    case Value::value_t::string:
      return heap_block(sizeof(std::string)) + held(value.get_ref<const std::string&>());
    case Value::value_t::binary:
      return heap_block(sizeof(Value::binary_t)) + heap_block(value.get_binary().capacity());
    default:
      return 0;
  }
}

}  // namespace quorvel::core::json
