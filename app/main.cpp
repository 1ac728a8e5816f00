#include <cstdio>
#include <cstring>

namespace {

constexpr int kExitInvalidArguments = 2;
constexpr int kExitNotImplemented = 9;

}  // namespace

int main(int argc, char** argv) {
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
