/*
 * Opens a searched source again and hands it back only if it still matches its record. Archive
 * members and plain files take separate routes, but both compare the identity first, then probe
 * the content and require the recorded format and text rather than binary. Any failed check gives
 * an empty result.
 */
#include "search/reread/ReopenedSource.h"

#include <algorithm>

#include "sources/file/FileSource.h"

namespace qv {
namespace {

constexpr std::uint64_t kRereadHeadBytes = 131'072;

bool sameFormat(const std::shared_ptr<const FormatContext>& format, const SourceRecord& record) {
  return format && formatIdTextOf(*format) == record.formatId;
}

std::optional<ReopenedSource> reopenArchiveEntry(const SourceRecord& record, const ProbeOptions& options,
                                                 std::shared_ptr<const std::atomic<bool>> cancel,
                                                 bool& shareBusy) {
  ArchiveReadOptions archiveOptions;
  archiveOptions.entry = record.entryName;
  archiveOptions.cancelFlag = std::move(cancel);
  auto stream = ArchiveStreamSource::open(record.archivePath, std::move(archiveOptions));
  if (!stream) {
    // The one place the flag can become true; later failures leave it false and so count as final.
    shareBusy = stream.error().kind == ErrorKind::ShareBusy;
    return std::nullopt;
  }
  // The container's identity is preferred because the stream is opened on the archive; the
  // record's own identity stands in when that is unknown.
  const FileIdentity& expected =
      isIdentityKnown(record.containerIdentity) ? record.containerIdentity : record.identity;
  if (!compareIdentity((*stream)->identity(), expected)) return std::nullopt;
  // Decoding the head is enough to probe the format, so the whole entry is not unpacked here.
  auto available = (*stream)->decodeTo(kRereadHeadBytes);
  if (!available) return std::nullopt;
  // Formats chosen by file name see the member's own name beside the archive.
  SourceProbe probe =
      probeSourceOfSize(**stream, *available, logicalNameOf(record.archivePath, record.entryName), options);
  if (probe.isBinary || !sameFormat(probe.context, record)) return std::nullopt;

  ReopenedSource reopened;
  // Taken before the move below empties `stream`; the pointer does not own the stream, which lives
  // as long as `source`.
  reopened.archiveStream = stream->get();
  reopened.source = std::move(*stream);
  reopened.encoding = probe.encoding;
  reopened.format = std::move(probe.context);
  // With 1,000,000 bytes recorded and 131,072 available, the length is 1,000,000; the larger value
  // wins because only the head may be decoded yet.
  reopened.length = std::max(record.size, *available);
  return reopened;
}

std::optional<ReopenedSource> reopenFile(const SourceRecord& record, const ProbeOptions& options) {
  auto file = FileSource::open(record.path);
  if (!file) return std::nullopt;
  auto identity = (*file)->identity();
  if (!identity || !isIdentityKnown(*identity) || !compareIdentity(*identity, record.identity))
    return std::nullopt;
  auto probe = probeSource(**file, record.path, options);
  // A file shorter than recorded is refused, while a longer one passes this test: 1,200 bytes
  // against 1,000 recorded is accepted, with 1,200 as the length.
  if (!probe || probe->isBinary || probe->size < record.size || !sameFormat(probe->context, record)) {
    return std::nullopt;
  }
  ReopenedSource reopened;
  reopened.source = std::move(*file);
  reopened.encoding = probe->encoding;
  reopened.format = std::move(probe->context);
  reopened.length = probe->size;
  return reopened;
}

}  // namespace

std::optional<ReopenedSource> rereadResultRecord(const SourceRecord& record, const ProbeOptions& options,
                                                 std::shared_ptr<const std::atomic<bool>> cancel,
                                                 bool& shareBusy) {
  shareBusy = false;
  if (record.isArchiveMember()) return reopenArchiveEntry(record, options, std::move(cancel), shareBusy);
  return reopenFile(record, options);
}

}  // namespace qv
