#pragma once
// Opening a session's source again, outside any open tab, to read what a stored hit points at: the file
// (or the archive entry) must still be the one searched, with the same identity, at least the bytes
// searched and the same format.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "formats/probe/SourceProbe.h"
#include "search/scan/SourceRecord.h"
#include "sources/archive/ArchiveStreamSource.h"
#include "sources/file/ByteSource.h"
#include "sources/text/TextEncoding.h"

namespace qv {

struct ReopenedSource {
  std::unique_ptr<ByteSource> source;
  TextEncoding encoding;
  std::shared_ptr<const FormatContext> format;
  std::uint64_t length = 0;                      // bytes that may be read
  ArchiveStreamSource* archiveStream = nullptr;  // `source` itself for an archive entry, else null
};

// Nothing when the source is no longer the file searched; `shareBusy` is set when an archive entry
// could not be opened only because its archive is still being read from a network share.
std::optional<ReopenedSource> rereadResultRecord(const SourceRecord& record, const ProbeOptions& options,
                                                 std::shared_ptr<const std::atomic<bool>> cancel,
                                                 bool& shareBusy);

}  // namespace qv
