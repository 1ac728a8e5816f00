/*
 * Names the folder after the running test and process, so tests running in parallel processes stay
 * apart; the helpers resolve names inside it.
 */
#pragma once
// A fresh folder per test under the test temporary folder, removed again afterwards.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/text/Utf.h"

namespace qv::test {

class TestFolder {
 public:
  TestFolder() {
    // Null while no test is running, so create the object within a test, not as a static.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ =
        std::filesystem::path(::testing::TempDir()) / (std::string("varnek-") + info->test_suite_name() +
                                                       "-" + info->name() + "-" + std::to_string(::getpid()));
    // Process numbers recur, so a folder of this name may remain from an earlier run; a second
    // object in the same test would clear the first's files.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // `name` must be relative, because operator/ drops the folder when given an absolute path.
  std::string path(std::string_view name) const { return (path_ / name).string(); }
  std::u16string path16(std::string_view name) const { return utf8ToUtf16(path(name)); }
  std::u16string root16() const { return utf8ToUtf16(path_.string()); }

  std::string write(std::string_view name, std::string_view content) const {
    std::string full = path(name);
    std::ofstream(full, std::ios::binary) << content;
    return full;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace qv::test
