/*
 * Looks for an executable in two places relative to another program's folder and returns the first
 * match.
 */
#include "core/system/PrivateProgram.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace qv::sys {

std::optional<std::string> privateProgramBeside(const std::string& programPath, std::string_view name) {
  const std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
  for (const std::filesystem::path& candidate :
       {folder / name, folder / ".." / "libexec" / "varnek" / name}) {
    struct stat info {};
    // Folders can pass the X_OK test too, hence the check for a regular file.
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate.lexically_normal().string();
  }
  return std::nullopt;
}

}  // namespace qv::sys
