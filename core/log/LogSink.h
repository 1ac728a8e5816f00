#pragma once
// The record of one application-log entry and the interface through which the log reaches a file.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// The numbers are those of the setting log.level.
enum class LogLevel : std::uint8_t { Trace = 0, Debug = 1, Info = 2, Warn = 3, Error = 4 };

enum class LogCategory : std::uint8_t {
  Application = 0,
  Monitoring = 1,
  Search = 2,
  Alerts = 3,
  Export = 4,
  Shell = 5,
};

inline constexpr int kLogCategoryCount = 6;

struct LogEntry {
  std::uint64_t sequence = 0;  // 1 for the first entry of the process
  std::int64_t time = 0;       // UTC ticks, taken when the entry was added
  LogLevel level = LogLevel::Info;
  LogCategory category = LogCategory::Application;
  std::u16string text;
  std::u16string detail;  // usually a path; empty when there is none
};

// "application", "monitoring", ...: the key written to the file; an unknown code reads "application".
std::string_view logCategoryName(LogCategory category);
// "Application", "File Monitoring", ...: the name the Output view lists.
std::u16string_view logCategoryDisplayName(LogCategory category);
// Five characters wide: "TRACE", "DEBUG", "INFO ", "WARN ", "ERROR"; above ERROR reads "ERROR".
std::string_view logLevelName(LogLevel level);
// "Trace", "Debug", "Info", "Warning", "Error": the name the Output view shows; above Error reads "Error".
std::u16string_view logLevelDisplayName(LogLevel level);

// Sinks are called under the application log's lock, in sequence order, and need no lock of their own.
class ILogSink {
 public:
  virtual ~ILogSink() = default;
  virtual void write(const LogEntry& entry) = 0;
};

}  // namespace qv
