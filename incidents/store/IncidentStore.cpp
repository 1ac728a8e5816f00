/*
 * Keeps the incident history on disk: one folder per incident with its manifest and payloads, and
 * a journal, index.jsonl, whose replay gives the summaries held in memory. open() comes first; it
 * locks the journal, replays it and squares it with the folders found. Later changes append a
 * journal line and update the map under the state's mutex, then run the change callback once the
 * mutex is free. When the journal has grown far beyond the map, it is rewritten with one line per
 * incident. Acknowledging and pinning touch the journal alone, so reading a manifest lays those
 * flags over it.
 */
#include "incidents/store/IncidentStore.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/base/Error.h"
#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/files/FolderListing.h"
#include "core/files/OutputRootFiles.h"
#include "core/system/FileLock.h"
#include "core/system/InterruptedSaves.h"
#include "core/text/find/CaseText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "incidents/store/IndexLine.h"

namespace qv {
namespace {

constexpr const char* kStoreContext = "incident store";
constexpr const char* kJournalOpenContext = "open the incident index (another Varnek may write this history)";

// Splits at "\n", drops one "\r" at a line's end and skips empty lines.
template <typename Visit>
void forEachLine(std::string_view bytes, Visit&& visit) {
  // For "a\r\n\nb" this visits "a" and "b". The last line needs no "\n": end becomes the size, and
  // begin then passes it, which ends the loop.
  std::size_t begin = 0;
  while (begin <= bytes.size()) {
    std::size_t end = bytes.find('\n', begin);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) visit(line);
    begin = end + 1;
  }
}

bool isFinished(const OccurrenceSummary& summary) {
  return isFinishedState(summary.state);
}

std::filesystem::path fsPath(std::u16string_view path) {
  return std::filesystem::path(utf16ToUtf8(path));
}

// Whether the folder surely holds no manifest: a manifest that cannot be read (too large, a read error)
// is no proof that none is there.
bool hasNoManifest(std::u16string_view folder) {
  // lstat does not follow links, so even a dangling link counts as a manifest. Only ENOENT proves
  // absence; a refused access, for example, does not.
  struct stat info {};
  return ::lstat(utf16ToUtf8(std::u16string(folder) + u"/manifest.json").c_str(), &info) != 0 &&
         errno == ENOENT;
}

// An incident folder whose manifest was never written is not an incident: nothing lists it or points to
// what it holds. What the store itself writes there (payloads, cut saves) goes, then the folder; anything
// else keeps it.
void removeFolderWithoutManifest(std::u16string_view folder) {
  if (!hasNoManifest(folder)) return;
  if (auto listing = listDirectory(folder, true)) {
    // A failed delete is ignored: the folder then stays, and the next open() comes here again
    // because the index still lacks it.
    for (const FileEntry& entry : *listing)
      if (S_ISREG(entry.attributes) && isPayloadName(entry.name))
        (void)deleteFileChecked(std::u16string(folder) + u"/" + entry.name);
  }
  (void)removeInterruptedSaves(folder, preciseNow(), 0);
  (void)removeEmptyFolder(folder);
}

}  // namespace

// Touches no file. A maxAgeDays below 1 turns the age limit of prune() off.
IncidentStore::IncidentStore(std::u16string folder, std::uint64_t maxCount, std::int64_t maxAgeDays,
                             std::uint64_t maxBytes, std::function<void()> changed)
    : folder_(std::move(folder)),
      maxCount_(maxCount),
      maxAgeDays_(maxAgeDays),
      maxBytes_(maxBytes),
      changed_(std::move(changed)),
      state_(std::make_shared<State>()) {}

IncidentStore::~IncidentStore() = default;

std::u16string IncidentStore::journalPath() const {
  return folder_ + u"/index.jsonl";
}

std::u16string IncidentStore::occurrenceFolder(std::u16string_view id) const {
  return folder_ + u"/" + std::u16string(id);
}

// Call this with the state's mutex released: the callback may ask the store for counts or
// summaries, which take that mutex.
void IncidentStore::notifyChanged() const {
  if (changed_) changed_();
}

