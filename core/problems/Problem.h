#pragma once
// One entry of the Problems list: what needs the user's attention now, why, and what opening it shows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// What activating a problem opens.
enum class ProblemTargetKind : std::uint8_t {
  None = 0,
  File = 1,          // the file `text` in a tab, at `line` when given
  Reveal = 2,        // the file manager with `text` shown
  SettingsFile = 3,  // the settings file in a tab
  Settings = 4,      // the Settings window at the page `text` (the last page when empty)
  ManageAlerts = 5,
};

struct ProblemTarget {
  ProblemTargetKind kind = ProblemTargetKind::None;
  std::u16string text;
  std::optional<std::uint64_t> line;  // counted from 1
  friend bool operator==(const ProblemTarget&, const ProblemTarget&) = default;
};

inline constexpr std::uint8_t kProblemError = 1;
inline constexpr std::uint8_t kProblemWarning = 0;

// The area a problem belongs to; any value past Shell reads "Application".
enum class ProblemSource : std::uint8_t {
  File = 0,
  Monitoring = 1,
  Alerts = 2,
  Search = 3,
  Settings = 4,
  Export = 5,
  Shell = 6,
  Application = 7,
};

struct Problem {
  std::uint64_t id = 0;  // given by the list: 1, 2, 3 ... per run, never reused
  // Names the cause: a later report with the same key refreshes this entry.
  std::u16string key;
  std::uint8_t severity = kProblemWarning;  // 1 error, anything else a warning
  std::uint8_t source = static_cast<std::uint8_t>(ProblemSource::Application);
  std::u16string description;  // what is wrong and what to do
  std::u16string file;         // may be empty
  std::int64_t firstSeen = 0;  // UTC ticks
  std::int64_t lastSeen = 0;
  std::uint32_t count = 0;  // reports since the entry was added
  ProblemTarget target;

  bool isError() const { return severity == kProblemError; }
};

// "File", "Monitoring", "Alerts", "Search", "Settings", "Export", "Shell Integration", else "Application".
std::u16string_view problemSourceName(std::uint8_t source);
// "Error" or "Warning".
std::u16string_view problemSeverityName(std::uint8_t severity);
// The description, with " (N times)" when the problem was reported two or more times.
std::u16string describeProblem(const Problem& problem);

}  // namespace qv
