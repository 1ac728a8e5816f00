#pragma once
// The evidence copies Incidents > Open Evidence as Log makes in the temporary folder: a folder named by
// the occurrence (16 of 0-9 a-f, ".partial" while it is written) holding the package's files. Only
// copies that are provably the program's own, old enough and shown by no tab are removed, and only whole.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/system/InterruptedSaves.h"

namespace qv {

inline constexpr std::size_t kMaxEvidenceCopyEntries = 1000;
inline constexpr std::size_t kMaxEvidenceCopyFiles = 256;

// Whether `name` names an evidence copy's folder.
bool isEvidenceCopyName(std::string_view name);

// Removes the copies in `folder` at least `minAgeTicks` old at `nowTicks` (100-ns units) whose folder no
// path of `pathsInUse` lies in; the others are counted as kept.
TemporaryItemsOutcome removeEvidenceCopies(std::u16string_view folder, std::int64_t minAgeTicks,
                                           const std::vector<std::u16string>& pathsInUse,
                                           std::int64_t nowTicks);

}  // namespace qv