// The lock belongs to the returned handle, so whoever keeps the handle keeps other writers out.
// The attempt does not wait: a lock held elsewhere comes back as a SharingViolation at once.
Result<UniqueHandle> IncidentStore::openJournal() const {
  auto file = createFileChecked(journalPath(), O_WRONLY | O_APPEND | O_CREAT, 0600);
  if (!file) return makeError(file.error().kind, kJournalOpenContext, file.error().code);
  auto locked = sys::tryLockExclusive(file->get(), kJournalOpenContext);
  if (!locked) return locked.error();
  if (!*locked) return makeError(ErrorKind::SharingViolation, kJournalOpenContext);
  return std::move(*file);
}

Status IncidentStore::open() {
  if (folder_.empty()) return makeError(ErrorKind::InvalidArgument, kStoreContext);
  if (Status made = ensureDirectory(folder_); !made) return made;
  // Locked before the first read, so no other instance can append between the replay and the
  // comparison with the folders.
  auto journal = openJournal();
  if (!journal) return journal.error();

  std::string bytes;
  if (auto read = readFileBytes(journalPath(), kMaxJournalBytes); read) {
    bytes = std::move(*read);
  } else if (read.error().kind != ErrorKind::NotFound) {
    return read.error();
  }
  std::map<std::u16string, OccurrenceSummary> summaries;
  std::uint64_t lines = 0;
  std::uint64_t bad = 0;
  // Later lines replace earlier ones of the same id, and a deletion line drops the id. An
  // unreadable line is skipped but counted, which forces a rewrite below that leaves it out.
  forEachLine(bytes, [&](std::string_view line) {
    ++lines;
    auto parsed = parseIndexLine(line);
    if (!parsed)
      ++bad;
    else if (parsed->deletion)
      summaries.erase(parsed->summary.id);
    else
      summaries[parsed->summary.id] = std::move(parsed->summary);
  });

  // Corrections wait here because appendIndex needs the journal handle, which is handed to the
  // shared state only further down. Until then the work is on local data and needs no mutex.
  std::vector<std::string> queued;
  auto listing = listDirectory(folder_, false);
  // When the folder cannot be listed, both corrections are skipped; otherwise every indexed
  // incident would look as if its folder were gone.
  if (listing) {
    std::vector<std::u16string> folders;
    for (const FileEntry& entry : *listing)
      if (S_ISDIR(entry.attributes) && isOccurrenceId(entry.name)) folders.push_back(entry.name);
    // First correction: a folder the index does not know, such as one whose manifest was written
    // just before a crash, is taken in from its manifest.
    for (const std::u16string& name : folders) {
      if (summaries.contains(name)) continue;
      auto text = readFileBytes(occurrenceFolder(name) + u"/manifest.json", kMaxManifestBytes);
      if (!text) {
        // A first write that a kill or a full disk cut: the journal's lock is ours, so no one fills it now.
        removeFolderWithoutManifest(occurrenceFolder(name));
        continue;
      }
      auto record = parseOccurrenceJson(utf8ToUtf16(*text));
      // A manifest that does not parse or carries another id is left on disk and not listed.
      if (!record || record->id != name) continue;
      OccurrenceSummary summary = summarizeOccurrence(*record);
      queued.push_back(indexLineJson(summary));
      summaries[name] = std::move(summary);
    }
    // Second correction: an indexed incident whose folder is gone gets a deletion line, so the
    // next replay does not bring it back.
    for (auto it = summaries.begin(); it != summaries.end();) {
      if (std::find(folders.begin(), folders.end(), it->first) == folders.end()) {
        queued.push_back(deletionLineJson(it->first));
        it = summaries.erase(it);
      } else {
        ++it;
      }
    }
  }

  // The shared state is changed only from here on, so an earlier error return leaves the store as
  // it was.
  std::lock_guard lock(state_->mutex);
  state_->journal = std::move(*journal);
  state_->summaries = std::move(summaries);
  state_->linesOnDisk = lines;
  state_->open = true;
  // A failed append is ignored because the next open() finds the same difference and queues it
  // again.
  for (const std::string& line : queued) (void)appendIndex(line);
  // With 50 incidents the limit is 2 * 50 + 100 = 200, so the journal is rewritten from 201 lines
  // on.
  if (bad > 0 || 2 * state_->summaries.size() + 100 < state_->linesOnDisk) writeIndex();
  return ok();
}

