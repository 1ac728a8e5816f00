#pragma once
// The last event of a followed file (rotated, truncated, gone, back, unreachable ...), kept with the time
// it was set and told once in the application log's monitoring category.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/files/FileIdentity.h"
#include "core/log/LogSink.h"

namespace qv {

enum class LiveEvent : std::uint8_t {
  None = 0,
  Replaced = 1,
  Truncated = 2,
  Missing = 3,
  Restored = 4,
  AccessLost = 5,
  AccessRecovered = 6,
  FormatChanged = 7,
  NetworkUnavailable = 8,
  NetworkBack = 9,
};

// The log text of a status; empty for None and for values above 9.
std::u16string_view sourceStatusText(LiveEvent status);
LogLevel sourceStatusLevel(LiveEvent status);

// The status of one document's source and when it was set (100-ns ticks, UTC).
class SourceStatusRecord {
 public:
  // Stores the status with the current time and writes one monitoring entry with `path` as its detail;
  // None and unknown values are stored but write nothing.
  void set(LiveEvent status, std::u16string_view path);

  LiveEvent status() const { return status_; }
  std::int64_t time() const { return time_; }

 private:
  LiveEvent status_ = LiveEvent::None;
  std::int64_t time_ = 0;
};

// A file the document followed away from at a rotation.
struct ReplacedFile {
  FileIdentity identity;  // of the file that was left
  std::u16string path;    // the path the document follows
  std::u16string renamedTo;
  std::int64_t time = 0;  // 100-ns ticks, UTC
};

}  // namespace qv
