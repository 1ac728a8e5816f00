/*
 * Keeps the profiles of one folder in memory and writes changes back to it. A load lists the
 * folder in a fixed order, turns each file into an entry and builds a new set of the formats in
 * force; lookups by id then go through entryById(). save() and remove() change the files first and
 * reload afterwards, so entries_ follows the disk and is not edited by hand. copyFormat() settles
 * the id and leaves the write to save(). Samples live in a second file beside the profile, whose
 * path is derived from the profile's.
 */
#include "formats/custom/CustomFormatStore.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/base/Format.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/files/FolderListing.h"
#include "core/system/FileFacts.h"
#include "core/text/find/CaseText.h"
#include "core/text/paths/PathText.h"
#include "formats/catalogue/FormatReference.h"
#include "formats/custom/FormatDefinitionFile.h"
#include "formats/profile/ProfileWriter.h"
#include "formats/samples/SamplesFile.h"

namespace qv {

namespace {

constexpr std::u16string_view kProfileSuffix = u".vnkformat.json";
constexpr std::u16string_view kSamplesSuffix = u".vnksamples.json";
// Upper bound for the ids that copyFormat() makes up; the original id is shortened to leave room
// for the suffix.
constexpr std::size_t kMaxFormatIdLength = 64;
constexpr int kMaxCopyNumber = 999;

bool endsWithIgnoringCase(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && equalsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

Error withContext(Error error, const char* context) {
  error.context = context;
  return error;
}

bool pathExists(std::u16string_view path) {
  return sys::factsOfPath(path, false, "custom formats: look up").hasValue();
}

// Returns an entry in every case. After a failure the definition stays null and the diagnostics
// hold the reason, so the file still shows up in the list.
CustomFormatEntry readEntry(std::u16string path, const CustomFormatListingEntry& file) {
  CustomFormatEntry entry;
  entry.path = std::move(path);
  // Uses the size from the listing, so an oversized file is turned away without being read.
  if (file.size > kMaxProfileFileBytes) {
    addFormatDiagnostic(entry.diagnostics, DiagnosticSeverity::Error, u"",
                        format(u"The file is larger than {} KB", kMaxProfileFileBytes / 1024));
    return entry;
  }
  ParsedFormatText parsed = readFormatDefinitionFile(entry.path);
  if (parsed.readError) {
    addFormatDiagnostic(entry.diagnostics, DiagnosticSeverity::Error, u"",
                        u"The file cannot be read: " + errorText(*parsed.readError));
    return entry;
  }
  entry.diagnostics = std::move(parsed.diagnostics);
  if (parsed.compiled != nullptr) {
    entry.compiled = std::move(parsed.compiled);
    // Aliasing pointer: it points at the definition inside the compiled format and shares its
    // ownership, so nothing is copied and the definition keeps the compiled format alive.
    entry.definition = std::shared_ptr<const FormatDefinition>(entry.compiled, &entry.compiled->definition);
    entry.id = entry.definition->id;
    entry.name = entry.definition->name.empty() ? entry.definition->id : entry.definition->name;
    entry.enabled = entry.definition->enabled;
  }
  return entry;
}

// Past the last file a load reads: listed with the reason, so that nothing disappears unnoticed.
CustomFormatEntry leftOutEntry(std::u16string path) {
  CustomFormatEntry entry;
  entry.path = std::move(path);
  entry.notRead = true;
  addFormatDiagnostic(
      entry.diagnostics, DiagnosticSeverity::Error, u"",
      format(u"Not read: the folder holds more than {} format files, and only the first {} by name are "
             u"read",
             kMaxCustomFormatFiles, kMaxCustomFormatFiles));
  return entry;
}

// Gives "-copy" for 1 and "-copy2" for 2.
std::u16string copySuffix(int n) {
  return n == 1 ? std::u16string(u"-copy") : format(u"-copy{}", n);
}

}  // namespace

// Reads nothing yet. The set starts out empty rather than null, so it can be handed out before the
// first load.
CustomFormatStore::CustomFormatStore(std::u16string folder)
    : folder_(std::move(folder)), set_(makeSharedCustomFormatSet()) {}

Status CustomFormatStore::ensureFolder() const {
  if (folder_.empty()) return makeError(ErrorKind::InvalidArgument, "custom formats: no folder");
  Status made = ensureDirectory(folder_);
  if (!made) return withContext(made.error(), "custom formats: create folder");
  return ok();
}

Result<std::vector<CustomFormatListingEntry>> CustomFormatStore::listFormats() const {
  std::vector<CustomFormatListingEntry> listing;
  if (folder_.empty()) return listing;
  auto entries = listDirectory(folder_, true);
  if (!entries) {
    // A folder that does not exist counts as one without formats, so this is an empty listing and
    // not an error.
    if (entries.error().kind == ErrorKind::NotFound) return listing;
    return entries.error();
  }
  for (const FileEntry& file : *entries) {
    if (S_ISDIR(file.attributes) || !endsWithIgnoringCase(file.name, kProfileSuffix)) continue;
    // A time before the epoch becomes 0, since the cast to unsigned would turn it into a huge
    // value.
    listing.push_back(
        {file.name, file.size, static_cast<std::uint64_t>(std::max<std::int64_t>(file.lastWriteTime, 0))});
  }
  // The order has consequences: the first file with an id wins, files past the limit are left out,
  // and reloadIfChanged() compares listings element by element.
  std::sort(listing.begin(), listing.end(),
            [](const CustomFormatListingEntry& a, const CustomFormatListingEntry& b) {
              if (lessOrdinalIgnoreCase(a.name, b.name)) return true;
              if (lessOrdinalIgnoreCase(b.name, a.name)) return false;
              return a.name < b.name;  // names that differ in case only: still one fixed order
            });
  return listing;
}

Result<bool> CustomFormatStore::reloadIfChanged() {
  auto listing = listFormats();
  if (!listing) return listing.error();
  // Compares listings and not contents, so a file rewritten with the same name, size and write
  // time is not noticed.
  if (*listing == files_) return false;
  loadEntries(std::move(*listing));
  return true;
}

// Replaces all entries, which ends the life of pointers that entryById() returned earlier.
void CustomFormatStore::loadEntries(std::vector<CustomFormatListingEntry> listing) {
  files_ = std::move(listing);
  entries_.clear();
  std::shared_ptr<CustomFormatSet> set = makeSharedCustomFormatSet();
  for (std::size_t i = 0; i < files_.size(); ++i) {
    std::u16string path = joinPath(folder_, files_[i].name);
    if (i >= kMaxCustomFormatFiles) {
      entries_.push_back(leftOutEntry(std::move(path)));
      continue;
    }
    CustomFormatEntry entry = readEntry(std::move(path), files_[i]);
    if (entry.definition != nullptr) {
      // An earlier entry claims its id even when it is disabled or has errors; a later file with
      // that id is then a duplicate and joins neither list of the set.
      entry.duplicate = std::any_of(entries_.begin(), entries_.end(), [&](const CustomFormatEntry& earlier) {
        return earlier.definition != nullptr && earlier.id == entry.id;
      });
      if (entry.isChoosable()) {
        set->formats.push_back(entry.compiled);
      } else if (entry.isUsable()) {
        set->disabled.push_back(entry.compiled);
      }
    }
    entries_.push_back(std::move(entry));
  }
  // Stable, so formats of equal priority stay in the order of their file names.
  std::stable_sort(set->formats.begin(), set->formats.end(), [](const auto& a, const auto& b) {
    return a->definition.priority > b->definition.priority;
  });
  // The new set is built apart and swapped in at the end; whoever holds the old one keeps it
  // unchanged.
  set_ = std::move(set);
}

Status CustomFormatStore::reload() {
  auto listing = listFormats();
  // When the listing fails, the entries and the set of the last load stay in place.
  if (!listing) return listing.error();
  loadEntries(std::move(*listing));
  return ok();
}

Result<std::u16string> CustomFormatStore::definitionPath(std::u16string_view id) const {
  // A loaded profile keeps its own path, since the file name need not match the id:
  // a.vnkformat.json may hold the id "b". The name is built from the id only for a profile that is
  // not loaded.
  if (const CustomFormatEntry* entry = entryById(id)) return entry->path;
  if (folder_.empty()) return makeError(ErrorKind::InvalidArgument, "custom formats: no folder");
  // Only a valid id makes a name: "../x", "a/b" or an empty id must never lead out of the folder.
  if (!isValidFormatId(id)) return makeError(ErrorKind::InvalidArgument, "custom formats: invalid id");
  return joinPath(folder_, std::u16string(id) + std::u16string(kProfileSuffix));
}

Result<std::u16string> CustomFormatStore::samplesPath(std::u16string_view id) const {
  auto path = definitionPath(id);
  if (!path) return path.error();
  std::u16string samples = std::move(*path);
  // Swaps the suffix, so x.vnkformat.json leads to x.vnksamples.json in the same folder.
  if (endsWithIgnoringCase(samples, kProfileSuffix)) samples.resize(samples.size() - kProfileSuffix.size());
  samples += kSamplesSuffix;
  return samples;
}

// Checks come before the first change on disk, so an invalid id or a definition with errors does
// not even create the folder. A loaded profile with the same id is overwritten at its own path.
Result<std::u16string> CustomFormatStore::save(const FormatDefinition& definition) {
  if (!isValidFormatId(definition.id))
    return makeError(ErrorKind::InvalidArgument, "custom formats: invalid id");
  if (!checkFormatProfile(definition)->isUsable()) {
    return makeError(ErrorKind::InvalidData, "custom formats: the definition has errors");
  }
  if (Status folder = ensureFolder(); !folder) return folder.error();
  auto path = definitionPath(definition.id);
  if (!path) return path.error();
  // A file of that name that is not this profile (unreadable, of a newer schema, holding another id)
  // would be lost to the write.
  if (entryById(definition.id) == nullptr && pathExists(*path)) {
    return makeError(ErrorKind::InvalidData, "custom formats: the file name holds another file");
  }
  if (Status written = writeFileAtomic(*path, definitionJsonText(definition)); !written)
    return written.error();
  (void)reload();  // the profile is written; a folder that cannot be listed just keeps the old entries
  return std::move(*path);
}

Status CustomFormatStore::exportFormat(std::u16string_view id, std::u16string_view destination) const {
  const CustomFormatEntry* entry = entryById(id);
  if (entry == nullptr) return makeError(ErrorKind::NotFound, "custom formats: unknown id");
  // Writes the definition held in memory as new text, not a copy of the file's bytes. The pointer
  // is not null because entryById() skips entries without a definition.
  return writeFileAtomic(destination, definitionJsonText(*entry->definition));
}

// The mode matters only when the id is taken; otherwise the definition is saved as it is. It is
// passed by value because a copy gets a new id and name.
Result<CopyOutcome> CustomFormatStore::copyFormat(FormatDefinition definition, CopyMode mode) {
  CopyOutcome outcome;
  if (entryById(definition.id) != nullptr) {
    if (mode == CopyMode::Refuse)
      return makeError(ErrorKind::InvalidArgument, "custom formats: the id exists");
    if (mode == CopyMode::Replace) {
      outcome.replaced = true;
    } else {
      std::optional<std::u16string> freeId;
      for (int n = 1; n <= kMaxCopyNumber && !freeId; ++n) {
        const std::u16string suffix = copySuffix(n);
        // Shortens the id so that the result stays within 64 units: a 64-unit id with "-copy2"
        // keeps its first 58.
        std::u16string candidate = definition.id.substr(0, kMaxFormatIdLength - suffix.size()) + suffix;
        if (entryById(candidate) != nullptr) continue;
        auto path = definitionPath(candidate);
        // The disk is checked as well as the entries, because save() refuses a path that holds a
        // file not loaded under this id. A candidate that is no valid id has no path and is passed
        // over.
        if (path && !pathExists(*path)) freeId = std::move(candidate);
      }
      if (!freeId) return makeError(ErrorKind::InvalidArgument, "custom formats: no free copy id");
      definition.name =
          (definition.name.empty() ? std::u16string(u"Custom format") : definition.name) + u" (copy)";
      definition.id = std::move(*freeId);
      outcome.copied = true;
    }
  }
  // The flags in outcome are set before the write, but they reach the caller only when save()
  // succeeds.
  auto path = save(definition);
  if (!path) return path.error();
  outcome.path = std::move(*path);
  outcome.id = definition.id;
  return outcome;
}

Status CustomFormatStore::remove(std::u16string_view id) {
  if (entryById(id) == nullptr) return makeError(ErrorKind::NotFound, "custom formats: unknown id");
  // Worked out before anything is deleted, because the path depends on the entry that the reload
  // will drop.
  auto samples = samplesPath(id);
  std::optional<Error> failure;
  for (const CustomFormatEntry& entry : entries_) {
    // Duplicates are deleted too; if one stayed, the reload would bring the id back from that
    // file.
    if (entry.definition == nullptr || entry.id != id) continue;
    if (Status deleted = deleteFileChecked(entry.path); !deleted) {
      // The loop goes on after a failure, and the last error is the one returned.
      failure = withContext(deleted.error(), "custom formats: delete");
    }
  }
  // The samples go only with their profile: a profile that stays keeps its samples.
  if (!failure && samples) {
    if (Status deleted = deleteFileChecked(*samples); !deleted) {
      failure = withContext(deleted.error(), "custom formats: delete");
    }
  }
  (void)reload();
  // Returned after the reload, since some files may be gone even when another could not be
  // deleted.
  if (failure) return *failure;
  return ok();
}

Result<std::vector<FormatSample>> CustomFormatStore::loadSamples(std::u16string_view id) const {
  auto path = samplesPath(id);
  if (!path) return path.error();
  auto bytes = readFileBytes(*path, kMaxSamplesFileBytes);
  if (!bytes) {
    // A profile without a samples file simply has no samples.
    if (bytes.error().kind == ErrorKind::NotFound) return std::vector<FormatSample>();
    return bytes.error();
  }
  return readSamplesFile(*bytes);
}

Status CustomFormatStore::saveSamples(std::u16string_view id, std::span<const FormatSample> samples) const {
  auto path = samplesPath(id);
  if (!path) return path.error();
  // No samples means no file, so an empty list deletes it instead of writing an empty one.
  if (samples.empty()) {
    Status deleted = deleteFileChecked(*path);
    if (!deleted) return withContext(deleted.error(), "custom formats: delete");
    return ok();
  }
  if (Status folder = ensureFolder(); !folder) return folder.error();
  return writeFileAtomic(*path, writeSamplesFile(samples));
}

// Skips duplicates, so at most one entry answers to an id; disabled profiles and those with errors
// are found as well. The pointer leads into entries_ and holds until the next load.
const CustomFormatEntry* CustomFormatStore::entryById(std::u16string_view id) const {
  for (const CustomFormatEntry& entry : entries_) {
    if (entry.definition != nullptr && !entry.duplicate && entry.id == id) return &entry;
  }
  return nullptr;
}

// Counts duplicates and left-out files along with those that have errors, but not profiles that
// are merely disabled.
std::size_t CustomFormatStore::countUnusable() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                [](const CustomFormatEntry& e) { return !e.isUsable(); }));
}

}  // namespace qv