bool IncidentStore::isOpen() const {
  std::lock_guard lock(state_->mutex);
  return state_->open;
}

std::uint64_t IncidentStore::journalLines() const {
  std::lock_guard lock(state_->mutex);
  return state_->linesOnDisk;
}

// The caller holds the state's mutex. The line is synced before it is counted. Without a journal
// handle, before open() or after a failed reopen in writeIndex, the append is refused.
Status IncidentStore::appendIndex(const std::string& line) {
  if (!state_->journal) return makeError(ErrorKind::InvalidArgument, kStoreContext);
  if (Status written = writeAllAndSync(state_->journal.get(), line + "\n", "WriteFile incident index");
      !written)
    return written;
  ++state_->linesOnDisk;
  return ok();
}

// The caller holds the state's mutex. The map is the source of the new journal, so it must already
// reflect each change meant to last; deletion lines are no longer needed afterwards.
void IncidentStore::writeIndex() {
  std::string text;
  for (const auto& [id, summary] : state_->summaries) text += indexLineJson(summary) + "\n";
  const Status written = writeFileAtomic(journalPath(), text, 0600);
  // The replaced journal's lock went with its file: the new one is opened and locked again.
  state_->journal.reset();
  auto reopened = openJournal();
  // Without the lock another instance could write the journal, so the store counts as closed:
  // appends and manifest writes are refused, while the summaries in memory can still be read.
  if (!reopened) {
    state_->open = false;
    return;
  }
  state_->journal = std::move(*reopened);
  // After a failed write the old journal is still in place with its old length, so the count stays
  // and a later size check can try again.
  if (written) state_->linesOnDisk = state_->summaries.size();
}

// The manifest goes to disk before its index line: after a crash in between, open() takes the
// incident in from its folder. The mutex is not held during the file write, so a slow disk does
// not block readers of the index.
Status IncidentStore::writeManifest(const AlertOccurrence& occurrence) {
  if (!isOccurrenceId(occurrence.id)) return makeError(ErrorKind::InvalidArgument, kStoreContext);
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->open) return makeError(ErrorKind::InvalidArgument, kStoreContext);
  }
  const std::u16string folder = occurrenceFolder(occurrence.id);
  if (Status made = ensureDirectory(folder); !made) return made;
  if (Status written =
          writeFileAtomic(folder + u"/manifest.json", utf16ToUtf8(writeOccurrenceJson(occurrence)));
      !written) {
    // An incident never written leaves no folder; the failed write took its temporary away. Payloads
    // stay for a later manifest write.
    if (hasNoManifest(folder)) (void)removeEmptyFolder(folder);
    return written;
  }
  {
    std::lock_guard lock(state_->mutex);
    OccurrenceSummary summary = summarizeOccurrence(occurrence);
    // The occurrence passed in may predate an acknowledgement or pin made while its capture ran.
    // Merging with the known summary keeps those flags from being lost with the next manifest
    // write.
    if (const auto known = state_->summaries.find(occurrence.id); known != state_->summaries.end()) {
      summary.acknowledged = summary.acknowledged || known->second.acknowledged;
      summary.acknowledgedAt = std::max(summary.acknowledgedAt, known->second.acknowledgedAt);
      summary.pinned = summary.pinned || known->second.pinned;
    }
    // Journal first, map second: if the append fails, the map still matches what a replay would
    // give.
    if (Status appended = appendIndex(indexLineJson(summary)); !appended) return appended;
    state_->summaries[occurrence.id] = std::move(summary);
    // The slack is wider than elsewhere, as each manifest write adds a line even for the same
    // incident: with 50 incidents the rewrite comes at 1101 lines.
    if (2 * state_->summaries.size() + 1000 < state_->linesOnDisk) writeIndex();
  }
  notifyChanged();
  return ok();
}

