#pragma once
// Reading one logical record of an open file for a tool answer, as the record pane reads it.

#include <cstdint>
#include <string_view>

#include "documents/current/RecordSnapshot.h"

namespace qv {
class DocumentSession;
}

namespace qv::mcp::detail {

// The most UTF-16 units of record text a tool answer takes from a record (the largest maxTextBytes).
inline constexpr std::size_t kToolRecordTextUnits = 65'536;

// The record that holds `position`, parsed with the document's format; not `ok`, with the reader's
// reason, when it cannot be read.
RecordSnapshot readRecordAt(DocumentSession& session, std::uint64_t position);

// A record read on its own may open with a value whose name ended the record before ("password=" and
// the value on the next line): the end of that record and the start of this one are read together for
// secrets, so that the value is known to the answer.
void noteValueLeftBefore(DocumentSession& session, std::uint64_t recordStart, std::u16string_view text);
// The same, with the record before already read (`before`: its text, which need not be whole).
void noteValueLeftBefore(std::u16string_view before, std::u16string_view text);

// The start of the line holding `position` (looked up no further than the known bytes) when it lies
// inside the record, else the record's first byte.
std::uint64_t lineStartAtCaret(DocumentSession& session, std::uint64_t position,
                               const RecordSnapshot& record);

}  // namespace qv::mcp::detail
