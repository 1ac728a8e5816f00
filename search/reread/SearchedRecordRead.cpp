/*
 * Each call of the step function does one bounded piece of work: the first opens and checks the
 * source, later ones decode an archive entry further, and the last cuts the slice. All progress
 * lives in the request, where a filled `reopened` means that the source has been opened and
 * checked. True asks for another call with the same request. Every ending goes through `complete`,
 * which stores the outcome and lets go of the source.
 */
#include "search/reread/SearchedRecordRead.h"

#include <algorithm>

#include "documents/records/RecordFraming.h"
#include "sources/lines/BlockCache.h"
#include "sources/lines/LineScanner.h"

namespace qv {
namespace {

constexpr std::uint64_t kSearchedDecodePast = 4'194'304;
// One step asks for at most 8 MiB, so cancelling is noticed between steps. With the line at 20 MiB
// the limit is 24 MiB: an entry decoded from 0 goes to 8, 16 and 24 MiB, and the call after that
// cuts the slice.
constexpr std::uint64_t kSearchedDecodeStep = 8'388'608;
constexpr std::uint64_t kSearchedBlockBytes = 262'144;
constexpr std::uint64_t kSearchedBlocksKept = 8;
constexpr std::uint64_t kSearchedLineLimit = 1'048'576;
constexpr std::uint64_t kSearchedShareRetryMs = 50;

// Takes the span by value so that its text can be moved out. The state is the plain number of the
// status enum, so the numbers listed at `SliceRecord::state` depend on the order of that enum.
SliceRecord sliceRecordOf(RecordSpan span) {
  SliceRecord record;
  record.recordStart = span.start;
  record.recordEnd = span.end;
  record.text = std::move(span.text);
  record.lines = span.lineCount;
  record.textTruncated = span.textTruncated;
  record.state = static_cast<std::uint8_t>(span.status);
  return record;
}

// Needs `request.reopened` to be filled. Only a target that cannot be read is an error; a
// neighbour that cannot be read just ends the walk on its side.
Result<RecordSlice> readSearchedSlice(SearchedRecordRead& request) {
  SearchedRecordRead::Reopened& reopened = *request.reopened;
  BlockCache cache(reopened.source.source.get(), kSearchedBlockBytes, kSearchedBlocksKept);
  LineScanner scanner(cache, kSearchedLineLimit);
  scanner.reset(reopened.source.encoding, reopened.decoded);
  const FormatContext& format = *reopened.source.format;
  const std::uint64_t textLimit = std::max(request.textLimit, SearchedRecordRead::kMinTextLimit);
  std::vector<std::uint8_t> scratch;

  auto target = recordAt(scanner, format, request.lineStart, textLimit, scratch);
  if (!target) return target.error();
  RecordSlice slice;
  slice.format = reopened.source.format;

  // The walk goes backwards, so the nearest record comes first: 300, 200, 100. They are turned
  // round below to 100, 200, 300, and the target then gets index 3.
  std::vector<SliceRecord> before;
  std::uint64_t current = target->start;
  for (std::uint32_t i = 0; i < request.recordsBefore; ++i) {
    auto previous = adjacentRecordStart(scanner, format, current, false, scratch);
    if (!previous || !previous->found) {
      slice.beforeCut = true;
      break;
    }
    auto record = recordAt(scanner, format, previous->offset, textLimit, scratch);
    // Each record must start before the last one, or the walk could collect the same record again.
    if (!record || record->start >= current) {
      slice.beforeCut = true;
      break;
    }
    current = record->start;
    before.push_back(sliceRecordOf(std::move(*record)));
  }
  slice.records.assign(std::make_move_iterator(before.rbegin()), std::make_move_iterator(before.rend()));
  slice.targetIndex = slice.records.size();

  // The backward walk has moved `current`, so the forward walk starts again from the target.
  current = target->start;
  slice.records.push_back(sliceRecordOf(std::move(*target)));
  for (std::uint32_t i = 0; i < request.recordsAfter; ++i) {
    auto next = adjacentRecordStart(scanner, format, current, true, scratch);
    if (!next || !next->found || next->offset <= current) break;
    auto record = recordAt(scanner, format, next->offset, textLimit, scratch);
    if (!record || record->start <= current) break;
    current = record->start;
    slice.records.push_back(sliceRecordOf(std::move(*record)));
  }
  return slice;
}

}  // namespace

// Until a step completes, the outcome is an error and not an empty slice, so reading it early
// cannot look like success.
SearchedRecordRead::SearchedRecordRead(SourceRecord record, const std::atomic<std::uint8_t>* cancelFlag)
    : sourceRecord(std::move(record)),
      cancel(cancelFlag),
      outcome(makeError(ErrorKind::ShareBusy, "searched record: not read yet")) {}

// The decoded total has to be read before the reset, which destroys the stream it comes from.
bool SearchedRecordRead::complete(Result<RecordSlice> result) {
  if (result && reopened && reopened->source.archiveStream != nullptr) {
    result->decodedBytes = reopened->source.archiveStream->decodedTotal();
  }
  outcome = std::move(result);
  reopened.reset();
  retryAfterMs = 0;
  return false;
}

bool readSearchedRecord(SearchedRecordRead& request) {
  request.retryAfterMs = 0;
  if (request.cancel != nullptr && request.cancel->load() != 0) {
    return request.complete(makeError(ErrorKind::Cancelled, "searched record"));
  }

  if (!request.reopened) {
    const SourceRecord& record = request.sourceRecord;
    // An archive entry is judged by the path of its archive, and the filter is asked before
    // anything is opened.
    if (request.accessFilter &&
        !request.accessFilter->mayRead(record.archivePath.empty() ? record.path : record.archivePath)) {
      return request.complete(makeError(ErrorKind::AccessDenied,
                                        "searched record: not readable under the caller's access rules"));
    }
    bool shareBusy = false;
    auto source = rereadResultRecord(request.sourceRecord, request.probeOptions, {}, shareBusy);
    if (!source) {
      if (shareBusy) {
        // `reopened` stays empty here, so the next call starts over, including the access check.
        request.retryAfterMs = kSearchedShareRetryMs;
        return true;
      }
      return request.complete(
          makeError(ErrorKind::FileChanged, "searched record: not the file searched any more"));
    }
    // A position equal to the length still passes: with 500 bytes, a line start of 500 is accepted
    // and 501 is refused.
    if (source->length < request.recordStart || source->length < request.lineStart) {
      return request.complete(
          makeError(ErrorKind::FileChanged, "searched record: beyond the bytes searched"));
    }
    SearchedRecordRead::Reopened reopened;
    const bool entry = source->archiveStream != nullptr;
    // Read before the source is moved away. For a file both values are its length, so the decoding
    // phase is skipped and the next call cuts the slice.
    reopened.decoded = entry ? source->archiveStream->decodedWindow().second : source->length;
    reopened.decodeLimit = entry ? request.lineStart + kSearchedDecodePast : source->length;
    reopened.source = std::move(*source);
    request.reopened = std::move(reopened);
    return true;
  }

  SearchedRecordRead::Reopened& reopened = *request.reopened;
  ArchiveStreamSource* stream = reopened.source.archiveStream;
  if (stream != nullptr && !stream->atEnd() && reopened.decoded < reopened.decodeLimit) {
    const std::uint64_t target = std::min(reopened.decoded + kSearchedDecodeStep, reopened.decodeLimit);
    auto available = stream->decodeTo(target);
    if (!available) return request.complete(available.error());
    // A stream that gave nothing more has ended; the slice is read from what there is.
    if (*available > reopened.decoded) {
      reopened.decoded = *available;
      return true;
    }
  }
  return request.complete(readSearchedSlice(request));
}

}  // namespace qv
