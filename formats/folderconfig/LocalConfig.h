#pragma once
// One folder's configuration as read from its ".varnek" file, with the problems reading found, and
// the stamp of a configuration path that tells whether a reading still holds.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/JsonNode.h"

namespace qv {

struct LocalConfigRule {
  std::u16string match;  // normalised: "/" separators, no leading "./"
  std::u16string format;
  JsonNode node;  // the rule object as read, unknown members included; null for a rule the program added
};

struct LocalConfig {
  std::int32_t schemaVersion = 1;
  bool root = false;
  bool rootGiven = false;  // the file has a `root` member, true or false
  std::u16string defaultFormat;
  std::vector<LocalConfigRule> rules;
  JsonNode document;  // the top-level object as read; null for a configuration that came from no file
};

inline constexpr std::uint8_t kLocalConfigWarning = 0;
inline constexpr std::uint8_t kLocalConfigError = 1;  // the file is not used at all

struct LocalConfigProblem {
  std::uint8_t severity = kLocalConfigWarning;
  std::u16string message;
};

// What a probe of a configuration path gives; equal stamps mean the cached reading still holds.
struct LocalConfigStamp {
  std::u16string path;
  bool exists = false;  // the path exists and is not a folder
  std::int64_t lastWrite = 0;
  std::uint64_t size = 0;

  friend bool operator==(const LocalConfigStamp&, const LocalConfigStamp&) = default;
};

struct LocalConfigReadResult {
  std::optional<LocalConfig> config;  // present only when no error was found
  std::vector<LocalConfigProblem> problems;
};

}  // namespace qv
