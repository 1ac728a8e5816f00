#pragma once
// The members of one record in a tool answer: its text and parsed fields within the call's limits and
// the answer's room, its Summary, time, severity, byte and line range.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/time/TimeValue.h"
#include "documents/current/RecordSnapshot.h"

namespace qv::mcp {
struct JsonOut;
}

namespace qv {
struct FormatContext;
// The first field with the severity role, cut to 64 UTF-16 units; empty when none has it.
std::u16string recordSeverity(const RecordSnapshot& record);
}  // namespace qv

namespace qv::mcp::detail {

// A tool answer holds at most this much structured content; record text leaves room for what follows.
inline constexpr std::size_t kAnswerContentBytes = 262'144;
inline constexpr std::size_t kRoomAfterText = 4'096;
inline constexpr std::size_t kFieldsAnswerBytes = 253'952;

struct ContextLimits {
  std::uint64_t maxTextBytes = 0;  // 0: no text
  std::uint64_t maxFields = 0;
  std::uint64_t maxFieldBytes = 0;
};

// Remembers the secrets of the record for the answer being built: its whole text, and each field read
// with its name before its value, as a parser may have split a line at the name.
void noteRecordSecrets(const RecordSnapshot& record);
// The secrets of a record's text as its source's format parses it: a value only its field's name marks
// (a CSV column "password") is remembered for the answer, though the text sent holds no name beside it.
void noteFormatFieldSecrets(const FormatContext& format, std::u16string_view text);

// The bytes record text may still take in an answer that already holds `written` bytes.
std::size_t textRoom(std::size_t written);

// "text", "textTruncated", "textLength" and "textCutAtReadLimit" (only when true); only "textIncluded":
// false when the limits ask for no text.
void writeRecordText(JsonOut& out, std::u16string_view text, bool cutAtReadLimit,
                     const ContextLimits& limits);
// "fields", "fieldsReturned" and "fieldsOmitted".
void writeFields(JsonOut& out, std::span<const RecordSnapshot::Field> fields, const ContextLimits& limits);
// "summary", or nothing without one.
void writeRecordSummary(JsonOut& out, const std::optional<SummaryDigest>& summary);
// The time object {"kind", "value"}; the caller has written its key.
void writeTimeTarget(JsonOut& out, const RecordTime& time);

// Which line of the record was asked, under the caller's member name ("lineInRecord",
// "caretLineInRecord").
struct AskedLine {
  std::string_view key;
  std::uint64_t line = 0;
};

// Range, state, time, severity, Summary, fields and text of one record, inside the current object.
void writeRecordBody(JsonOut& out, const RecordSnapshot& record, const ContextLimits& limits,
                     std::optional<AskedLine> askedLine);

}  // namespace qv::mcp::detail
