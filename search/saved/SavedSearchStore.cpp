/*
 * Keeps a list of saved searches in memory in step with a folder of files. A reload fills the list
 * from the folder and records a stamp of names, sizes and write times, and a refresh reloads only
 * when a new stamp differs. Changes run the other way: they are checked against the list, carried
 * out on disk, and only then taken into memory. The stamp is then taken anew, so that the store's
 * own change does not look like one from outside. Files that fail to load stay in the list with
 * their problem.
 */
#include "search/saved/SavedSearchStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "core/base/Format.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/files/FolderListing.h"
#include "core/system/FileFacts.h"
#include "core/text/find/CaseText.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "search/checks/DefinitionChecks.h"
#include "search/definition/ConditionIds.h"
#include "search/saved/SavedSearchFile.h"
#include "search/saved/SavedSearchRules.h"

namespace qv {

namespace {

constexpr std::uint64_t kMaxSavedSearchFileBytes = 1'048'576;
constexpr std::size_t kMaxProblemLength = 300;
// Leaves room within the 120 units of a name for the counter that importFile appends: 112 plus "
// (500)" makes 118, and a counter of five digits still fits exactly.
constexpr std::size_t kImportedNameStem = 112;
constexpr std::u16string_view kGone = u"That saved search does not exist any more";

bool belongsToStore(const FileEntry& entry) {
  // The name must be longer than the suffix, so a file called just ".vnksearch.json", which has no
  // id in front, is passed over. So is a folder with a fitting name.
  return !S_ISDIR(entry.attributes) && entry.name.size() > kSavedSearchSuffix.size() &&
         std::u16string_view(entry.name).ends_with(kSavedSearchSuffix);
}

// Names compare with only the ASCII letters folded.
bool sameName(std::u16string_view a, std::u16string_view b) {
  return toLowerAscii(a) == toLowerAscii(b);
}

std::int64_t nowInWholeMilliseconds() {
  const std::int64_t now = preciseNow();
  return now - now % kTicksPerMillisecond;
}

std::u16string clippedProblem(std::u16string text) {
  // The ellipsis counts towards the limit: 300 units stay whole, while 301 become 299 and the
  // ellipsis.
  if (text.size() <= kMaxProblemLength) return text;
  text.resize(kMaxProblemLength - 1);
  return text + u"…";
}

// Whether the store may keep the definition, or why not.
Checked<void> checkDefinitionToKeep(const SearchDefinition& definition) {
  // Asked first so that a session source gets its own message, which tells the user what to save
  // instead.
  if (Checked<void> kept = refuseResultSources(definition); !kept) return kept;
  if (auto problem = validateDefinition(definition)) return Refusal{std::move(problem->message)};
  return {};
}

}  // namespace

// Two 32-bit draws fill the upper and lower half of one 64-bit number; the mask keeps the second
// draw out of the upper half. Zero padding makes the id 17 characters long even for small numbers,
// which isSavedSearchId accepts.
std::u16string newSavedSearchId() {
  std::random_device device;
  const std::uint64_t high = device();
  const std::uint64_t low = device();
  return format(u"s{:016x}", (high << 32) | (low & 0xFFFF'FFFFu));
}

SavedSearchStore::SavedSearchStore(std::u16string folder) : folder_(std::move(folder)) {}

// The id goes into the path unchanged, so it must be one that isSavedSearchId accepts: letters,
// digits and hyphens cannot form a path separator.
std::u16string SavedSearchStore::fileOf(std::u16string_view id) const {
  return joinPath(folder_, std::u16string(id) + std::u16string(kSavedSearchSuffix));
}

std::u16string SavedSearchStore::folderStamp() const {
  if (folder_.empty()) return {};
  auto listing = listDirectory(folder_, false);
  // A folder that cannot be listed, for example because it does not exist yet, gives the same
  // empty stamp as a folder without saved searches.
  if (!listing) return {};
  std::u16string stamp;
  for (const auto& entry : *listing) {
    if (belongsToStore(entry)) stamp += format(u"{}|{}|{};", entry.name, entry.size, entry.lastWriteTime);
  }
  return stamp;
}

bool SavedSearchStore::refreshIfChanged() {
  if (folderStamp() == stamp_) return false;
  reload();
  return true;
}

// Turns every outcome into an entry, with either the search set or the problem filled in. An id is
// marked as seen only when its file loads. So a copy of a search under another file name, listed
// first, is reported for its name and does not block the proper file; listed later, it is reported
// for the repeated id.
SavedSearchStore::Entry SavedSearchStore::loadEntry(std::u16string path, std::u16string_view fileName,
                                                    std::vector<std::u16string>& seenIds) const {
  Entry entry{std::move(path), std::nullopt, {}};
  auto bytes = readFileBytes(entry.path, kMaxSavedSearchFileBytes);
  if (!bytes) {
    entry.problem = u"cannot be read: " + std::u16string(errorKindText(bytes.error().kind));
    return entry;
  }
  auto search = parseSavedSearch(utf8ToUtf16(*bytes));
  if (!search) {
    entry.problem = clippedProblem(search.problem());
  } else if (std::find(seenIds.begin(), seenIds.end(), search->id) != seenIds.end()) {
    entry.problem = format(u"another file has the same id \"{}\"", search->id);
  } else if (fileName != search->id + std::u16string(kSavedSearchSuffix)) {
    entry.problem = format(u"the file name does not match its id \"{}\"", search->id);
  } else {
    seenIds.push_back(search->id);
    entry.search = std::move(*search);
  }
  return entry;
}

void SavedSearchStore::reload() {
  entries_.clear();
  // Taken before the files are read. If one changes during the load, the recorded stamp is the
  // older one and the next refresh reloads; a stamp taken afterwards would hide that change.
  stamp_ = folderStamp();
  if (folder_.empty()) return;
  auto listing = listDirectory(folder_, false);
  if (!listing) return;
  std::vector<std::u16string> seenIds;
  for (const auto& file : *listing) {
    if (!belongsToStore(file)) continue;
    // Files that failed to load count as well, here and in the limits of add and importFile,
    // because all of them take a place in entries_.
    if (entries_.size() >= kMaxSavedSearches) break;
    entries_.push_back(loadEntry(joinPath(folder_, file.name), file.name, seenIds));
  }
  sortedEntries();
}

void SavedSearchStore::sortedEntries() {
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    // This test must stay first, since the lines after the next one read both searches. Loaded
    // entries come before failed ones; failed ones go by path, loaded ones by name without ASCII
    // case, then by id so that equal names keep a fixed order.
    if (a.search.has_value() != b.search.has_value()) return a.search.has_value();
    if (!a.search) return a.path < b.path;
    const auto nameA = toLowerAscii(a.search->name);
    const auto nameB = toLowerAscii(b.search->name);
    if (nameA != nameB) return nameA < nameB;
    return a.search->id < b.search->id;
  });
}

// The result points into entries_. A reload, write or removal can move or destroy that entry, so
// copy what is needed before changing the store.
const SavedSearch* SavedSearchStore::findById(std::u16string_view id) const {
  for (const auto& entry : entries_) {
    if (entry.search && entry.search->id == id) return &*entry.search;
  }
  return nullptr;
}

const SavedSearch* SavedSearchStore::findByName(std::u16string_view name) const {
  const auto trimmed = trimSpaces(name);
  // Files that failed to load have no name to compare, so they cannot block a name.
  for (const auto& entry : entries_) {
    if (entry.search && sameName(entry.search->name, trimmed)) return &*entry.search;
  }
  return nullptr;
}

std::size_t SavedSearchStore::unreadableCount() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& entry) { return !entry.search; }));
}

