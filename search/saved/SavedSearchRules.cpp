/*
 * Holds stateless checks for ids, names and definition sources, where a refused name or source
 * comes with a message worded for the user.
 */
#include "search/saved/SavedSearchRules.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/find/CharClass.h"

namespace qv {

namespace {

constexpr std::size_t kMaxSavedSearchId = 65;

bool isIdUnit(char16_t c) {
  return (c >= u'a' && c <= u'z') || isAsciiDigit(c) || c == u'-';
}

}  // namespace

bool isSavedSearchId(std::u16string_view id) {
  // The size test comes first, so id[0] is not read from an empty view. "s" alone fails, "s-" and
  // "s0" pass.
  if (id.size() < 2 || id.size() > kMaxSavedSearchId || id[0] != u's') return false;
  return std::all_of(id.begin() + 1, id.end(), isIdUnit);
}

std::u16string_view trimSpaces(std::u16string_view text) {
  return trimIf(text, [](char16_t c) { return c == u' '; });
}

Checked<void> checkSavedSearchName(std::u16string_view name) {
  // The length is judged without outer blanks: 120 letters with a blank on each side pass. Control
  // characters are looked for in the whole name, and since only blanks are trimmed, a leading tab
  // is still refused.
  const auto trimmed = trimSpaces(name);
  if (trimmed.empty()) return Refusal{u"Give the saved search a name"};
  if (trimmed.size() > kMaxSavedSearchName)
    return Refusal{format(u"A name has at most {} characters", kMaxSavedSearchName)};
  if (std::any_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20; })) {
    return Refusal{u"A name cannot contain control characters"};
  }
  return {};
}

Checked<void> refuseResultSources(const SearchDefinition& definition) {
  for (std::size_t i = 0; i < definition.sources.size(); ++i) {
    const auto& source = definition.sources[i];
    if (source.kind != SourceKind::session) continue;
    // The message counts sources from 1, so index 0 is reported as Source 1.
    return Refusal{
        format(u"Source {} is the results of search #{} - they exist in this Varnek session only. Save the "
               u"effective search (Search Results) or the results instead.",
               i + 1, source.session)};
  }
  return {};
}

}  // namespace qv
