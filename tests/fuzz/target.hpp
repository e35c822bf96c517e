#pragma once
// The one entry point every fuzz target defines: libFuzzer calls it in the fuzz build, and the
// replay's main() calls it with each file of a corpus in the ordinary build.

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace quorvel::fuzz {

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A broken promise of the code under test: aborts, so that libFuzzer keeps the input and the replay
// fails on it.
[[noreturn]] void broken(const char* what);

}  // namespace quorvel::fuzz