bool SavedSearchStore::idTaken(std::u16string_view id) const {
  // A file that failed to load still owns its id: writing over it would lose it for good.
  if (findById(id)) return true;
  auto facts = sys::factsOfPath(fileOf(id), false, "saved search id");
  // Only a definite "no such file" frees the id. When the lookup fails for another reason, a file
  // may well be there, so the id counts as taken.
  return facts || facts.error().code != ENOENT;
}

std::u16string SavedSearchStore::freshId() const {
  std::u16string id = newSavedSearchId();
  while (idTaken(id)) id = newSavedSearchId();
  return id;
}

Checked<void> SavedSearchStore::writeFile(const SavedSearch& search) {
  if (folder_.empty()) return Refusal{u"no folder for saved searches"};
  (void)ensureDirectory(folder_);  // a failure shows in the write
  const std::u16string path = fileOf(search.id);
  // A failed write returns before entries_ and stamp_ are touched, so memory still shows the last
  // state that was stored.
  if (auto written = writeFileAtomic(path, utf16ToUtf8(writeSavedSearchJson(search))); !written)
    return Refusal{format(u"could not write {}: {}", path, errorText(written.error())), written.error()};
  auto known = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
    return entry.search && entry.search->id == search.id;
  });
  if (known != entries_.end()) {
    known->search = search;
  } else {
    entries_.push_back({path, search, {}});
  }
  // A changed name may belong elsewhere in the order. Sorting moves entries, so pointers from the
  // find methods must not be used after this.
  sortedEntries();
  stamp_ = folderStamp();
  return {};
}

