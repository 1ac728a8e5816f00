#pragma once
// An atomic save writes "<name>.<pid>-<n>.tmp" beside its target first; a process that ended in the
// middle of a save leaves that file behind.

#include <cstdint>
#include <string_view>

namespace qv {

inline constexpr std::size_t kMaxInterruptedSaveEntries = 4096;
// Younger files may belong to a save still running in a process whose id was reused.
inline constexpr std::int64_t kInterruptedSaveMinAgeTicks = 600'000'000;  // 60 s in 100-ns units

struct TemporaryItemsOutcome {
  std::uint64_t removed = 0;
  std::uint64_t bytes = 0;
  std::uint64_t kept = 0;  // candidates too young, of a running process, or not removable
};

// The process id of a temporary name of `fileName`, or 0 when `name` is not one.
std::uint64_t interruptedSaveProcess(std::string_view name, std::string_view fileName);

// Removes the temporary files of saves of `fileName` in `folder` left by processes that ended, older
// than 60 s at `nowTicks` (100-ns units since 1601). At most 4096 entries are looked at; folders and
// links are skipped.
TemporaryItemsOutcome removeInterruptedSaves(std::u16string_view folder, std::string_view fileName,
                                             std::int64_t nowTicks);

}  // namespace qv
