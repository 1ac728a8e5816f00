/*
 * Makes the folder under gtest's temporary directory on construction, and the helpers build their
 * paths from that one stored name.
 */
#pragma once
// A unique folder per test, removed with everything in it when the test ends.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/text/Utf.h"

namespace qv::test {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = ::testing::TempDir() + "varnek-XXXXXX";
    // mkdtemp replaces the six X characters in place, so after a successful call `pattern` holds
    // the real folder name.
    path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    EXPECT_FALSE(path_.empty());
  }
  ~TempFolder() {
    std::error_code ignored;
    // The error_code overload reports file system errors without throwing, since an exception must
    // not leave a destructor.
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string path(const std::string& name) const { return path_ + "/" + name; }
  std::u16string wide(const std::string& name = {}) const {
    return utf8ToUtf16(name.empty() ? path_ : path(name));
  }
  void write(const std::string& name, const std::string& content) const {
    // The temporary stream closes at the end of this statement, so a following read sees the
    // content.
    std::ofstream(path(name), std::ios::binary) << content;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

}  // namespace qv::test
