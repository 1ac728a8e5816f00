#pragma once
// A child process with a name of its own ("vkp" and this test process's id), so that tests of the
// metric providers can find, follow and pin a process they know. It sleeps until the test ends it.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/files/TempFolder.h"

extern char** environ;

namespace qv::test {

class ProbeProcess {
 public:
  ProbeProcess() : name_("vkp" + std::to_string(::getpid())) {
    const std::string program = folder_.path(name_);
    std::error_code error;
    std::filesystem::copy_file("/bin/sleep", program, error);
    EXPECT_FALSE(error) << error.message();
    char* argv[] = {const_cast<char*>(name_.c_str()), const_cast<char*>("600"), nullptr};
    EXPECT_EQ(::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ), 0);
  }
  ~ProbeProcess() { end(); }
  ProbeProcess(const ProbeProcess&) = delete;
  ProbeProcess& operator=(const ProbeProcess&) = delete;

  const std::string& name() const { return name_; }
  std::uint32_t pid() const { return static_cast<std::uint32_t>(pid_); }
  // Ends the process and waits until it is gone from /proc.
  void end() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }

 private:
  TempFolder folder_;
  std::string name_;
  pid_t pid_ = 0;
};

}  // namespace qv::test