// Needs no open store for the file itself. An id the index does not know keeps the flags from its
// manifest.
Checked<AlertOccurrence> IncidentStore::readOccurrenceManifest(std::u16string_view id) const {
  // The id becomes part of a path, so its form is checked before any file is touched.
  if (!isOccurrenceId(id)) return Refusal{{}, makeError(ErrorKind::InvalidArgument, "occurrence id")};
  auto text = readFileBytes(occurrenceFolder(id) + u"/manifest.json", kMaxManifestBytes);
  if (!text) return Refusal{u"the occurrence's manifest cannot be read", text.error()};
  auto read = parseOccurrenceJson(utf8ToUtf16(*text));
  if (!read) return Refusal{read.problem(), makeError(ErrorKind::InvalidData, "alert occurrence")};
  AlertOccurrence record = std::move(*read);
  std::lock_guard lock(state_->mutex);
  // The index wins for these three fields because acknowledge() and setPinned() do not rewrite the
  // manifest.
  if (const auto known = state_->summaries.find(std::u16string(id)); known != state_->summaries.end()) {
    record.acknowledged = known->second.acknowledged;
    record.acknowledgedAt = known->second.acknowledgedAt;
    record.pinned = known->second.pinned;
  }
  return record;
}

std::optional<OccurrenceSummary> IncidentStore::find(std::u16string_view id) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->summaries.find(std::u16string(id));
  if (found == state_->summaries.end()) return std::nullopt;
  return found->second;
}

// Filters combine with "and"; zero, an empty list or an empty text leaves that filter out. The
// text matches the alert's name or its trigger, ignoring case.
IncidentPage IncidentStore::summaries(const IncidentQuery& query) const {
  const std::u16string needle = toLowerCopy(query.text);
  IncidentPage page;
  std::lock_guard lock(state_->mutex);
  // The map is ordered by id and ids grow with time, so walking it backwards gives the newest
  // first.
  for (auto it = state_->summaries.rbegin(); it != state_->summaries.rend(); ++it) {
    const OccurrenceSummary& summary = it->second;
    if (query.alertNumber != 0 && summary.alertNumber != query.alertNumber) continue;
    // The range includes from and excludes to, so adjoining ranges do not list an incident twice.
    if (query.from != 0 && summary.triggered < query.from) continue;
    if (query.to != 0 && summary.triggered >= query.to) continue;
    if (!query.states.empty() &&
        std::find(query.states.begin(), query.states.end(), summary.state) == query.states.end())
      continue;
    if (!query.severities.empty() && std::find(query.severities.begin(), query.severities.end(),
                                               summary.severity) == query.severities.end())
      continue;
    if (query.newOnly && summary.acknowledged) continue;
    if (!needle.empty() && toLowerCopy(summary.alertName).find(needle) == std::u16string::npos &&
        toLowerCopy(summary.trigger).find(needle) == std::u16string::npos)
      continue;
    ++page.total;
    // The loop goes on after the page is full so that total covers every match. With offset 20 and
    // limit 10, matches 21 to 30 are copied.
    if (page.total > query.offset && page.summaries.size() < query.limit) page.summaries.push_back(summary);
  }
  return page;
}

std::uint64_t IncidentStore::count() const {
  std::lock_guard lock(state_->mutex);
  return state_->summaries.size();
}

std::array<std::uint64_t, 4> IncidentStore::countUnacknowledged() const {
  std::array<std::uint64_t, 4> counts{};
  std::lock_guard lock(state_->mutex);
  for (const auto& [id, summary] : state_->summaries) {
    const auto severity = static_cast<std::size_t>(summary.severity);
    // The severity's number is the index; a value of 4 or more is left out rather than written
    // past the array.
    if (!summary.acknowledged && severity < counts.size()) ++counts[severity];
  }
  return counts;
}

// Gives copies, oldest id first, so the caller can change incidents while going through the
// result.
std::vector<OccurrenceSummary> IncidentStore::unfinished() const {
  std::vector<OccurrenceSummary> result;
  std::lock_guard lock(state_->mutex);
  for (const auto& [id, summary] : state_->summaries)
    if (!isFinished(summary)) result.push_back(summary);
  return result;
}

Status IncidentStore::acknowledge(std::u16string_view id, std::int64_t time) {
  {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->summaries.find(std::u16string(id));
    if (found == state_->summaries.end()) return makeError(ErrorKind::InvalidArgument, kStoreContext);
    // A repeated call keeps the first acknowledgement time, adds no line and does not run the
    // callback.
    if (found->second.acknowledged) return ok();
    found->second.acknowledged = true;
    found->second.acknowledgedAt = time;
    if (Status appended = appendIndex(indexLineJson(found->second)); !appended) return appended;
  }
  notifyChanged();
  return ok();
}

