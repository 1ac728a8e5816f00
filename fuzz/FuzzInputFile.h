#pragma once
// One fuzz input written as a named file in a folder of its own under the temporary folder, removed with
// its folder when the input is done, so that a run leaves nothing behind. The name's suffix is what the
// code under test reads as the file's kind. An input that crashes the target keeps its folder.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

class FuzzInputFile {
 public:
  FuzzInputFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary != nullptr && *temporary != 0 ? temporary : "/tmp") + "/varnek-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    const std::string path = folder_ + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) == 0 && written) path_ = path;
  }
  ~FuzzInputFile() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  FuzzInputFile(const FuzzInputFile&) = delete;
  FuzzInputFile& operator=(const FuzzInputFile&) = delete;

  // Empty where the file could not be written.
  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};
