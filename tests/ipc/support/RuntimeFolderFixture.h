#pragma once
// Points XDG_RUNTIME_DIR at a fresh temporary folder for one test, so that locks and sockets of the
// test live there and nowhere else.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/files/TempFolder.h"

namespace qv::test {

class RuntimeFolderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }
  const TempFolder& runtime() const { return runtime_; }

 private:
  TempFolder runtime_;
  std::optional<std::string> saved_;
};

}  // namespace qv::test
