#pragma once
// What the alert history keeps: one record per alert event, one per rotation of a watched file, and the
// small index entry that stands for a record in memory.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/files/FileIdentity.h"

namespace qv {

struct AlertHistoryRecord {
  std::uint64_t id = 0;  // 0: none given yet
  std::uint32_t rule = 0;
  std::u16string ruleName;
  std::int64_t utc = 0;
  std::u16string path;
  FileIdentity fileIdentity;
  std::uint64_t offset = 0;
  std::uint32_t length = 0;
  std::optional<std::uint64_t> line;
  std::u16string encoding;
  std::uint64_t count = 1;
  bool aggregated = false;
  std::u16string preview;  // at most 256 units, cleaned
  std::uint64_t fingerprint = 0;
  std::uint32_t fpBefore = 0;
  std::uint32_t fpMatch = 0;
  std::uint32_t fpAfter = 0;
  bool acked = false;

  friend bool operator==(const AlertHistoryRecord&, const AlertHistoryRecord&) = default;
};

struct RotationRecord {
  FileIdentity fileIdentity;
  std::u16string from;
  std::u16string to;
  std::int64_t utc = 0;

  friend bool operator==(const RotationRecord&, const RotationRecord&) = default;
};

// Texts are indexes into the history's text table, so a large history stays small in memory.
struct AlertHistoryEntry {
  std::uint64_t id = 0;
  std::int64_t utc = 0;
  std::uint32_t rule = 0;
  std::uint32_t ruleName = 0;
  std::uint32_t path = 0;
  FileIdentity fileIdentity;
  std::uint64_t offset = 0;
  std::uint32_t length = 0;
  std::uint64_t count = 1;
  std::int64_t fileOffset = -1;  // of the record's line in the file; -1 while not written
  bool acked = false;
};

struct AlertHistoryFilter {
  std::uint32_t rule = 0;
  bool byRule = false;
  std::u16string text;  // found in the path, ignoring case
  FileIdentity fileIdentity;
  bool byFile = false;
  std::int64_t from = 0;  // 0: open
  std::int64_t to = 0;
  bool unreadOnly = false;
  std::size_t limit = 5'000;
};

struct AlertHistoryOptions {
  std::u16string path;
  std::uint64_t maxRecords = 10'000;
  std::uint32_t maxAgeDays = 90;
  std::uint64_t queueLimit = 1'024;
  std::uint32_t flushSeconds = 5;
  std::uint32_t rotationsPerPath = 5;
  std::function<void()> onChange;  // runs on the writer thread: it may only post a message
};

}  // namespace qv
