/*
 * Reads a folder of alert files into memory and writes single alerts back to it. load() takes the
 * note of the highest number, then passes each matching file through readEntry, which checks it
 * against the entries accepted so far. A file that fails stays listed with its problem and takes
 * part only in the numbering. The find methods and definitions() hand out copies of accepted
 * definitions, so an edited copy reaches the store only through writeFile, which puts the file on
 * disk before it touches the entries. nextNumber() goes above accepted, claimed and noted numbers
 * alike, so it depends on load() having run first.
 */
#include "alerts/store/AlertDefinitionStore.h"

#include <sys/stat.h>

#include <algorithm>

#include "alerts/definitions/AlertDefinitionFile.h"
#include "alerts/definitions/AlertJson.h"
#include "core/base/Format.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/files/FolderListing.h"
#include "core/json/JsonParser.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "search/definition/ConditionIds.h"

namespace qv {

namespace {

constexpr std::size_t kMaxAlertProblemLength = 300;
// Nine digits reach at most 999,999,999, which fits 32 bits, so the cast in claimedNumberOf loses
// nothing; ten digits could pass 4,294,967,295.
constexpr std::size_t kMaxClaimedNumberDigits = 9;

// Problems are listed beside the file in one line: a long parser message is cut.
std::u16string shortenProblemText(std::u16string text) {
  if (text.size() <= kMaxAlertProblemLength) return text;
  // The ellipsis takes the last place: 299 characters and the mark make exactly 300.
  text.resize(kMaxAlertProblemLength - 1);
  text += u'\u2026';
  return text;
}

// At least one character must stand before the suffix, because that part is the alert's id.
bool belongsToAlertStore(std::u16string_view name) {
  const auto suffix = AlertDefinitionStore::kFileSuffix;
  return name.size() > suffix.size() && name.ends_with(suffix);
}

// The id names the file, so it must be a plain name in the folder, never a path out of it.
bool isPlainAlertFileId(std::u16string_view id) {
  // An empty id would leave the bare suffix as file name, which belongsToAlertStore passes over at
  // the next load; a leading dot would make a hidden file.
  if (id.empty() || id.front() == u'.') return false;
  return std::none_of(id.begin(), id.end(), [](char16_t c) { return c == u'/' || c == u'\\' || c == 0; });
}

// Reads a rejected file's text once more, as plain JSON, so that its number can be kept from new
// alerts even though the definition did not read. 0 means no usable number.
std::uint32_t claimedNumberOf(std::u16string_view text) {
  const JsonParseResult parsed = parseJson(text, kDefaultJsonLimits);
  if (!parsed.node || parsed.node->kind != JsonKind::Object) return 0;
  const auto number = digitsNumberOf(JsonNode::find(&*parsed.node, u"number"), kMaxClaimedNumberDigits);
  return number ? static_cast<std::uint32_t>(*number) : 0;
}

}  // namespace

void AlertDefinitionStore::load() {
  entries_.clear();
  highestGiven_ = 0;
  if (folder_.empty()) return;
  if (auto highest = readFileBytes(joinPath(folder_, kHighestNumberFile), 64)) {
    std::string_view text = *highest;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    const auto number = parseDecimalU64(utf8ToUtf16(text));
    // The limit leaves room for the + 1 in nextNumber: 4,294,967,294 still gives 4,294,967,295,
    // while one more would wrap to 0, the value that stands for no number.
    if (number && *number <= UINT32_MAX - 1) highestGiven_ = static_cast<std::uint32_t>(*number);
  }
  auto listing = listDirectory(folder_, false);
  if (!listing) return;
  for (const FileEntry& file : *listing) {
    if (S_ISDIR(file.attributes) || !belongsToAlertStore(file.name)) continue;
    // Rejected files count towards the limit too, since they are entries like the others.
    if (entries_.size() >= kMaxEntries) break;
    // Entries are added one by one because readEntry compares each file with those before it: of
    // two files with the same number, the one listed first is accepted.
    entries_.push_back(readEntry(joinPath(folder_, file.name), file.name));
  }
  sortEntries();
}

// The checks run from the file to its place among the others, and the first one that fails gives
// the problem. Only the last branch sets `loaded`. A file that cannot be read returns early, with
// no text to take a number from.
AlertDefinitionEntry AlertDefinitionStore::readEntry(std::u16string path, std::u16string_view name) const {
  AlertDefinitionEntry entry;
  entry.path = std::move(path);
  auto bytes = readFileBytes(entry.path, kMaxFileBytes);
  if (!bytes) {
    entry.problem = u"cannot be read: " + std::u16string(errorKindText(bytes.error().kind));
    return entry;
  }
  const std::u16string text = utf8ToUtf16(*bytes);
  auto definition = parseAlertDefinition(text);
  if (!definition) {
    entry.problem = shortenProblemText(definition.problem());
  } else if (std::any_of(entries_.begin(), entries_.end(), [&](const AlertDefinitionEntry& other) {
               return other.loaded && other.definition.id == definition->id;
             })) {
    entry.problem = u"another file has the same id \"" + definition->id + u"\"";
  } else if (name != definition->id + std::u16string(kFileSuffix)) {
    // writeFile derives the path from the id, so an alert accepted under another name would get a
    // second file at its next change.
    entry.problem = u"the file name does not match its id \"" + definition->id + u"\"";
  } else if (definition->number == 0 || findByNumber(definition->number)) {
    entry.problem = format(u"its number {} is missing or taken by another alert", definition->number);
  } else {
    // This fills the ids in memory only; loading does not write the file back.
    assignConditionIds(definition->condition.predicate, definition->conditionSeq, definition->groupSeq);
    entry.definition = std::move(*definition);
    entry.loaded = true;
    return entry;
  }
  // Every rejection after a successful read ends here, so the number in the file still counts in
  // nextNumber.
  entry.claimedNumber = claimedNumberOf(text);
  return entry;
}

void AlertDefinitionStore::sortEntries() {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const AlertDefinitionEntry& a, const AlertDefinitionEntry& b) {
                     // The flags are settled first because the number of an entry that is not
                     // loaded means nothing.
                     if (a.loaded != b.loaded) return a.loaded;
                     if (a.loaded) return a.definition.number < b.definition.number;
                     return a.path < b.path;
                   });
}

