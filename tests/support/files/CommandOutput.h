#pragma once
// What a shell command prints on its standard output, for checking our files with the system's tools.

#include <cstdio>
#include <string>

namespace qv::test {

inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

}  // namespace qv::test
