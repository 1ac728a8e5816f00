#pragma once
// The shared test files that live beside the clone (../shared/fixtures), never copied into it: found
// from the test executable's folder upwards, or at VARNEK_SHARED_FIXTURES.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qv::test {

inline std::filesystem::path sharedFixturesFolder() {
  if (const char* given = std::getenv("VARNEK_SHARED_FIXTURES"); given != nullptr && *given != 0)
    return given;
  std::error_code error;
  std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
  while (!folder.empty()) {
    const std::filesystem::path candidate = folder / "shared" / "fixtures";
    if (std::filesystem::is_directory(candidate, error)) return candidate;
    if (folder == folder.root_path()) break;
    folder = folder.parent_path();
  }
  return {};
}

// The path of one shared fixture file; empty when the shared folder is missing.
inline std::string sharedFixture(const std::string& relative) {
  const std::filesystem::path folder = sharedFixturesFolder();
  return folder.empty() ? std::string() : (folder / relative).string();
}

}  // namespace qv::test

// Skips the running test, saying why, where the shared fixtures are not beside this checkout: the
// files are read in place and never copied into the repository.
#define VARNEK_REQUIRE_SHARED_FIXTURES()                                                    \
  if (::qv::test::sharedFixturesFolder().empty())                                           \
  GTEST_SKIP() << "the shared fixtures (../shared/fixtures) are not beside this checkout; " \
                  "set VARNEK_SHARED_FIXTURES to run this test"