// All checks run before an id is drawn or anything is written, so a refusal leaves folder and list
// alone.
Checked<SavedSearch> SavedSearchStore::add(std::u16string_view name, std::u16string_view description,
                                           const SearchDefinition& definition) {
  const auto trimmed = trimSpaces(name);
  if (Checked<void> named = checkSavedSearchName(trimmed); !named) return named.refusal();
  if (description.size() > kMaxSavedSearchDescription) return Refusal{u"The description is too long"};
  if (findByName(trimmed)) {
    return Refusal{format(
        u"A saved search named \"{}\" already exists - choose another name, or save over it", trimmed)};
  }
  if (Checked<void> keepable = checkDefinitionToKeep(definition); !keepable) return keepable.refusal();
  if (entries_.size() >= kMaxSavedSearches) {
    return Refusal{format(u"At most {} saved searches - delete some first", kMaxSavedSearches)};
  }
  SavedSearch search;
  search.id = freshId();
  search.name = std::u16string(trimmed);
  search.description = std::u16string(description);
  search.definition = definition;
  // Condition ids are removed before storing, here and in update, so that the comparison in update
  // is not thrown off by ids alone.
  search.definition.predicate = withoutConditionIds(definition.predicate);
  // One clock reading serves both fields, so a new search has equal creation and change times.
  search.createdUtc = search.modifiedUtc = nowInWholeMilliseconds();
  if (auto written = writeFile(search); !written) return written.refusal();
  return search;
}

Checked<SavedSearch> SavedSearchStore::rename(std::u16string_view id, std::u16string_view name,
                                              std::u16string_view description) {
  if (Checked<void> renamable = checkRename(id, name, description); !renamable) return renamable.refusal();
  // Not null, because checkRename has just found the same id and nothing changed in between. The
  // version stays as it is: it counts changes of the definition, not of name or description.
  const SavedSearch* known = findById(id);
  const auto trimmed = trimSpaces(name);
  SavedSearch changed = *known;
  changed.name = std::u16string(trimmed);
  changed.description = std::u16string(description);
  changed.modifiedUtc = nowInWholeMilliseconds();
  if (auto written = writeFile(changed); !written) return written.refusal();
  return changed;
}

Checked<void> SavedSearchStore::checkRename(std::u16string_view id, std::u16string_view name,
                                            std::u16string_view description) const {
  if (!findById(id)) return Refusal{std::u16string(kGone)};
  const auto trimmed = trimSpaces(name);
  if (Checked<void> named = checkSavedSearchName(trimmed); !named) return named;
  const SavedSearch* named = findByName(trimmed);
  // Finding the search itself is no conflict, so its name can stay while the description changes,
  // or change only in case, as from "errors" to "Errors".
  if (named && named->id != id)
    return Refusal{format(u"A saved search named \"{}\" already exists", trimmed)};
  if (description.size() > kMaxSavedSearchDescription) return Refusal{u"The description is too long"};
  return {};
}

