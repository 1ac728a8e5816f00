// Hits in an archive entry or a compressed log: the capture opens the archive again where it lies,
// checks it is the archive that was searched, and reads the entry's decoded bytes, whose offsets the
// hits carry.

#include "core/base/Error.h"
#include "evidence/capture/EvidenceCaptureJob.h"
#include "formats/probe/SourceProbe.h"
#include "incidents/capture/RecordFileReader.h"
#include "search/ledger/StorageKind.h"
#include "sources/archive/ArchiveEntrySource.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/file/FileSource.h"

namespace qv {

namespace {

constexpr std::u16string_view kArchiveUnreadable = u"the archive cannot be read now: ";

// Prefers the specific text for the archive failure and falls back to the general error when there
// is none.
std::u16string failureText(ArchiveFailure failure, const Error& error) {
  std::u16string text = archiveErrorText(failure);
  return std::u16string(kArchiveUnreadable) + (text.empty() ? errorText(error) : text);
}

}  // namespace

// The note matters to whoever checks the ranges later: applied to the archive file itself, the
// same offsets would point at unrelated compressed bytes. An empty entry name means the whole file
// is one compressed stream.
void describeArchiveMember(const CompressedMemberRef& member, ManifestSource& listed) {
  listed.storage = std::u16string(storageKindName(storageKindOfArchive(member.kind)));
  listed.archiveFormat = std::u16string(archiveFormatName(member.kind));
  listed.entry = member.entry;
  listed.notes.push_back(u"compressed (" + std::u16string(archiveFormatDisplayName(member.kind)) +
                         u"): the ranges' offsets are offsets of the decompressed " +
                         (member.entry.empty() ? u"stream" : u"entry") + u", not of the archive file");
}

// Ends in one of three ways: `entry` is set and prepared, `busy` is set for a passing shortage of
// readers, or `problem` says why the entry cannot be read.
ArchiveEntryStart startArchiveEntry(const CompressedMemberRef& member) {
  ArchiveEntryStart start;
  auto archive = FileSource::open(member.archivePath);
  if (!archive) {
    start.problem = std::u16string(kArchiveUnreadable) + errorText(archive.error());
    return start;
  }
  auto identity = (*archive)->identity();
  // When an identity was recorded at search time, one that cannot be read now counts as a
  // mismatch. Without a recorded identity there is nothing to compare, and the archive is accepted
  // by its path alone.
  if (isIdentityKnown(member.identity) && (!identity || *identity != member.identity)) {
    start.problem = u"another archive is at that path now - the one searched is gone";
    return start;
  }
  std::unique_ptr<ArchiveEntrySource> entry = makeArchiveEntrySource(member);
  ArchiveFailure failure = ArchiveFailure::None;
  if (Status prepared = entry->prepare(&failure); !prepared) {
    // Kept apart from the other failures and given no problem text, so that the caller can try
    // again instead of giving up.
    if (failure == ArchiveFailure::ReadersBusy)
      start.busy = true;
    else
      start.problem = failureText(failure, prepared.error());
    return start;
  }
  start.entry = std::move(entry);
  return start;
}

// Requires source.member to be set. May fill in the source's format and encoding, so a later
// opening of the same source skips the probe.
ArchiveEntryOpening openArchiveEntry(EvidenceCaptureSource& source) {
  ArchiveEntryOpening opening;
  const CompressedMemberRef& member = *source.member;
  ArchiveEntryStart start = startArchiveEntry(member);
  if (!start.entry) {
    opening.busy = start.busy;
    opening.problem = std::move(start.problem);
    return opening;
  }
  std::unique_ptr<ArchiveEntrySource> entry = std::move(start.entry);
  if (!source.format) {
    // Searched in a folder and never opened as a tab: read as its content says.
    const SourceProbe probe = probeSourceOfSize(*entry, source.lengthAtCapture, member.displayPath(), {});
    // Hits are captured as text records, so a binary member, or one for which the probe found no
    // format, cannot be used.
    if (probe.isBinary || !probe.context) {
      opening.problem = u"the member cannot be read as text";
      return opening;
    }
    source.format = probe.context;
    source.encoding = probe.encoding;
  }
  // The reader takes over the entry, and uses the length noted at capture time.
  opening.reader = std::make_unique<RecordFileReader>(std::move(entry), source.encoding, source.format,
                                                      source.lengthAtCapture);
  return opening;
}

// Maps the opening onto the job's states: try later, unavailable with a reason, or ready with
// `reader` set. `reader` is left alone unless the result is ready.
EvidenceCaptureJob::Reopen EvidenceCaptureJob::reopenArchiveEntry(PlanEntry& entry,
                                                                  std::unique_ptr<RecordFileReader>& reader) {
  EvidenceCaptureSource& source = request_.sources[entry.source];
  ArchiveEntryOpening opening = openArchiveEntry(source);
  if (opening.busy) {
    // The count is kept per plan entry, so an archive that stays busy is reported as unavailable
    // after kMaxSourceRetries further attempts instead of holding up the job forever.
    if (entry.retries < kMaxSourceRetries) {
      ++entry.retries;
      retry_ = true;
      return Reopen::retryLater;
    }
    return markUnavailable(
        entry, std::u16string(kArchiveUnreadable) + archiveErrorText(ArchiveFailure::ReadersBusy));
  }
  if (!opening.reader) return markUnavailable(entry, std::move(opening.problem));
  reader = std::move(opening.reader);
  // Written after the opening because the probe may only then have settled the encoding. Entry
  // numbers start at 1, so number 1 is manifest source 0.
  request_.manifest.sources[entry.number - 1].encoding = encodingDisplayName(source.encoding);
  entry.opened = true;
  return Reopen::ready;
}

}  // namespace qv
