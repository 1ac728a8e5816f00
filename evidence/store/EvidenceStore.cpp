/*
 * Keeps finished packages in a folder, with an append-only journal as their catalogue and a small
 * file of failed captures. open() must succeed first: it takes the journal's lock, replays the
 * lines into entries_ and reconciles them with the files present. A capture then runs from
 * createPartial to commitPackage, or ends in recordFailure. Changes reach the disk before
 * entries_, so a failed write leaves the old entry in memory. lock_ guards the shared state, and
 * the change callback runs after it is released.
 */
#include "evidence/store/EvidenceStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/files/FolderListing.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/verify/EvidenceVerification.h"
#include "sources/file/FileSource.h"

namespace qv {
namespace {

constexpr std::uint64_t kMaxCatalogBytes = 67'108'864;
constexpr std::uint64_t kMaxFailureFileBytes = 1'048'576;
// When there are more, the ones at the front of the list go first, as new failures are added at
// the end.
constexpr std::size_t kKeptFailures = 50;
// In ticks of 100 nanoseconds: 30 days x 86,400 seconds x 10,000,000.
constexpr std::int64_t kFailureAgeTicks = 25'920'000'000'000;  // 30 days
constexpr const char* kStoreContext = "evidence store";
constexpr const char* kCatalogBusy = "open the evidence catalog (another Varnek may use this data folder)";

// Lines of a journal: split at line feeds, a final carriage return dropped, empty lines skipped.
std::vector<std::string_view> journalLines(std::string_view text) {
  // The results are views into the caller's text, which must outlive them. "a\r\n\nb" gives "a"
  // and "b"; a last line without a line feed is returned too, and the parser decides about it.
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string sidecarText(std::u16string_view sha256, std::u16string_view id) {
  return utf16ToUtf8(sha256) + " *" + utf16ToUtf8(id) + ".zip\n";
}

// 16 lowercase hexadecimal digits; an empty id is handled by linkIncident before this is asked.
bool isIncidentId(std::u16string_view id) {
  return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char16_t c) {
           return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
         });
}

}  // namespace

EvidenceStore::EvidenceStore(EvidenceStoreConfig config, std::function<void()> changed)
    : config_(std::move(config)), changed_(std::move(changed)) {}

std::u16string EvidenceStore::catalogPath() const {
  return config_.root + u"/catalog.jsonl";
}

std::u16string EvidenceStore::failuresPath() const {
  return config_.root + u"/capture-failures.jsonl";
}

std::u16string EvidenceStore::packagePath(std::u16string_view id) const {
  return config_.root + u"/packages/" + std::u16string(id) + u".zip";
}

// Appending only, and locked: a second store on the same folder, in this process or another, fails here.
Result<UniqueHandle> EvidenceStore::openCatalog() const {
  // Creates the file if there is none but never truncates it. O_APPEND puts each write at the
  // current end of the file.
  auto handle = createFileChecked(catalogPath(), O_WRONLY | O_APPEND | O_CREAT, 0600);
  if (!handle) return makeError(handle.error().kind, kCatalogBusy, handle.error().code);
  // LOCK_NB makes a held lock an immediate error instead of a wait. The lock belongs to the open
  // file, so it lasts as long as the returned handle is kept.
  if (::flock(handle->get(), LOCK_EX | LOCK_NB) != 0) return lastError(kCatalogBusy);
  return handle;
}

