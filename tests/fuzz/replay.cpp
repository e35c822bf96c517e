// Feeds every file of the folders (or the files) named on the command line to the target, in name
// order, so that a failure names the same input on every run. A corpus that holds nothing fails:
// a moved or misspelt folder must not pass as a clean replay.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "target.hpp"

namespace fs = std::filesystem;

namespace {

// The input being replayed, named by the handler of a crash before the crash goes on as it would.
const char* current = "";

void name_the_input(int signal) {
  const char* lead = "\nthe input that failed: ";
  (void)::write(STDERR_FILENO, lead, std::strlen(lead));
  (void)::write(STDERR_FILENO, current, std::strlen(current));
  (void)::write(STDERR_FILENO, "\n", 1);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    fs::path named(argv[i]);
    if (fs::is_directory(named)) {
      for (const auto& entry : fs::recursive_directory_iterator(named))
        if (entry.is_regular_file()) inputs.push_back(entry.path());
    } else {
      inputs.push_back(named);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs to replay\n");
    return 1;
  }
  for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(signal, name_the_input);
  for (const auto& path : inputs) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      return 1;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    current = path.c_str();
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("replayed %zu inputs\n", inputs.size());
  return 0;
}
