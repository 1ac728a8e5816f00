#pragma once
// What the regular-expression workbench and the diagnostics show of the dialect: its descriptor, and a
// test run of a pattern over a sample.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct RegexDialectInfo {
  std::u16string id;
  std::u16string engine;
  std::u16string version;
  std::u16string mode;
  bool jit = false;
};

struct RegexTestGroup {
  std::u16string name;  // empty for an unnamed group
  bool set = false;     // took part in the match; begin and end mean nothing otherwise
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

struct RegexTestMatch {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::vector<RegexTestGroup> groups;  // one per capture group, in group order
};

struct RegexTestResult {
  bool valid = false;
  std::u16string error;
  std::uint32_t errorPosition = 0;  // 1-based, 0 when the error names none
  std::uint32_t groupCount = 0;
  std::vector<RegexTestMatch> matches;
  std::uint64_t emptyMatches = 0;  // counted, never listed
  bool truncated = false;
  std::u16string failure;  // the match failure that ended the run
};

// Built once, thread-safely, on first use.
RegexDialectInfo regexDialectInfo();

RegexTestResult testRegex(std::u16string_view pattern, bool matchCase, std::u16string_view sample,
                          std::size_t maxMatches, bool duplicateNames);

}  // namespace qv