// Gathers everything in local variables and installs it under lock_ at the end, so other threads
// see either a closed store or a complete one. An error on the way leaves the members as they
// were.
Status EvidenceStore::open() {
  if (config_.root.empty()) return makeError(ErrorKind::InvalidArgument, kStoreContext);
  (void)ensureDirectory(config_.root + u"/packages");
  (void)ensureDirectory(config_.root + u"/.work");
  // Taken before the journal is read, so no other store can append between the reading and the
  // first write of this one.
  auto catalog = openCatalog();
  if (!catalog) return catalog.error();

  EntryMap entries;
  std::uint64_t linesRead = 0;
  bool badLines = false;
  auto text = readFileBytes(catalogPath(), kMaxCatalogBytes);
  // A journal that is there but cannot be read, or is over the limit, stops the opening. Going on
  // with an empty map would let a compaction overwrite it.
  if (!text && text.error().kind != ErrorKind::NotFound) return text.error();
  if (text) {
    for (const auto line : journalLines(*text)) {
      ++linesRead;
      auto parsed = parseCatalogLine(line);
      if (!parsed) {
        // A bad line does not stop the opening; it is remembered, and the compaction at the end
        // drops it.
        badLines = true;
      } else if (parsed->deletion) {
        entries.erase(parsed->entry.id);
      } else {
        // Later lines win: two package lines for one id leave the second, and a deletion after
        // them leaves nothing. std::move is only a cast here, so the id is still whole when it
        // serves as the key.
        entries[parsed->entry.id] = std::move(parsed->entry);
      }
    }
  }

  std::vector<EvidenceFailureRecord> failures;
  if (auto failureText = readFileBytes(failuresPath(), kMaxFailureFileBytes)) {
    for (const auto line : journalLines(*failureText)) {
      if (auto record = parseFailureLine(line)) failures.push_back(std::move(*record));
    }
  }
  if (failures.size() > kKeptFailures) failures.erase(failures.begin(), failures.end() - kKeptFailures);

  // No capture runs yet: every work file is the leftover of an interrupted one. It is never listed as a
  // package; the capture is told as failed, so that the user learns that nothing was saved.
  std::vector<std::u16string> interrupted;
  (void)listMatching(config_.root + u"/.work", u"ev-*.zip.partial", [&](const FileEntry& file) {
    if (!S_ISREG(file.attributes)) return true;
    (void)deleteFileChecked(config_.root + u"/.work/" + file.name);
    // The suffix is cut off to get the package id, which is checked below before it is used.
    interrupted.push_back(file.name.substr(0, file.name.size() - kPartialSuffix.size()));
    return true;
  });
  for (std::u16string& id : interrupted) {
    // A capture whose failure was already recorded but whose work file stayed behind is not
    // reported twice.
    if (!isEvidencePackageId(id) ||
        std::any_of(failures.begin(), failures.end(), [&](const auto& f) { return f.id == id; }))
      continue;
    EvidenceFailureRecord record;
    record.id = std::move(id);
    // The time at which the leftover was found; when the capture broke off is not known.
    record.ended = preciseNow();
    record.code = u"capture_failed";
    record.reason = std::u16string(kInterruptedCaptureReason);
    failures.push_back(std::move(record));
  }
  // Trimmed a second time, since the interrupted captures may have taken the list past the limit
  // again.
  if (failures.size() > kKeptFailures) failures.erase(failures.begin(), failures.end() - kKeptFailures);
  std::vector<std::u16string> present;
  (void)listMatching(config_.root + u"/packages", u"*.zip", [&](const FileEntry& file) {
    // The 4 is the length of ".zip", which the pattern guarantees at the end of the name.
    const std::u16string_view id = std::u16string_view(file.name).substr(0, file.name.size() - 4);
    if (!S_ISDIR(file.attributes) && isEvidencePackageId(id)) present.emplace_back(id);
    return true;
  });
  std::vector<std::string> recoveredLines;
  // Runs after the replay, so that only packages without an entry are read and verified. That is
  // the case after a stop between the move of a package and its journal line.
  const std::uint64_t recovered = recoverPackages(present, entries, recoveredLines);
  const std::set<std::u16string_view> onDisk(present.begin(), present.end());
  // Worked out anew at each opening, as the journal does not store it. onDisk holds views into
  // present, which must stay unchanged until here.
  for (auto& [id, entry] : entries) entry.archiveMissing = !onDisk.contains(id);

  std::lock_guard guard(lock_);
  catalog_ = std::move(*catalog);
  entries_ = std::move(entries);
  failures_ = std::move(failures);
  linesOnDisk_ = linesRead;
  recovered_ = recovered;
  open_ = true;
  if (!interrupted.empty()) rewriteFailures();
  // Recovered packages can be recorded only now, because appending needs catalog_, which was
  // installed above.
  for (const auto& line : recoveredLines) (void)appendCatalogLine(line);
  // With 10 entries the journal may grow to 120 lines before it is rewritten; a bad line causes
  // that at once.
  if (badLines || 2 * entries_.size() + 100 < linesOnDisk_) compactCatalog();
  return ok();
}

