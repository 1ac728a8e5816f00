#pragma once
// A result of a file that is not open keeps only the excerpt the search stored: a value standing alone
// on its line ("password=" ended the line before) shows no name. The record before is read again from
// the file the search read, so that the value is known to the answer before its preview is masked.

#include <cstdint>
#include <memory>

#include "formats/probe/SourceProbe.h"
#include "search/scan/FileAccessFilter.h"
#include "search/scan/ResultEntry.h"
#include "search/scan/SourceRecord.h"

namespace qv::mcp::detail {

// What rereading may cost one answer: decoded bytes of compressed logs, so a page of deep hits stays quick.
struct ValueBeforeBudget {
  std::uint64_t decodeBytesLeft = 67'108'864;
};

// True when the end of the record before the hit is noted for secrets with the hit's text, or there is
// none; false when it cannot be read (refused by the rules, gone, changed, too deep to decode within the
// budget): the hit's preview is then not shown.
bool noteSearchedValueLeftBefore(const std::shared_ptr<const FileAccessFilter>& filter,
                                 const qv::SourceRecord& source, const ProbeOptions& probe,
                                 const ResultEntry& hit, ValueBeforeBudget& budget);

}  // namespace qv::mcp::detail
