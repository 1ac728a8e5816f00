#pragma once
// The longest texts the job list keeps. Every text a creator passes is cut when it enters the list, and
// the history file's reader cuts what it reads to the same limits.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::size_t kJobRefIdLimit = 2048;
inline constexpr std::size_t kJobRefNameLimit = 500;
inline constexpr std::size_t kJobViaLimit = 32;
inline constexpr std::size_t kJobRequestLimit = 64;
inline constexpr std::size_t kJobScopeSummaryLimit = 500;
inline constexpr std::size_t kJobScopePathLimit = 2048;
inline constexpr std::size_t kJobTitleLimit = 160;
inline constexpr std::size_t kJobDescriptionLimit = 300;
inline constexpr std::size_t kJobStatusTextLimit = 500;
inline constexpr std::size_t kJobOutcomeLimit = 500;
inline constexpr std::size_t kJobWarningLimit = 500;
// Warning texts a job holds; its warning count goes on beyond them.
inline constexpr std::size_t kJobWarningTexts = 5;

// A text of at most `limit` characters stays whole; a longer one keeps `limit` - 3 characters and ends in
// "...", one character fewer when the last one kept would open a surrogate pair, so that the result never
// ends inside a pair.
std::u16string cutJobText(std::u16string_view text, std::size_t limit);

}  // namespace qv
