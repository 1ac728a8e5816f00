#pragma once
// The rows of the command table and of the option tables: what each command and option is, where a
// command runs and whether it is available in this version.

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "cli/parse/Request.h"

namespace qv::cli {

enum class Availability : std::uint8_t { Available = 0, Planned = 1, Reserved = 2 };

enum class RunsIn : std::uint8_t {
  Gui = 0,
  RunningInstance = 1,
  InstanceOrHeadless = 2,
  Headless = 3,
  Internal = 4
};

// Bits of CommandSpec::groups; the tables of the groups are optionGroup's.
enum OptionGroups : unsigned {
  kNoGroups = 0,
  kStartOptions = 1,
  kOutputOption = 2,
  kYesOption = 4,
  kDryRunOption = 8,
  kTimeoutOption = 16,
  kSafeModeOption = 32,
  kRelaySafeModeOption = 64,
};
inline constexpr unsigned kGroupBits[] = {kStartOptions,  kOutputOption,   kYesOption,          kDryRunOption,
                                          kTimeoutOption, kSafeModeOption, kRelaySafeModeOption};

struct OptionSpec {
  std::u16string_view longName;   // lower case, without dashes
  char16_t shortLetter = 0;       // only h, q and v have one
  std::u16string_view valueName;  // empty: a flag
  std::u16string_view help;
  Availability availability = Availability::Available;
  bool repeatable = false;

  bool takesValue() const { return !valueName.empty(); }
};

class ParsedArgs;

// A refusal message, or the request the row stands for. `mode` is the row's mode number.
using Handler = HandlerResult (*)(const ParsedArgs& args, std::uint8_t mode);

inline constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

struct CommandSpec {
  std::u16string_view name;  // one to three lower-case words
  std::u16string_view arguments;
  std::u16string_view summary;
  Availability availability = Availability::Available;
  RunsIn runs = RunsIn::Headless;
  std::span<const OptionSpec> options;
  unsigned groups = kNoGroups;
  std::uint64_t minPositionals = 0;
  std::uint64_t maxPositionals = 0;
  std::u16string_view helpText;  // empty: none
  Handler handler = nullptr;
  std::uint8_t mode = 0;
};

struct TopCommand {
  std::u16string_view name;
  std::u16string_view group;
  std::u16string_view summary;
};

}  // namespace qv::cli
