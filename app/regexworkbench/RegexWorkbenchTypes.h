#pragma once
// What the regular-expression tester is asked, what it answers and what one test of a pattern over a
// sample gives: plain values, shared by the dialog, its callers and the test run.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

// What the pattern is tested as, in the order of the "Tested as" list.
enum class RegexTestTarget : std::uint8_t {
  searchLine = 0,
  searchRecord = 1,
  alertLine = 2,
  alertRecord = 3,
  protectionRule = 4,
  customFormat = 5,
};
inline constexpr std::uint8_t kRegexTestTargetCount = 6;

struct RegexWorkbenchRequest {
  RegexTestTarget target = RegexTestTarget::searchLine;
  bool lockTarget = false;
  std::u16string pattern;  // empty without offerUse: the last pattern tested in this process
  bool matchCase = false;
  std::u16string replacement = u"***";
  bool offerUse = false;
  std::u16string sample;  // empty: the last sample tested in this process
};

struct RegexWorkbenchResult {
  std::u16string pattern;
  bool matchCase = false;
  std::u16string replacement;
  bool taken = false;  // "Use Expression" ended the dialog and the request offered it
};

struct RegexTest {
  static constexpr std::size_t kMatchLimit = 500;

  RegexTestTarget target = RegexTestTarget::searchLine;
  std::u16string pattern;
  bool matchCase = false;
  std::u16string sample;
  std::u16string replacement;
  std::size_t matchLimit = kMatchLimit;
};

struct RegexTestGroup {
  std::uint64_t number = 0;  // from 1
  std::u16string name;       // empty when unnamed
  bool participated = false;
  std::u16string value;
};

struct RegexTestMatch {
  // From 1; the end column is one past the last character.
  std::uint64_t beginLine = 0;
  std::uint64_t beginColumn = 0;
  std::uint64_t endLine = 0;
  std::uint64_t endColumn = 0;
  // Positions in the sample, in UTF-16 units, for selecting the match.
  std::uint64_t sampleBegin = 0;
  std::uint64_t sampleEnd = 0;
  std::u16string text;
  std::vector<RegexTestGroup> groups;
  std::u16string replaced;  // a protection rule's replaced text
};

struct RegexTestResult {
  bool valid = false;
  std::u16string error;
  std::uint64_t errorPosition = 0;  // from 1; 0 unknown
  std::u16string dialect;
  std::uint64_t groupCount = 0;
  std::vector<RegexTestMatch> matches;
  std::uint64_t emptyMatches = 0;
  bool truncated = false;
  std::u16string note;  // a warning of the engine, such as a limit hit on a line
  std::optional<std::u16string> preview;
  std::u16string ruleProblem;
};

}  // namespace qv::app
