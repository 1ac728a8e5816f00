// The capture's sources: their entries in the manifest, the time window that correlated sources share,
// and each log opened again and checked to be the file that was searched before its records are read.

#include <sys/stat.h>

#include <algorithm>

#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/files/FolderListing.h"
#include "evidence/capture/EvidenceCaptureJob.h"
#include "formats/catalogue/FormatReference.h"
#include "incidents/capture/RecordFileReader.h"
#include "incidents/model/OccurrenceJson.h"
#include "sources/file/FileSource.h"
#include "sources/text/TextEncoding.h"

namespace qv {

namespace {

// Gives every input of the capture its numbered manifest entry, works out the shared time window,
// and finds the byte ranges to keep of each file. prepareSources has to run first, because it
// fills plan_ and window_, which the later steps read. planSource then takes one entry at a time:
// reopenSource finds and checks the file, and the hit or time-window capture works on the reader
// it returns. A file that is gone or changed only marks its own entry unavailable, while a busy
// one sets retry_ so that it can be tried again.
constexpr std::int64_t kDefaultCorrelationMs = 15'000;
// Bounds the files considered when looking for a renamed log, so a huge folder cannot hold up the
// capture.
constexpr std::size_t kMaxFolderTries = 500;

constexpr std::u16string_view kGoneNote =
    u"the file searched is gone: deleted, truncated, or rotated out of its folder before the evidence was "
    u"saved";
constexpr std::u16string_view kShorterNote =
    u"the file holds fewer bytes than were searched, or cannot be read the same way";

ManifestSource manifestSourceOf(const EvidenceCaptureSource& source, std::uint32_t number) {
  ManifestSource m;
  m.index = number;
  m.role = source.role;
  m.name = source.name;
  m.path = source.path;
  m.formatId = source.formatId;
  m.sourceId = source.sourceId;
  // What the file was when it was searched or asked for: a verifier can tell it from a later one.
  if (source.identity != FileIdentity{}) m.fileId = fileIdentityText(source.identity);
  // Clamped rather than cut to 32 bits: 4,294,967,296 becomes 4,294,967,295, where a plain cast
  // would give 0.
  m.generation = static_cast<std::uint32_t>(std::min<std::uint64_t>(source.generation, UINT32_MAX));
  m.lengthAtCapture = source.lengthAtCapture;
  m.storedEncoding = u"UTF-8";
  // Every entry starts as complete; later steps lower it when something is missing.
  m.state = u"complete";
  if (source.member) describeArchiveMember(*source.member, m);
  if (source.role == u"file")
    m.notes.push_back(
        u"the whole file as it was when the capture started (its end then; what was appended later is not in "
        u"it)");
  return m;
}

// Errors that may pass by themselves, for which reopenSource waits instead of giving the file up.
bool transient(const Error& error) {
  return error.kind == ErrorKind::SharingViolation || error.kind == ErrorKind::ShareBusy ||
         error.kind == ErrorKind::TimedOut;
}

// The file at `path` when it is the searched file (any file when the identity was not recorded).
std::unique_ptr<FileSource> sameFileAt(std::u16string_view path, const FileIdentity& recorded) {
  auto file = FileSource::open(path);
  if (!file) return nullptr;
  auto identity = (*file)->identity();
  // A file whose identity cannot be read is refused even when none was recorded.
  if (!identity || (recorded != FileIdentity{} && *identity != recorded)) return nullptr;
  return std::move(*file);
}

}  // namespace

// Numbers run on from files to event logs to metric sets, and other methods look an entry up at
// number - 1. The manifest's source list must therefore be empty on entry, and this order must
// match the one writeMetrics computes.
void EvidenceCaptureJob::prepareSources() {
  EvidenceManifest& m = request_.manifest;
  std::uint32_t number = 1;
  for (std::size_t i = 0; i < request_.sources.size(); ++i) {
    const EvidenceCaptureSource& source = request_.sources[i];
    PlanEntry entry;
    entry.source = i;
    entry.number = number;
    // Only files get a plan entry; event logs and metric sets are listed in the manifest alone.
    plan_.push_back(std::move(entry));
    m.sources.push_back(manifestSourceOf(source, number++));
    m.sources.back().scopeEntry = source.scopeEntry;
    if (source.role == u"correlated") correlated_ = true;
  }
  for (const EvidenceEventSource& log : request_.eventSources) {
    ManifestSource entry;
    entry.index = number++;
    entry.kind = ManifestSourceKind::eventLog;
    entry.role = log.role;
    entry.name = log.name;
    entry.path = log.sourceText;
    entry.state = u"complete";
    entry.scopeEntry = log.scopeEntry;
    m.sources.push_back(std::move(entry));
    if (log.role == u"correlated") correlated_ = true;
  }
  for (const EvidenceMetricsInput& set : request_.metricSets) {
    ManifestSource entry;
    entry.index = number++;
    entry.kind = ManifestSourceKind::metrics;
    entry.role = u"correlated";
    entry.name = set.name;
    entry.metricSet = set.setId;
    entry.state = u"complete";
    m.sources.push_back(std::move(entry));
    correlated_ = true;
  }
  for (const ManifestSource& listed : m.sources)
    if (listed.scopeEntry != 0 && listed.scopeEntry <= request_.scope.size())
      request_.scope[listed.scopeEntry - 1].evidenceSource = listed.index;
  if (request_.wholeFile) return;

  // Reading times means opening the logs an extra time, so it is done only when a correlated
  // source needs the window.
  if (correlated_) readMissingHitTimes();
  std::optional<std::int64_t> earliest, latest;
  const auto addHitTime = [&](const RecordTime& time) {
    if (const std::optional<std::int64_t> utc = recordTimeUtc(time)) {
      // The first timed hit seeds both ends through value_or; hits without a usable time leave
      // them alone.
      earliest = std::min(earliest.value_or(*utc), *utc);
      latest = std::max(latest.value_or(*utc), *utc);
    }
  };
  for (const EvidenceCaptureSource& source : request_.sources)
    for (const EvidenceCaptureHit& hit : source.hits) addHitTime(hit.time);
  for (const EvidenceEventSource& log : request_.eventSources)
    for (const EvidenceCaptureHit& hit : log.hits) addHitTime(hit.time);
  // The default applies only when both sides are 0: a context of 0 ms before and 5,000 ms after is
  // kept as given. It is stored in the manifest's context, so the package shows the span really
  // used.
  if (correlated_ && m.context.timeBeforeMs == 0 && m.context.timeAfterMs == 0) {
    m.context.timeBeforeMs = m.context.timeAfterMs = kDefaultCorrelationMs;
    m.limitations.push_back(
        format(u"No time context was given: correlated sources were captured {} s before the first hit and "
               u"after the last.",
               kDefaultCorrelationMs / 1000));
  }
  if (earliest)
    window_ = CaptureWindow::utc(*earliest - m.context.timeBeforeMs * kTicksPerMillisecond,
                                 *latest + m.context.timeAfterMs * kTicksPerMillisecond + 1);
  else if (correlated_)
    m.limitations.push_back(
        u"No hit has a date and time: the correlated sources could not be placed in time and were not "
        u"captured.");
}

void EvidenceCaptureJob::readMissingHitTimes() {
  for (EvidenceCaptureSource& source : request_.sources) {
    const auto untimed = [](const EvidenceCaptureHit& hit) { return !recordTimeUtc(hit.time); };
    // Without a format there is no way to find a time in a record, and a source whose hits all
    // have times need not be opened.
    if (!source.format || std::none_of(source.hits.begin(), source.hits.end(), untimed)) continue;
    std::unique_ptr<RecordFileReader> reader;
    if (source.member) {
      reader = openArchiveEntry(source).reader;
    } else if (auto opened = RecordFileReader::open(source.path, source.encoding, source.format)) {
      reader = std::move(*opened);
    }
    if (!reader) continue;  // the source's own reopening reports it
    reader->setDataEnd(source.lengthAtCapture);
    for (EvidenceCaptureHit& hit : source.hits) {
      if (cancelled()) return;
      // A hit at or past the searched length lies outside the data the reader may see, and keeps
      // its missing time.
      if (!untimed(hit) || hit.recordStart >= source.lengthAtCapture) continue;
      if (auto record = reader->recordAt(hit.recordStart)) hit.time = reader->timeOf(record->text);
    }
  }
}

// Clears the ranges as well, so nothing found earlier is still taken as content. Returns the
// matching Reopen value so that callers can pass it straight on.
EvidenceCaptureJob::Reopen EvidenceCaptureJob::markUnavailable(PlanEntry& entry, std::u16string text) {
  ManifestSource& listed = request_.manifest.sources[entry.number - 1];
  entry.content = false;
  entry.ranges.clear();
  listed.state = u"unavailable";
  listed.notes.push_back(std::move(text));
  return Reopen::unavailable;
}

std::optional<EvidenceCaptureJob::FoundFile> EvidenceCaptureJob::findFileAgain(
    const std::u16string& path, const FileIdentity& identity, std::uint64_t minSize,
    std::unique_ptr<FileSource> atPath) const {
  if (atPath) {
    // When the path now leads to another file, as after a log rotation, the search goes on in the
    // folder.
    auto held = atPath->identity();
    if (held && (identity == FileIdentity{} || *held == identity)) return FoundFile{std::move(atPath), path};
  }
  // With no recorded identity, nothing could tell the searched file from its neighbours.
  if (identity == FileIdentity{}) return std::nullopt;
  // Rotated or renamed: the same file may lie in the same folder under another name.
  const std::size_t slash = path.rfind(u'/');
  if (slash == std::u16string::npos) return std::nullopt;
  // For "/var/log/app.log" the slash is at 8 and the folder is "/var/log"; for "/app.log" it is at
  // 0, and the maximum keeps "/" instead of an empty name.
  const std::u16string folder = path.substr(0, std::max<std::size_t>(slash, 1));
  auto entries = listDirectory(folder, true);
  std::size_t tried = 0;
  for (const FileEntry& candidate : entries ? *entries : std::vector<FileEntry>{}) {
    if (cancelled() || tried >= kMaxFolderTries) break;
    // Cheap checks from the listing come before opening: a file smaller than the bytes searched
    // cannot supply them.
    if (!S_ISREG(candidate.attributes) || candidate.size < minSize) continue;
    ++tried;
    const std::u16string candidatePath = (slash == 0 ? u"" : folder) + u"/" + candidate.name;
    if (candidatePath == path) continue;
    if (auto file = sameFileAt(candidatePath, identity)) return FoundFile{std::move(file), candidatePath};
  }
  return std::nullopt;
}

EvidenceCaptureJob::Reopen EvidenceCaptureJob::reopenSource(PlanEntry& entry,
                                                            std::unique_ptr<RecordFileReader>& reader) {
  EvidenceCaptureSource& source = request_.sources[entry.source];
  if (source.member) return reopenArchiveEntry(entry, reader);
  ManifestSource& listed = request_.manifest.sources[entry.number - 1];
  if (!source.findOnDisk && !source.format) return markUnavailable(entry, u"the file cannot be read");
  auto opened = FileSource::open(source.path);
  // At a wait of 50 ms each, 100 retries give a locked file about 5 s. After that the open failure
  // counts as no file at the path, and the folder is still searched by identity.
  if (!opened && transient(opened.error()) && entry.retries < kMaxSourceRetries) {
    ++entry.retries;
    retry_ = true;
    return Reopen::retryLater;
  }
  std::optional<FoundFile> found = findFileAgain(source.path, source.identity, source.lengthAtCapture,
                                                 opened ? std::move(*opened) : nullptr);
  if (!found) {
    std::u16string note(kGoneNote);
    if (entry.opened) note += u" (it was there when its records were found)";
    return markUnavailable(entry, std::move(note));
  }
  std::unique_ptr<FileSource> file = std::move(found->file);
  const std::u16string foundAt = std::move(found->path);
  auto size = file->size();
  // Growth is fine, shrinking is not: with 1,000 bytes searched, a file of 1,500 is read up to
  // 1,000, and one of 900 is unavailable.
  if (!size || *size < source.lengthAtCapture) return markUnavailable(entry, std::u16string(kShorterNote));
  if (source.findOnDisk) {
    // No reader chose how this file is read: it is detected now as a tab would detect it.
    auto probe =
        probeSource(*file, foundAt, source.probeOptions ? *source.probeOptions : environment_.probeOptions);
    if (!probe || probe->isBinary || !probe->context || probe->size < source.lengthAtCapture)
      return markUnavailable(entry, std::u16string(kShorterNote));
    const std::u16string detected = formatIdText(probe->format.format);
    if (!entry.firstFormatId.empty()) {
      // The ranges came from the first detection; under another format or encoding the same
      // offsets could cut records differently.
      if (detected != entry.firstFormatId)
        return markUnavailable(entry, u"the file is read differently now than when its records were found");
    } else {
      entry.firstFormatId = detected;
      source.format = probe->context;
      source.encoding = probe->encoding;
      if (detected != source.formatId)
        listed.notes.push_back(u"read as " + detected + u" (it was searched as " + source.formatId + u")");
    }
  }
  listed.encoding = encodingDisplayName(source.encoding);
  if (foundAt != source.path) {
    listed.notes.push_back(u"found again by its file identity as " + foundAt +
                           u" (renamed since the search)");
    listed.path = foundAt;
    // The next opening goes straight to the new name and does not add the renaming note again.
    source.path = foundAt;
  }
  entry.opened = true;
  // The reader ends at the searched length, so lines appended since then stay out of the evidence.
  reader = std::make_unique<RecordFileReader>(std::move(file), source.encoding, source.format,
                                              source.lengthAtCapture);
  return Reopen::ready;
}

bool EvidenceCaptureJob::planSource(PlanEntry& entry) {
  const EvidenceCaptureSource& source = request_.sources[entry.source];
  setPhase(u"finding the records in " + source.name);
  if (request_.wholeFile) {
    entry.ranges.emplace_back(0, source.lengthAtCapture);
    plannedBytes_ += source.lengthAtCapture;
    return true;
  }
  std::unique_ptr<RecordFileReader> reader;
  // An unavailable or busy source is no failure of the job, hence true; its bytes are not counted,
  // as the sum below is not reached.
  if (reopenSource(entry, reader) != Reopen::ready) return true;
  if (source.role == u"correlated")
    captureTimeWindow(entry, *reader);
  else if (!captureHitContext(entry, *reader))
    return false;
  // Ranges exclude their end: [0, 100) and [250, 400) add 250 bytes.
  for (const auto& [start, end] : entry.ranges) plannedBytes_ += end - start;
  return true;
}

}  // namespace qv
