#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/text/Utf.h"
#include "sources/file/SlowIo.h"

namespace {

constexpr int kExitInvalidArguments = 2;
constexpr int kExitNotImplemented = 9;

// Takes "--internal-slow-io <value>" or "--internal-slow-io=<value>" out of the arguments and sets
// the slow-I/O simulation from it. False, after the message, when the value is missing or bad.
bool applySlowIoOption(int& argc, char** argv) {
  const std::string_view name = qv::kSlowIoOptionName;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (!argument.starts_with(name)) continue;
    std::string_view rest = argument.substr(name.size());
    if (!rest.empty() && rest.front() != '=') continue;
    int taken = 1;
    std::string_view value;
    if (!rest.empty()) {
      value = rest.substr(1);
    } else if (i + 1 < argc) {
      value = argv[i + 1];
      taken = 2;
    }
    auto option = qv::parseSlowIoOption(qv::utf8ToUtf16(value));
    if (!option) {
      std::fprintf(stderr, "%.*s\n", static_cast<int>(qv::kSlowIoOptionMessage.size()),
                   qv::kSlowIoOptionMessage.data());
      return false;
    }
    qv::setSlowIoSimulation(option->folder, option->delayMs);
    for (int j = i; j + taken <= argc; ++j) argv[j] = argv[j + taken];
    argc -= taken;
    return true;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!applySlowIoOption(argc, argv)) return kExitInvalidArguments;
  if (argc == 2 && (std::strcmp(argv[1], "version") == 0 || std::strcmp(argv[1], "--version") == 0)) {
    std::printf("Varnek %s\n", VARNEK_VERSION);
    return 0;
  }
  if (argc > 1 && argv[1][0] == '-' && std::strcmp(argv[1], "--help") != 0) {
    std::fprintf(stderr, "varnek: unknown option %s\n", argv[1]);
    return kExitInvalidArguments;
  }
  std::fprintf(stderr, "Varnek %s: the window and the commands are not available in this build yet.\n",
               VARNEK_VERSION);
  return kExitNotImplemented;
}
