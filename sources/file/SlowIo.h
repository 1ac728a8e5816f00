#pragma once
// The process-wide slow-I/O simulation, a testing aid: every file operation on a path below one
// folder waits a fixed delay first, so that the handling of slow network shares can be exercised
// on a local disk. Off (empty folder) unless the start-up option sets it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The folder gets a trailing "/" when it lacks one; an empty folder turns the simulation off.
void setSlowIoSimulation(std::u16string_view folder, std::int64_t delayMs);

// True when the simulation is on and `path` lies below its folder (exact comparison: Linux names
// are case-sensitive).
bool isUnderSlowIoFolder(std::u16string_view path);

// Waits the configured delay, or until the setting changes.
void applySlowIoDelay();

// The value of the start-up option: "<milliseconds 1..60000>:<folder>".
struct SlowIoOption {
  std::int64_t delayMs = 0;
  std::u16string folder;  // made absolute
};

inline constexpr std::string_view kSlowIoOptionName = "--internal-slow-io";
inline constexpr std::string_view kSlowIoOptionMessage =
    "--internal-slow-io expects <milliseconds 1..60000>:<folder>";

// None for a value that breaks the form; the caller stops with kSlowIoOptionMessage.
std::optional<SlowIoOption> parseSlowIoOption(std::u16string_view value);

}  // namespace qv
