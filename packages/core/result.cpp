#include "core/result.hpp"

// Result is header-only; this unit keeps the library non-empty until records arrive.
namespace quorvel_core {}
