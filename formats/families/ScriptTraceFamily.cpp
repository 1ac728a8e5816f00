/*
 * Turns a script-trace block into fields: an optional time line, the rest as the message, then
 * details drawn from the class of each line. One pass over the lines counts entries and sets
 * flags, and the flags choose the closing `kind` field. Details come from the first line of their
 * class; later ones only add to the count.
 */
#include "formats/families/ScriptTraceFamily.h"

#include "core/base/Narrow.h"

#include <algorithm>

namespace qv {

namespace {

constexpr std::size_t kTimeOfDayUnits = 8;

bool isOtherTraceLine(ScriptTraceLineClass lineClass) {
  return lineClass == ScriptTraceLineClass::Plain || lineClass == ScriptTraceLineClass::Other ||
         lineClass == ScriptTraceLineClass::TimeMarker;
}

}  // namespace

bool parseScriptTraceRecord(std::u16string_view text, RecordLines lines, ParsedRecord& record) {
  std::size_t next = 0;
  if (isTimeOfDay(lineText(text, lines.front()))) {
    TextSpan time = trimmedLine(text, lines.front());
    // Takes at most eight units, so whatever follows the time on that line stays out of the field.
    addSpanField(record, text, u"time", {time.begin, std::min(time.end, u32(time.begin + kTimeOfDayUnits))},
                 SemanticRole::Timestamp);
    next = 1;
  }
  if (next < lines.size())
    addSpanField(record, text, u"message", {lines[next].begin, u32(text.size())}, SemanticRole::Message);

  std::uint64_t entries = 0;
  bool loads = false, others = false, failed = false, haveLoad = false, haveFetched = false;
  for (std::size_t i = next; i < lines.size(); ++i) {
    std::u16string_view content = lineText(text, lines[i]);
    ScriptTraceLine traced = classifyScriptTraceLine(content);
    if (traced.lineClass == ScriptTraceLineClass::Empty) continue;
    ++entries;
    const std::uint32_t base = lines[i].begin;
    // The classifier sees only the line, so its span is moved by the line's begin to become a
    // range of `text`.
    TextSpan span{base + traced.span.begin, base + traced.span.end};
    TextSpan whole = trimmedLine(text, lines[i]);
    switch (traced.lineClass) {
      case ScriptTraceLineClass::Load:
        loads = true;
        if (!haveLoad) {
          haveLoad = true;
          // The classified span sits in the middle of a load line: what precedes it is the table,
          // what follows it is the source.
          addSpanField(record, text, u"targetTable", trimmedLine(text, {whole.begin, span.begin}));
          addSpanField(record, text, u"source", trimmedLine(text, {span.end, whole.end}));
        }
        break;
      case ScriptTraceLineClass::LinesFetched:
        if (!haveFetched) {
          haveFetched = true;
          addSpanField(record, text, u"linesFetched", span);
        }
        break;
      case ScriptTraceLineClass::StatementError:
        if (!failed) {
          failed = true;
          record.addOwnedField(u"level", u"ERROR", SemanticRole::Severity);
          addSpanField(record, text, u"error", whole, SemanticRole::Exception);
          addSpanField(record, text, u"statement", span);
        }
        break;
      default:
        others = others || isOtherTraceLine(traced.lineClass);
        break;
    }
  }
  addCountField(record, u"entries", entries);
  // Needs the finished flags, so it comes after the loop. Loads together with plain lines give
  // "mixed", plain lines alone "trace".
  std::u16string_view kind = failed             ? u"script error"
                             : entries == 0     ? u"time only"
                             : loads && !others ? u"load"
                             : others && !loads ? u"trace"
                                                : u"mixed";
  record.addOwnedField(u"kind", kind);
  return true;
}

}  // namespace qv
