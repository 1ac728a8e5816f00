#pragma once
// The source record a launch appends to a session's storage for an open document or event-log tab it
// searches.

#include <cstdint>
#include <string>

#include "search/scan/SourceRecord.h"

namespace qv {

class DocumentSession;
struct SearchEventTab;

// Its id, name, path, identity, content generation, format, mask and size; for a document opened from
// an archive entry also the archive's path, the entry, the archive kind and the container's identity.
SourceRecord documentSourceRecord(const DocumentSession& document, std::u16string formatId,
                                  std::uint32_t mask);

// An open event-log tab's: its id, name, address, the generation searched and the mask.
SourceRecord eventTabSourceRecord(const SearchEventTab& tab, std::uint32_t mask);

}  // namespace qv