std::uint64_t IncidentStore::acknowledgeAll(std::int64_t time) {
  std::uint64_t written = 0;
  {
    std::lock_guard lock(state_->mutex);
    for (auto& [id, summary] : state_->summaries) {
      if (summary.acknowledged) continue;
      summary.acknowledged = true;
      summary.acknowledgedAt = time;
      // Each incident gets its own line, and a failed one does not stop the rest; the result
      // counts only the lines written.
      if (appendIndex(indexLineJson(summary))) ++written;
    }
    if (written != 0 && 2 * state_->summaries.size() + 100 < state_->linesOnDisk) writeIndex();
  }
  if (written != 0) notifyChanged();
  return written;
}

Status IncidentStore::setPinned(std::u16string_view id, bool pinned) {
  {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->summaries.find(std::u16string(id));
    if (found == state_->summaries.end()) return makeError(ErrorKind::InvalidArgument, kStoreContext);
    // No change, no line: repeated calls do not make the journal grow.
    if (found->second.pinned == pinned) return ok();
    found->second.pinned = pinned;
    if (Status appended = appendIndex(indexLineJson(found->second)); !appended) return appended;
  }
  notifyChanged();
  return ok();
}

Status IncidentStore::markFailed(std::u16string_view id, std::int64_t time) {
  {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->summaries.find(std::u16string(id));
    if (found == state_->summaries.end()) return makeError(ErrorKind::InvalidArgument, kStoreContext);
    // An incident that finished in the meantime keeps its result.
    if (isFinished(found->second)) return ok();
    // The change is made on a copy and stored only after its line is on disk. The manifest is not
    // rewritten; the index entry holds after a restart too, since open() reads manifests only for
    // ids the index lacks.
    OccurrenceSummary changed = found->second;
    changed.state = IncidentState::failed;
    changed.completed = time;
    if (Status appended = appendIndex(indexLineJson(changed)); !appended) return appended;
    found->second = std::move(changed);
  }
  notifyChanged();
  return ok();
}

// The caller holds the state's mutex. The folder goes before the deletion line: a crash in between
// leaves an entry without a folder, which open() drops. The other way round, open() would find the
// folder and list the incident again.
Status IncidentStore::removeOccurrence(const std::u16string& id) {
  const std::filesystem::path folder = fsPath(occurrenceFolder(id));
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  if (error) {
    std::error_code existsError;
    // When even the check fails, the folder is taken to be there still: the incident stays listed.
    if (std::filesystem::exists(folder, existsError) || existsError)
      return makeError(ErrorKind::IoError, "remove an occurrence", static_cast<std::uint32_t>(error.value()));
  }
  // If this append fails the incident stays listed, and a retry works because remove_all does not
  // treat a missing folder as an error.
  if (Status appended = appendIndex(deletionLineJson(id)); !appended) return appended;
  state_->summaries.erase(id);
  return ok();
}

// Neither the state nor a pin is looked at here, so unfinished and pinned incidents go as well.
Status IncidentStore::remove(std::u16string_view id) {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->summaries.contains(std::u16string(id)))
      return makeError(ErrorKind::InvalidArgument, kStoreContext);
    if (Status removed = removeOccurrence(std::u16string(id)); !removed) return removed;
  }
  notifyChanged();
  return ok();
}

std::uint64_t IncidentStore::clearFinished(bool keepPinned) {
  std::uint64_t removed = 0;
  {
    std::lock_guard lock(state_->mutex);
    // The ids are collected first because removeOccurrence erases from the map this loop walks.
    std::vector<std::u16string> ids;
    for (const auto& [id, summary] : state_->summaries)
      if (isFinished(summary) && !(keepPinned && summary.pinned)) ids.push_back(id);
    for (const std::u16string& id : ids)
      if (removeOccurrence(id)) ++removed;
    // One rewrite at the end replaces the removed incidents' lines and their deletion lines
    // together.
    if (removed != 0) writeIndex();
  }
  if (removed != 0) notifyChanged();
  return removed;
}

