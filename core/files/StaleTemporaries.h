#pragma once
// Temporaries of atomic writes that a killed writer left beside their target. They are ours by name
// ("{target}.{pid}-{counter}.tmp"), and removed once they are old enough that no live write can still
// be filling them.

#include <cstdint>
#include <string_view>

namespace qv {

// A temporary younger than this may belong to a write in progress.
inline constexpr std::int64_t kStaleTemporaryAgeSeconds = 60;

// Whether `name` (a bare file name) is "{targetName}.{pid}-{counter}.tmp" with decimal pid and
// counter; the pid goes to `pid`.
bool isTemporaryNameOf(std::string_view name, std::string_view targetName, std::uint64_t& pid);

// Removes the regular files beside `target` whose names are its temporaries, that were last written
// more than a minute before `nowTicks` (100-ns ticks since 1601 UTC), and whose writer process is
// gone. Links and other entries are never followed nor removed. Best effort: what cannot be removed
// stays. The number removed.
std::size_t removeStaleTemporaries(std::u16string_view target, std::int64_t nowTicks);

// removeStaleTemporaries for a write of `target` now, at most once a minute per target in this
// process, so that frequent writes into a large folder do not list it every time.
void sweepStaleTemporaries(std::u16string_view target);

}  // namespace qv
