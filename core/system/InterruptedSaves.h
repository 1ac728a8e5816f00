#pragma once
// An atomic save writes "<name>.<pid>-<n>.tmp" beside its target first; a process that ended in the
// middle of a save leaves that file behind, wherever in the data folder the target was.

#include <cstdint>
#include <string_view>

namespace qv {

// The entries looked at in one clean-up, and how deep below its folder it goes.
inline constexpr std::size_t kMaxInterruptedSaveEntries = 200'000;
inline constexpr int kMaxInterruptedSaveDepth = 6;
// Clean Now leaves younger files: a writer that runs where this process cannot see it (another process
// namespace on a shared folder) may still be filling them. At start a dead writer's file goes at once.
inline constexpr std::int64_t kInterruptedSaveMinAgeTicks = 600'000'000;  // 60 s in 100-ns units

struct TemporaryItemsOutcome {
  std::uint64_t removed = 0;
  std::uint64_t bytes = 0;
  std::uint64_t kept = 0;  // candidates too young, of a running process, or not removable
};

// The process id of a temporary name of `fileName`, or 0 when `name` is not one.
std::uint64_t interruptedSaveProcess(std::string_view name, std::string_view fileName);
// The same for a temporary of whatever target its name holds.
std::uint64_t interruptedSaveProcess(std::string_view name);

// Removes the temporary files of saves in `folder` and its folders below (links are never followed),
// left by processes that ended (never this one), last written more than `minAgeTicks` before
// `nowTicks` (100-ns units since 1601). At most kMaxInterruptedSaveEntries entries are looked at.
TemporaryItemsOutcome removeInterruptedSaves(std::u16string_view folder, std::int64_t nowTicks,
                                             std::int64_t minAgeTicks = kInterruptedSaveMinAgeTicks);

}  // namespace qv