// Touches only its arguments and the disk, so open() can call it before taking lock_. The lines
// are handed back for open() to append. A package that yields no manifest, or one with another id
// than its file name, is skipped, since packagePath finds an archive by its id.
std::uint64_t EvidenceStore::recoverPackages(const std::vector<std::u16string>& present, EntryMap& entries,
                                             std::vector<std::string>& recoveredLines) const {
  std::uint64_t recovered = 0;
  for (const auto& id : present) {
    if (entries.contains(id)) continue;
    const std::u16string path = packagePath(id);
    auto source = FileSource::open(path);
    if (!source) continue;
    auto size = (*source)->size();
    if (!size) continue;
    const EvidenceVerification verification = verifyEvidencePackage(**source, *size, {});
    // Whatever the verdict: the package is listed, and its verification tells the user the rest.
    if (!verification.manifest || verification.manifest->packageId != id) continue;
    EvidenceEntry entry =
        evidenceEntryFromManifest(*verification.manifest, *size, verification.archiveSha256);
    (void)writeFileAtomic(path + u".sha256", sidecarText(verification.archiveSha256, id));
    recoveredLines.push_back(writeCatalogLine(entry));
    entries[id] = std::move(entry);
    ++recovered;
  }
  return recovered;
}

bool EvidenceStore::isOpen() const {
  std::lock_guard guard(lock_);
  return open_;
}

std::uint64_t EvidenceStore::recoveredCount() const {
  std::lock_guard guard(lock_);
  return recovered_;
}

// Expects lock_ to be held. The handle is invalid before open() and after a compaction that could
// not reopen the file, and appending is then refused.
Status EvidenceStore::appendCatalogLine(const std::string& line) {
  if (!catalog_.valid()) return makeError(ErrorKind::InvalidArgument, kStoreContext);
  const std::string bytes = line + "\n";
  const ssize_t written = ::write(catalog_.get(), bytes.data(), bytes.size());
  if (written != static_cast<ssize_t>(bytes.size())) {
    // A short write is not an error to the system and sets no errno, so one is supplied for
    // lastError to report.
    if (written >= 0) errno = ENOSPC;
    return lastError("WriteFile evidence catalog");
  }
  ::fsync(catalog_.get());
  ++linesOnDisk_;
  return ok();
}

// Replaces the journal with one line per entry, which drops superseded, deleted and bad lines.
// Expects lock_ to be held and entries_ to be up to date, as the new file is made from it alone.
void EvidenceStore::compactCatalog() {
  std::string text;
  for (const auto& [id, entry] : entries_) text += writeCatalogLine(entry) + "\n";
  // Gives up the handle, and the lock with it, before the file is replaced; openCatalog then takes
  // both on the file that bears the name afterwards.
  catalog_ = UniqueHandle();
  const Status written = writeFileAtomic(catalogPath(), text, 0600);
  auto reopened = openCatalog();
  if (!reopened) {
    // Without the handle and its lock nothing may be appended, so the store counts as closed from
    // here on.
    open_ = false;
    return;
  }
  catalog_ = std::move(*reopened);
  // If the rewrite failed, the long journal is still in place and its line count stays true.
  if (written) linesOnDisk_ = entries_.size();
}

void EvidenceStore::compactWhenLong() {
  if (2 * entries_.size() + 100 < linesOnDisk_) compactCatalog();
}

// Called after lock_ is released, so the callback may call find() or list() without waiting for a
// lock that its own thread holds.
void EvidenceStore::notifyChanged() const {
  if (changed_) changed_();
}