// Returns only the ids really removed; one whose folder could not be deleted stays listed and can
// be marked again next time.
std::vector<std::u16string> IncidentStore::prune(std::int64_t now) {
  std::vector<std::u16string> removed;
  {
    std::lock_guard lock(state_->mutex);
    // Both totals include pinned and unfinished incidents, which use up the limits although they
    // are never marked here.
    std::uint64_t count = state_->summaries.size();
    std::uint64_t bytes = 0;
    for (const auto& [id, summary] : state_->summaries) bytes += summary.bytes;
    const bool hasCutoff = maxAgeDays_ >= 1;
    const std::int64_t cutoff = hasCutoff ? now - maxAgeDays_ * kTicksPerDay : 0;
    std::vector<std::u16string> marked;
    for (const auto& [id, summary] : state_->summaries) {
      if (!isFinished(summary) || summary.pinned) continue;
      const bool young = !hasCutoff || summary.triggered >= cutoff;
      // The walk runs from the oldest id and ends at the first incident that is young enough with
      // both totals within bounds. With a limit of 100 and 103 young, finished, unpinned incidents
      // of small size, the three oldest are marked and the fourth ends the loop.
      if (young && count <= maxCount_ && bytes <= maxBytes_) break;
      marked.push_back(id);
      --count;
      // Capped so that the unsigned total cannot wrap below zero and look huge.
      bytes -= std::min(bytes, summary.bytes);
    }
    for (const std::u16string& id : marked)
      if (removeOccurrence(id)) removed.push_back(id);
    if (!removed.empty() && 2 * state_->summaries.size() + 100 < state_->linesOnDisk) writeIndex();
  }
  if (!removed.empty()) notifyChanged();
  return removed;
}

// Replaces the whole payload in one atomic write and leaves the index alone. It may run before the
// first manifest write, so it creates the folder itself.
Status IncidentStore::writePayload(std::u16string_view id, std::u16string_view name,
                                   const std::vector<std::string>& lines) {
  if (!isOccurrenceId(id) || !isPayloadName(name))
    return makeError(ErrorKind::InvalidArgument, kStoreContext);
  const std::u16string folder = occurrenceFolder(id);
  if (Status made = ensureDirectory(folder); !made) return made;
  std::string bytes;
  // A line must not contain "\n" itself, because readPayloadRecords splits there.
  for (const std::string& line : lines) bytes += line + "\n";
  Status written = writeFileAtomic(folder + u"/" + std::u16string(name), bytes);
  // A payload of an incident whose manifest a full disk refused too would leave its folder empty.
  if (!written && hasNoManifest(folder)) (void)removeEmptyFolder(folder);
  return written;
}

Result<std::string> IncidentStore::readPayload(std::u16string_view id, std::u16string_view name) const {
  if (!isOccurrenceId(id) || !isPayloadName(name)) return makeError(ErrorKind::InvalidArgument, "payload");
  return readFileBytes(occurrenceFolder(id) + u"/" + std::u16string(name), kMaxPayloadBytes);
}

// A malformed id or name and a failed delete are both passed over silently.
void IncidentStore::deletePayload(std::u16string_view id, std::u16string_view name) {
  if (!isOccurrenceId(id) || !isPayloadName(name)) return;
  (void)deleteFileChecked(occurrenceFolder(id) + u"/" + std::u16string(name));
}

// Reads the whole payload, then picks lines by position. offset counts non-empty lines from 0,
// whether they parse or not.
Result<PayloadRecords> IncidentStore::readPayloadRecords(std::u16string_view id, std::u16string_view name,
                                                         std::uint64_t offset, std::uint64_t limit,
                                                         std::uint64_t byteBudget) const {
  auto bytes = readPayload(id, name);
  if (!bytes) return bytes.error();
  PayloadRecords result;
  std::uint64_t used = 0;
  forEachLine(*bytes, [&](std::string_view line) {
    // Counted before any limit applies, so nonEmptyLines ends as the payload's full count and
    // tells a caller whether more follows.
    const std::uint64_t number = result.nonEmptyLines++;
    if (number < offset || result.lines.size() >= limit) return;
    if (used + line.size() > byteBudget) return;
    if (auto parsed = parsePayloadLine(line)) {
      result.lines.push_back(std::move(*parsed));
      used += line.size();
    } else {
      // Only lines that reach the parser count as unreadable; they use up neither limit nor
      // byteBudget.
      ++result.unreadable;
    }
  });
  return result;
}

}  // namespace qv
