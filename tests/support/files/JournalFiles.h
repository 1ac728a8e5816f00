#pragma once
// Journal files made for tests: entries in the journal's export format written by
// systemd-journal-remote, as a real journal holds them.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace qv::test {

struct JournalTestEntry {
  std::string identifier;
  int priority = 6;
  std::string message;
  std::uint32_t pid = 0;
};

inline std::string journalRemoteProgram() {
  for (const char* path :
       {"/lib/systemd/systemd-journal-remote", "/usr/lib/systemd/systemd-journal-remote"}) {
    if (::access(path, X_OK) == 0) return path;
  }
  return {};
}

// Writes the entries (one second apart from `firstSecond` of the Unix epoch) into the journal file
// `output`; false when the tool is missing or fails.
inline bool writeJournalFile(const std::string& output, const std::vector<JournalTestEntry>& entries,
                             std::uint64_t firstSecond = 1'700'000'000) {
  const std::string program = journalRemoteProgram();
  if (program.empty()) return false;
  const std::string input = output + ".export";
  {
    std::ofstream out(input, std::ios::binary);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const JournalTestEntry& e = entries[i];
      out << "__REALTIME_TIMESTAMP=" << (firstSecond + i) * 1'000'000
          << "\n"
          // One boot throughout: its monotonic clock runs with the realtime one, as on a real machine.
          << "__MONOTONIC_TIMESTAMP=" << (firstSecond - 1'600'000'000 + i) * 1'000'000 << "\n"
          << "_BOOT_ID=0123456789abcdef0123456789abcdef\n_HOSTNAME=testhost\n"
          << "SYSLOG_IDENTIFIER=" << e.identifier << "\nPRIORITY=" << e.priority << "\n"
          << "_PID=" << e.pid << "\nMESSAGE=" << e.message << "\n\n";
    }
  }
  const std::string command = program + " -o '" + output + "' '" + input + "' >/dev/null 2>&1";
  const bool written = std::system(command.c_str()) == 0;
  ::unlink(input.c_str());
  return written;
}

}  // namespace qv::test