// Reserves the id on disk: O_EXCL lets just one caller create the file. The file is left empty and
// the path is returned for the capture to write to. If the capture never finishes, the next open()
// finds the file and records a failure.
Result<std::u16string> EvidenceStore::createPartial(std::u16string_view id) {
  if (!isEvidencePackageId(id)) return makeError(ErrorKind::InvalidArgument, kStoreContext);
  std::u16string path = config_.root + u"/.work/" + std::u16string(id) + u".zip.partial";
  auto file = createFileChecked(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (!file) return makeError(file.error().kind, "create an evidence package", file.error().code);
  return path;
}

// Moves the archive first and records it second. If the journal line cannot be written, the
// package still lies in the folder, and the next open() can recover it from its manifest.
Result<EvidenceEntry> EvidenceStore::commitPackage(std::u16string_view workFile,
                                                   const EvidenceManifest& manifest,
                                                   std::uint64_t archiveBytes,
                                                   std::u16string_view archiveSha256) {
  if (!isOpen()) return makeError(ErrorKind::InvalidArgument, kStoreContext);
  const std::u16string destination = packagePath(manifest.packageId);
  // Without the replace flag an existing package is never overwritten: the move fails instead.
  if (auto moved = replaceFileRetrying(workFile, destination, kMoveWriteThrough); !moved) {
    return makeError(moved.error().kind, "move the evidence package into the store", moved.error().code);
  }
  (void)writeFileAtomic(destination + u".sha256", sidecarText(archiveSha256, manifest.packageId));
  EvidenceEntry entry = evidenceEntryFromManifest(manifest, archiveBytes, archiveSha256);
  {
    std::lock_guard guard(lock_);
    if (auto appended = appendCatalogLine(writeCatalogLine(entry)); !appended) return appended.error();
    entries_[entry.id] = entry;
  }
  notifyChanged();
  return entry;
}

std::optional<EvidenceEntry> EvidenceStore::find(std::u16string_view id) const {
  std::lock_guard guard(lock_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

// Walks the map from its end. With the ids A, B, C and D in that order, a skip of 1 and a limit of
// 2 give C and B. The total counts all entries whatever the page, so a limit of 0 returns just the
// number.
EvidenceStore::Listing EvidenceStore::list(std::size_t skip, std::size_t limit) const {
  std::lock_guard guard(lock_);
  Listing listing;
  listing.total = entries_.size();
  std::size_t passed = 0;
  for (auto it = entries_.rbegin(); it != entries_.rend() && listing.entries.size() < limit; ++it) {
    if (passed++ < skip) continue;
    listing.entries.push_back(it->second);
  }
  return listing;
}

std::uint64_t EvidenceStore::storeBytes() const {
  std::lock_guard guard(lock_);
  std::uint64_t total = 0;
  for (const auto& [id, entry] : entries_) {
    // An entry whose archive was not in the folder at opening takes no space and is left out.
    if (!entry.archiveMissing) total += entry.bytes;
  }
  return total;
}

// The change is made to a copy, which replaces the entry only once its line is in the journal. The
// function runs under lock_, so it must not call back into the store.
Status EvidenceStore::updateEntry(std::u16string_view id, const std::function<void(EvidenceEntry&)>& change) {
  {
    std::lock_guard guard(lock_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return makeError(ErrorKind::NotFound, "evidence package");
    EvidenceEntry copy = it->second;
    change(copy);
    if (auto appended = appendCatalogLine(writeCatalogLine(copy)); !appended) return appended;
    it->second = std::move(copy);
    // Comes after the entry is replaced: compacting earlier would write the old state and lose the
    // line just appended.
    compactWhenLong();
  }
  notifyChanged();
  return ok();
}

Status EvidenceStore::linkIncident(std::u16string_view id, std::u16string incident) {
  // An empty incident passes, as it removes the link.
  if (!incident.empty() && !isIncidentId(incident))
    return makeError(ErrorKind::InvalidArgument, kStoreContext);
  return updateEntry(id, [&](EvidenceEntry& e) { e.incident = std::move(incident); });
}

// Only marks the package with who asked and when; the archive stays until remove() is called.
Status EvidenceStore::requestDeletion(std::u16string_view id, std::u16string who, std::int64_t when) {
  return updateEntry(id, [&](EvidenceEntry& e) {
    e.delReq = std::move(who);
    e.delReqAt = when;
  });
}

Status EvidenceStore::clearDeletionRequest(std::u16string_view id) {
  return updateEntry(id, [](EvidenceEntry& e) {
    e.delReq.clear();
    e.delReqAt = 0;
  });
}

Status EvidenceStore::remove(std::u16string_view id) {
  {
    std::lock_guard guard(lock_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return makeError(ErrorKind::NotFound, "evidence package");
    const std::u16string path = packagePath(id);
    // The archive goes before the deletion line. In the opposite order, a stop in between would
    // leave an archive without an entry, which the next open() would list again.
    if (auto deleted = deleteFileChecked(path); !deleted) {
      return makeError(deleted.error().kind, "delete the evidence package", deleted.error().code);
    }
    (void)deleteFileChecked(path + u".sha256");
    if (auto appended = appendCatalogLine(writeDeletionLine(id)); !appended) return appended;
    entries_.erase(it);
  }
  notifyChanged();
  return ok();
}

// Returns nothing only for an unknown id; an archive that is missing or unreadable gives an
// incomplete verdict with the problem named. The entry is a copy and lock_ is not held during the
// reading, so a long verification does not block the store.
std::optional<EvidenceVerification> EvidenceStore::verify(std::u16string_view id) const {
  const auto entry = find(id);
  if (!entry) return std::nullopt;
  EvidenceVerification result;
  result.verdict = EvidenceVerdict::incomplete;
  auto source = FileSource::open(packagePath(id));
  if (!source) {
    result.problems.push_back(u"the archive is missing from the Evidence Store (" +
                              errorText(source.error()) + u")");
    return result;
  }
  auto size = (*source)->size();
  if (!size) {
    result.problems.push_back(u"the archive cannot be read");
    return result;
  }
  result = verifyEvidencePackage(**source, *size, entry->sha256);
  // Catches an archive that belongs to another package but lies under this one's name, whatever
  // verdict its own contents earned.
  if (result.manifest && result.manifest->packageId != id) {
    result.problems.push_back(u"the archive holds another package (" + result.manifest->packageId + u")");
    result.verdict = EvidenceVerdict::modified;
  }
  return result;
}

// Latest recorded first, the reverse of the order in memory and in the file.
std::vector<EvidenceFailureRecord> EvidenceStore::failures() const {
  std::lock_guard guard(lock_);
  return {failures_.rbegin(), failures_.rend()};
}

std::optional<EvidenceFailureRecord> EvidenceStore::findFailure(std::u16string_view id) const {
  std::lock_guard guard(lock_);
  for (auto it = failures_.rbegin(); it != failures_.rend(); ++it) {
    if (it->id == id) return *it;
  }
  return std::nullopt;
}

void EvidenceStore::recordFailure(EvidenceFailureRecord record) {
  if (!isEvidencePackageId(record.id)) return;
  {
    std::lock_guard guard(lock_);
    if (!open_) return;
    // A package id has one failure at most: an earlier one is removed, and the new one goes to the
    // end, where rewriteFailures looks for the newest.
    std::erase_if(failures_, [&](const EvidenceFailureRecord& f) { return f.id == record.id; });
    record.reason = record.reason.substr(0, kMaxFailureReasonChars);
    failures_.push_back(std::move(record));
    rewriteFailures();
  }
  notifyChanged();
}

void EvidenceStore::dismissFailure(std::u16string_view id) {
  {
    std::lock_guard guard(lock_);
    // When there is nothing to dismiss, the file is not rewritten and no change is announced.
    if (std::erase_if(failures_, [&](const EvidenceFailureRecord& f) { return f.id == id; }) == 0) return;
    rewriteFailures();
  }
  notifyChanged();
}

// Applies the limits on age and number, then writes the whole list anew; an empty list gives an
// empty file. Expects lock_ to be held.
void EvidenceStore::rewriteFailures() {
  if (!failures_.empty()) {
    // Age is measured from the end of the last record, not from the clock. If that one ended on
    // day 40, a failure of day 9 is dropped and one of day 10 at the same hour is kept, so old
    // failures stay listed until a newer one arrives.
    const std::int64_t newest = failures_.back().ended;
    std::erase_if(failures_,
                  [&](const EvidenceFailureRecord& f) { return f.ended < newest - kFailureAgeTicks; });
    if (failures_.size() > kKeptFailures) failures_.erase(failures_.begin(), failures_.end() - kKeptFailures);
  }
  std::string text;
  for (const auto& record : failures_) text += writeFailureLine(record) + "\n";
  (void)writeFileAtomic(failuresPath(), text, 0600);
}

}  // namespace qv
