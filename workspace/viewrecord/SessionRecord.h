#pragma once
// Reading one logical record of an open file, as the record pane reads it.

#include <cstddef>
#include <cstdint>

#include "documents/current/RecordSnapshot.h"

namespace qv {

class DocumentSession;

// The record that holds `position`, parsed with the document's format, its text kept up to
// `maxTextUnits` UTF-16 units; not `ok`, with the reader's reason, when it cannot be read.
RecordSnapshot readSessionRecord(DocumentSession& session, std::uint64_t position, std::size_t maxTextUnits);

}  // namespace qv
