#pragma once
// One journal line of an investigation: the header, an event or the end, written as UTF-8 JSON text
// without its line feed, and read back.

#include <cstdint>
#include <string>
#include <string_view>

#include "ai/reports/InvestigationReportOptions.h"
#include "ai/trace/TraceRecords.h"
#include "core/base/Checked.h"

namespace qv {

struct JsonWriter;

inline constexpr std::size_t kMaxEventLineBytes = 16384;

std::string writeInvestigationHeader(const InvestigationInfo& info);
// Falls back to a copy without excerpts and arguments, with 3 paths at most and a warning, when the line
// would pass kMaxEventLineBytes.
std::string investigationEventLine(const TraceEvent& event);
std::string investigationEndLine(const InvestigationInfo& info);

// The event's members into an object the caller opened. Without options, every member (the journal);
// with a report's options, the members those options show.
void writeInvestigationEvent(JsonWriter& writer, const TraceEvent& event,
                             const InvestigationReportOptions* options = nullptr);
void writeTraceOrigin(JsonWriter& writer, const TraceOrigin& origin);

struct InvestigationLine {
  enum class Kind : std::uint8_t { header = 0, event = 1, end = 2 };
  Kind kind = Kind::header;
  InvestigationInfo info;  // header and end
  TraceEvent event;        // event
};

// The line, or the text of why it cannot be read.
Checked<InvestigationLine> parseInvestigationLine(std::string_view utf8);

// "MCP over HTTP (session s-1, client "x" as it introduced itself)", "MCP over stdio (client process 42)".
std::u16string transportText(const TraceOrigin& origin);
std::u16string investigationJournalName(std::u16string_view id);
// "inv-" and exactly 16 characters of 0-9 and a-f.
bool isInvestigationId(std::u16string_view id);
// "{}" of 16 lower-case hex digits, unique and increasing within the process, ordered by `ticks`.
std::u16string nextTimeOrderedId(std::int64_t ticks);

// `...\` and the text after the last "\" or "/"; a path without either comes back unchanged.
std::u16string shortPathText(std::u16string_view path);

}  // namespace qv
