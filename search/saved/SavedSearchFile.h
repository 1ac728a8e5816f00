#pragma once
// The ".vnksearch.json" file of one saved search: one line of JSON of kind "varnek.savedSearch",
// followed by a line feed, holding the definition in its own JSON form.

#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "core/json/JsonNode.h"
#include "search/saved/SavedSearch.h"

namespace qv {

// The file's text (UTF-16; the store writes it as UTF-8).
std::u16string writeSavedSearchJson(const SavedSearch& search);

// The saved search, or the first problem.
Checked<SavedSearch> parseSavedSearch(std::u16string_view text);

// A string member of the root: a required member counts only when it is a string; an optional one that
// is absent counts as present and empty, one that is not a string as not present.
bool savedSearchText(const JsonNode& root, std::u16string_view name, bool required, std::u16string& out);

}  // namespace qv
