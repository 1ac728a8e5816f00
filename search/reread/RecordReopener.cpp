/*
 * Turns a source index of the earlier search into a reader over the same content. Stop flag, index
 * and access filter are checked before anything is opened; the reread then verifies the source,
 * and its stream, encoding, length and format move into the reader.
 */
#include "search/reread/RecordReopener.h"

#include "search/reread/ReopenedSource.h"

namespace qv {

RecordReopener::RecordReopener(std::vector<SourceRecord> sources, ProbeOptions options,
                               std::shared_ptr<const std::atomic<bool>> cancel,
                               std::shared_ptr<const FileAccessFilter> accessFilter)
    : sources_(std::move(sources)),
      options_(std::move(options)),
      cancel_(std::move(cancel)),
      accessFilter_(std::move(accessFilter)) {}

Result<scan::RefineReader> RecordReopener::reopen(std::size_t sourceIndex, const std::atomic<bool>* stop,
                                                  bool& wait) {
  wait = false;
  if (stop != nullptr && stop->load()) return makeError(ErrorKind::Cancelled, "searched record");
  if (sourceIndex >= sources_.size())
    return makeError(ErrorKind::InvalidArgument, "searched record: no such source");
  const SourceRecord& record = sources_[sourceIndex];
  // For an archive member the file opened is the archive, so the filter is asked about that path.
  if (accessFilter_ && !accessFilter_->mayRead(record.archivePath.empty() ? record.path : record.archivePath))
    return makeError(ErrorKind::AccessDenied,
                     "searched record: not readable under the caller's access rules");
  bool shareBusy = false;
  auto reopened = rereadResultRecord(record, options_, cancel_, shareBusy);
  if (!reopened) {
    // Only a busy share asks the caller to retry; every other reread failure, even a failed open,
    // is reported as a changed file.
    wait = shareBusy;
    if (shareBusy) return makeError(ErrorKind::ShareBusy, "searched record");
    return makeError(ErrorKind::FileChanged, "searched record: not the file searched any more");
  }
  scan::RefineReader reader;
  reader.source = std::move(reopened->source);
  reader.encoding = reopened->encoding;
  reader.dataEnd = reopened->length;
  reader.format = std::move(reopened->format);
  return reader;
}

}  // namespace qv
