#pragma once
// A unique folder per test, removed with everything in it when the test ends.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/text/utf/Utf.h"

namespace qv::test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = ::testing::TempDir() + "varnek-XXXXXX";
    path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    EXPECT_FALSE(path_.empty());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string path(std::string_view name) const { return path_ + "/" + std::string(name); }
  // The folder itself, or `name` inside it, as the engines take paths.
  std::u16string wide(std::string_view name = {}) const {
    return utf8ToUtf16(name.empty() ? path_ : path(name));
  }
  // Writes `content` to `name` and gives its full path.
  std::string write(std::string_view name, std::string_view content) const {
    std::string full = path(name);
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }
  std::string read(std::string_view name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

}  // namespace qv::test