Checked<SavedSearch> SavedSearchStore::update(std::u16string_view id, const SearchDefinition& definition) {
  const SavedSearch* known = findById(id);
  if (!known) return Refusal{std::u16string(kGone)};
  if (Checked<void> keepable = checkDefinitionToKeep(definition); !keepable) return keepable.refusal();
  SearchDefinition stored = definition;
  stored.predicate = withoutConditionIds(definition.predicate);
  // Saving an equal definition again writes nothing, so version and change time stay, and the
  // caller still gets the stored search.
  if (stored == known->definition) return *known;
  // The change is made on a copy, so the entry in memory keeps its old definition and version if
  // the write fails.
  SavedSearch changed = *known;
  changed.definition = std::move(stored);
  ++changed.version;
  changed.modifiedUtc = nowInWholeMilliseconds();
  if (auto written = writeFile(changed); !written) return written.refusal();
  return changed;
}

Checked<void> SavedSearchStore::remove(std::u16string_view id) {
  if (!findById(id)) return Refusal{std::u16string(kGone)};
  const std::u16string path = fileOf(id);
  // The entry goes only after its file is deleted; if that fails, the search stays listed and
  // removal can be tried again.
  if (auto deleted = deleteFileChecked(path); !deleted)
    return Refusal{format(u"could not delete {}: {}", path, errorText(deleted.error())), deleted.error()};
  std::erase_if(entries_, [&](const Entry& entry) { return entry.search && entry.search->id == id; });
  stamp_ = folderStamp();
  return {};
}

Checked<SavedSearch> SavedSearchStore::importFile(std::u16string_view path) {
  auto bytes = readFileBytes(path, kMaxSavedSearchFileBytes);
  if (!bytes) return Refusal{u"cannot read the file: " + std::u16string(errorKindText(bytes.error().kind))};
  auto read = parseSavedSearch(utf8ToUtf16(*bytes));
  if (!read) return Refusal{u"not a usable saved search: " + read.problem()};
  // Session sources need no check here, as parseSavedSearch has already refused them. What is left
  // is whether the definition can run.
  if (auto found = validateDefinition(read->definition)) {
    return Refusal{u"its definition cannot run: " + found->message};
  }
  if (entries_.size() >= kMaxSavedSearches) {
    return Refusal{format(u"At most {} saved searches - delete some first", kMaxSavedSearches)};
  }
  SavedSearch search = std::move(*read);
  // An import does not replace a stored search: a taken id gives way to a fresh one, and a taken
  // name gets a counter below.
  if (idTaken(search.id)) search.id = freshId();
  // The stem is cut once from the imported name, so counters do not pile up: "Errors" becomes
  // "Errors (2)" and, if that is taken too, "Errors (3)". A name shorter than the stem limit is
  // used whole.
  const std::u16string stem = search.name.substr(0, kImportedNameStem);
  for (int counter = 2; findByName(search.name); ++counter) search.name = format(u"{} ({})", stem, counter);
  if (auto written = writeFile(search); !written) return written.refusal();
  return search;
}

Checked<void> SavedSearchStore::exportFile(std::u16string_view id, std::u16string_view target) {
  const SavedSearch* known = findById(id);
  if (!known) return Refusal{std::u16string(kGone)};
  // Writes the search from memory instead of copying its file, so the target has the writer's own
  // member order and spacing even if the stored file was edited by hand.
  if (auto written = writeFileAtomic(target, utf16ToUtf8(writeSavedSearchJson(*known))); !written)
    return Refusal{format(u"could not write {}: {}", target, errorText(written.error())), written.error()};
  return {};
}

}  // namespace qv
