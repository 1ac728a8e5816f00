/*
 * Builds the short texts of a search form and reads small numbers back from it. Format ids tie two
 * of the functions together: formatChoices writes them with a "builtin:" or "custom:" prefix, and
 * formatFilterText takes the prefix off again to look up a name. The others each turn one value,
 * such as a draft's sources, a scope estimate or a list of normalizations, into a string. No state
 * is kept; the custom format store is passed in and may be null.
 */
#include "app/searchbuilder/BuilderTexts.h"

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/custom/CustomFormatStore.h"
#include "sources/archive/ArchiveKind.h"

namespace qv::app {
namespace {

// Bounds the value before another digit is taken, not the result: 100000 may still take one digit,
// so the largest number parsed is 1000009, far from overflowing 32 bits.
constexpr std::uint32_t kSmallNumberCeiling = 100'000;

std::u16string counted(std::uint64_t count, std::u16string_view singular, std::u16string_view plural) {
  return format(u"{} {}", formatThousands(count), count == 1 ? singular : plural);
}

std::u16string_view boolWord(bool value) {
  return value ? u"true" : u"false";
}

// Part of the format ids themselves, so a change here also changes which existing ids are
// recognised.
constexpr std::u16string_view kBuiltinPrefix = u"builtin:";
constexpr std::u16string_view kCustomPrefix = u"custom:";

// A null store answers like an unknown id, so without a store each custom format counts as not
// installed.
const CustomFormatEntry* customFormat(const CustomFormatStore* store, std::u16string_view id) {
  return store == nullptr ? nullptr : store->entryById(id);
}

}  // namespace

// Lists the event log choice first when asked for, then built-in formats, then the usable custom
// ones. The event log id carries no prefix.
std::vector<FormatChoice> formatChoices(bool openSources, const CustomFormatStore* store) {
  std::vector<FormatChoice> choices;
  if (openSources)
    choices.push_back(
        {std::u16string(kEventLogFormatId), u"Event logs and the systemd journal (event tabs)"});
  for (const BuiltinFormat& format : builtinFormats()) {
    // The built-in entry of the custom kind is left out because custom formats are added one by
    // one from the store.
    if (format.kind == kFormatCustom || format.status == FormatStatus::Planned) continue;
    choices.push_back(
        {std::u16string(kBuiltinPrefix) + std::u16string(format.key), std::u16string(format.name)});
  }
  if (store != nullptr)
    for (const CustomFormatEntry& entry : store->entries())
      if (entry.isUsable())
        choices.push_back({std::u16string(kCustomPrefix) + entry.id, entry.name + u" (custom)"});
  return choices;
}

// Names the first format and counts the rest, so three formats may read "Event logs +2". The
// warning covers the whole list: one missing custom format marks the text even when it is not the
// one named.
std::u16string formatFilterText(const std::vector<std::u16string>& formats, const CustomFormatStore* store) {
  if (formats.empty()) return u"Any format";
  bool missing = false;
  for (const std::u16string& id : formats)
    if (id.starts_with(kCustomPrefix) &&
        customFormat(store, std::u16string_view(id).substr(kCustomPrefix.size())) == nullptr)
      missing = true;
  const std::u16string& first = formats.front();
  // The raw id stays as the name when no lookup below succeeds.
  std::u16string name = first;
  if (first == kEventLogFormatId) {
    name = u"Event logs";
  } else if (first.starts_with(kBuiltinPrefix)) {
    if (const auto kind = builtinFormatKindFromKey(std::u16string_view(first).substr(kBuiltinPrefix.size())))
      name = std::u16string(builtinFormatInfo(*kind).shortName);
  } else if (first.starts_with(kCustomPrefix)) {
    if (const CustomFormatEntry* entry =
            customFormat(store, std::u16string_view(first).substr(kCustomPrefix.size())))
      name = entry->name;
  }
  if (formats.size() > 1) name += format(u" +{}", formats.size() - 1);
  return missing ? u"\u26A0 " + name + u" (not installed)" : name;
}

std::u16string builderScopeKey(const SearchDraft& draft) {
  std::u16string key;
  for (const SearchSource& source : draft.sources) {
    // Written for each source, also one that is not a folder, so adding or removing any source
    // changes the key. Of the other kinds nothing more goes in, so editing their details leaves
    // the key as it was.
    key += u'\x1F';
    if (source.kind != SourceKind::folder) continue;
    key +=
        format(u"{}|{}|{}|{}|{}|{}|{}", source.path, boolWord(source.recursive), source.include,
               source.exclude, boolWord(source.compressed), boolWord(source.archives), source.entryInclude);
  }
  return key;
}

std::u16string estimateText(const ScopeEstimate& estimate, const SearchSource& source) {
  // Compressed bytes of unknown unpacked size count tenfold: 5 MB known and 2 MB unknown give
  // about 25 MB.
  const std::u16string reading =
      format(u"about {} to read - {}",
             formatByteSize(estimate.knownLogicalBytes + 10 * estimate.unknownCompressedBytes),
             scopeWeightName(estimate.weight));
  std::u16string text;
  // Three wordings: archives are searched, archives were found but are left out, or there are none
  // to mention. The second also tells what including them would add.
  if (source.archives) {
    text = format(u"Archive contents: {} ({}), {} to search",
                  counted(estimate.archivesInScope, u"archive", u"archives"),
                  formatByteSize(estimate.archivePhysicalBytes),
                  counted(estimate.eligibleEntries, u"entry", u"entries"));
    if (estimate.notListedWithoutDecompressing > 0)
      text += format(u" + those of {} listed only while searched (a compressed TAR, a RAR)",
                     counted(estimate.notListedWithoutDecompressing, u"archive", u"archives"));
    text += u"; in all " + reading;
  } else if (estimate.archivesFound > 0) {
    text =
        format(u"{} here ({}) not searched - Archive contents adds {} ({}). This search: {}",
               counted(estimate.archivesFound, u"archive", u"archives"),
               formatByteSize(estimate.archivePhysicalBytes), estimate.archivesFound == 1 ? u"it" : u"them",
               scopeWeightName(estimate.expandedWeight), reading);
  } else {
    text = format(u"{}, {} - {}", counted(estimate.files, u"file", u"files"),
                  counted(estimate.compressedSources, u"compressed log", u"compressed logs"), reading);
  }
  if (estimate.compressedSourcesExcludedByScope > 0)
    text += format(u"; {} not searched",
                   counted(estimate.compressedSourcesExcludedByScope, u"compressed log", u"compressed logs"));
  if (estimate.truncated) text += u" (counted up to the folder search's file limit)";
  return text;
}

// Returns 0 for empty text, for any character but 0 to 9, signs and spaces included, and for a
// number too large, so a caller can't tell these from a typed 0.
std::uint32_t parseSmallNumber(std::u16string_view text) {
  if (text.empty()) return 0;
  std::uint32_t value = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9' || value > kSmallNumberCeiling) return 0;
    value = value * 10 + static_cast<std::uint32_t>(c - u'0');
  }
  return value;
}

