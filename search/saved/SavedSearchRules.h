#pragma once
// The rules every saved search keeps, whether the store makes it or a file brings it: its id, its name,
// and no sources that exist only in one running session.

#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "search/definition/SearchDefinition.h"

namespace qv {

inline constexpr std::size_t kMaxSavedSearchName = 120;
inline constexpr std::size_t kMaxSavedSearchDescription = 2'000;

// 2 to 65 characters: "s", then only "a".."z", "0".."9" and "-".
bool isSavedSearchId(std::u16string_view id);

// The text without U+0020 blanks at its start and end (other white space stays).
std::u16string_view trimSpaces(std::u16string_view text);

// Whether the name can be used, or the message why not. The name is trimmed of blanks first.
Checked<void> checkSavedSearchName(std::u16string_view name);

// Whether no source is the results of a search session; a refusal names the first that is.
Checked<void> refuseResultSources(const SearchDefinition& definition);

}  // namespace qv
