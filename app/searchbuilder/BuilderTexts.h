#pragma once
// The texts and small readings of the search builder that depend on nothing but their inputs: the
// scope key that decides whether a folder estimate is still valid, the estimate's sentence, the reading
// of number fields, the normalization caption and shortened descriptions.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/extraction/FieldExtraction.h"
#include "search/definition/SearchSource.h"
#include "search/drafts/SearchDraft.h"
#include "search/estimate/ScopeEstimate.h"

namespace qv {
class CustomFormatStore;
}

namespace qv::app {

inline constexpr std::u16string_view kEventLogFormatId = u"builtin:windows-event-log";

// One format a source's filter can name, as the format menu lists it.
struct FormatChoice {
  std::u16string id;    // "builtin:<key>" or "custom:<id>"
  std::u16string text;  // the menu's text
};

// The event tabs (for all open sources only), the built-in formats in table order without the custom
// entry and planned formats, then the store's custom formats.
std::vector<FormatChoice> formatChoices(bool openSources, const CustomFormatStore* store);

// "Any format", or the first format's display name and " +{}" further ones; "⚠ " and " (not installed)"
// around it when a custom format is missing from the store.
std::u16string formatFilterText(const std::vector<std::u16string>& formats, const CustomFormatStore* store);

// For each source U+001F, and for a folder its path, subfolders, masks, compressed logs, archives and
// entry masks: two drafts with the same key need no new estimate.
std::u16string builderScopeKey(const SearchDraft& draft);

// The sentence under a folder's options: what the search would read and how heavy it is.
std::u16string estimateText(const ScopeEstimate& estimate, const SearchSource& source);

// Digits only, at most 100,000 before the next digit; anything else gives 0.
std::uint32_t parseSmallNumber(std::u16string_view text);

// "as is", or "trim, lowercase, strip REQ-, as number".
std::u16string normalizationText(const std::vector<Normalization>& normalize);

// The first n - 1 characters and "…" when the text is longer than n.
std::u16string shortenText(std::u16string_view text, std::size_t n);

// TAR in any compression, ZIP, 7Z or RAR: an archive whose entries are chosen by masks.
bool isMultiEntryArchivePath(std::u16string_view path);

}  // namespace qv::app