// Keeps the order of the list: a trim followed by removing the prefix "ID-" reads "trim, strip
// ID-".
std::u16string normalizationText(const std::vector<Normalization>& normalize) {
  if (normalize.empty()) return u"as is";
  std::u16string text;
  for (const Normalization& item : normalize) {
    if (!text.empty()) text += u", ";
    switch (item.op) {
      case NormalizeOp::Trim:
        text += u"trim";
        break;
      case NormalizeOp::Lower:
        text += u"lowercase";
        break;
      case NormalizeOp::Upper:
        text += u"uppercase";
        break;
      case NormalizeOp::RemovePrefix:
        text += u"strip " + item.text;
        break;
      case NormalizeOp::Number:
        text += u"as number";
        break;
    }
  }
  return text;
}

// The ellipsis counts towards n: "abcdef" cut to 4 gives three letters and the ellipsis. An n of 0
// means no limit, which also keeps n - 1 from wrapping around.
std::u16string shortenText(std::u16string_view text, std::size_t n) {
  if (text.size() <= n || n == 0) return std::u16string(text);
  return std::u16string(text.substr(0, n - 1)) + u"\u2026";
}

bool isMultiEntryArchivePath(std::u16string_view path) {
  // Both separators count, and only the last part of the path is judged, so a folder named like an
  // archive has no effect.
  const std::size_t slash = path.find_last_of(u"/\\");
  const std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  return isContainerKind(archiveKindOfName(name));
}

}  // namespace qv::app