std::vector<AlertDefinition> AlertDefinitionStore::definitions() const {
  std::vector<AlertDefinition> out;
  for (const auto& entry : entries_) {
    if (entry.loaded) out.push_back(entry.definition);
  }
  return out;
}

std::optional<AlertDefinition> AlertDefinitionStore::find(std::u16string_view id) const {
  for (const auto& entry : entries_) {
    if (entry.loaded && entry.definition.id == id) return entry.definition;
  }
  return std::nullopt;
}

std::optional<AlertDefinition> AlertDefinitionStore::findByNumber(std::uint32_t number) const {
  for (const auto& entry : entries_) {
    if (entry.loaded && entry.definition.number == number) return entry.definition;
  }
  return std::nullopt;
}

std::uint32_t AlertDefinitionStore::nextNumber() const {
  std::uint32_t highest = highestGiven_;
  for (const auto& entry : entries_) {
    // With accepted numbers 3 and 7, a rejected file claiming 9 and a note of 5, the highest is 9
    // and the next number 10.
    highest = std::max(highest, entry.loaded ? entry.definition.number : entry.claimedNumber);
  }
  return highest + 1;
}

Checked<void> AlertDefinitionStore::keepHighestNumber() {
  const std::uint32_t highest = nextNumber() - 1;
  // The note only ever rises; when it already covers every number in use, nothing is written.
  if (highest <= highestGiven_) return {};
  const std::u16string marker = joinPath(folder_, kHighestNumberFile);
  if (Status kept = writeFileAtomic(marker, std::to_string(highest) + "\n"); !kept)
    return Refusal{u"could not write " + marker + u": " + errorText(kept.error()), kept.error()};
  // Set only after the write, so that a failed note is tried again at the next call.
  highestGiven_ = highest;
  return {};
}

Checked<void> AlertDefinitionStore::writeFile(const AlertDefinition& definition) {
  if (folder_.empty()) return Refusal{u"no folder for alerts"};
  if (!isPlainAlertFileId(definition.id))
    return Refusal{u"the alert id \"" + definition.id + u"\" cannot name a file"};
  (void)ensureDirectory(folder_);
  const std::string bytes = toUtf8(writeAlertDefinitionJson(definition));
  // The same limit applies when loading, so a larger file must not be written in the first place.
  if (bytes.size() > kMaxFileBytes) return Refusal{u"the alert is too large to save"};
  const std::u16string path = joinPath(folder_, definition.id + std::u16string(kFileSuffix));
  // The file comes first: a refusal up to this point leaves the entries as they were.
  if (Status written = writeFileAtomic(path, bytes); !written)
    return Refusal{u"could not write " + path + u": " + errorText(written.error()), written.error()};
  const auto stored = std::find_if(entries_.begin(), entries_.end(), [&](const AlertDefinitionEntry& entry) {
    return entry.loaded && entry.definition.id == definition.id;
  });
  if (stored != entries_.end()) {
    stored->definition = definition;
  } else {
    entries_.push_back(AlertDefinitionEntry{path, definition, true, {}, 0});
  }
  // A new alert was added at the end, possibly behind rejected files, and has to move to its place
  // by number.
  sortEntries();
  return {};
}

}  // namespace qv
