#pragma once
// Reading the record of a search result from a source that need not be open: the source is opened
// again (and checked to be the file searched), an archive entry is decoded far enough in short steps,
// and a slice of records around the hit's line is cut. Stepped on a worker; the caller posts it again
// as long as a step asks for it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "formats/probe/SourceProbe.h"
#include "search/reread/ReopenedSource.h"
#include "search/scan/FileAccessFilter.h"
#include "search/scan/SourceRecord.h"

namespace qv {

struct SliceRecord {
  std::uint64_t recordStart = 0;
  std::uint64_t recordEnd = 0;
  std::u16string text;
  std::uint64_t lines = 0;
  bool textTruncated = false;
  std::uint8_t state = 0;  // 0 whole, 1 growing at the end of the data, 2 cut by the framing's limit
};

struct RecordSlice {
  std::vector<SliceRecord> records;  // in file order
  std::uint64_t targetIndex = 0;     // the record that holds the line
  std::shared_ptr<const FormatContext> format;
  std::uint64_t decodedBytes = 0;  // of an archive entry when the slice was made; 0 for a file
  bool beforeCut = false;          // fewer records than asked were found before the target
};

class SearchedRecordRead {
 public:
  static constexpr std::uint64_t kMinTextLimit = 1'024;

  struct Reopened {
    ReopenedSource source;
    std::uint64_t decoded = 0;      // the end of the decoded bytes of an entry, or the file's length
    std::uint64_t decodeLimit = 0;  // how far an entry is decoded: 4 MiB past the line
  };

  // The caller then sets the positions, the neighbour counts and the text limit.
  SearchedRecordRead(SourceRecord record, const std::atomic<std::uint8_t>* cancelFlag);

  // Stores the outcome, releases the reopened source and ends the request; always false.
  bool complete(Result<RecordSlice> result);

  SourceRecord sourceRecord;
  ProbeOptions probeOptions;  // the format choices the search probed the source with
  std::uint64_t recordStart = 0;
  std::uint64_t lineStart = 0;
  std::uint32_t recordsBefore = 0;
  std::uint32_t recordsAfter = 0;
  std::uint64_t textLimit = kMinTextLimit;
  const std::atomic<std::uint8_t>* cancel = nullptr;
  // With it, a source whose file it refuses is not opened.
  std::shared_ptr<const FileAccessFilter> accessFilter;
  std::optional<Reopened> reopened;
  std::uint64_t retryAfterMs = 0;
  Result<RecordSlice> outcome;
};

// True to run again (at once, or after `retryAfterMs` when that is not 0); false once `outcome` is final.
bool readSearchedRecord(SearchedRecordRead& request);

}  // namespace qv
