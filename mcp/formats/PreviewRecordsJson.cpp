/*
 * Turns a sample and a format to try into the JSON of a preview. writePreviewRecords builds one
 * FormatContext from the sample's opening lines, splits the whole sample into lines, groups those
 * into index ranges and parses the ranges in order. That one context decides the framing, is shown
 * the lines as possible headers and parses the records, so the order of these steps matters. The
 * lines are views into the sample's text, which has to stay alive until the report is written.
 */
#include "mcp/formats/PreviewRecordsJson.h"

#include <algorithm>
#include <utility>

#include "documents/current/RecordPresenters.h"
#include "documents/current/RecordSnapshot.h"
#include "documents/presentation/BuiltinRecordPresenters.h"
#include "formats/record/MultiLineRecord.h"
#include "formats/record/ParsedRecord.h"
#include "formats/record/RecordSummary.h"
#include "mcp/tools/blocks/ProtectedCut.h"

namespace qv {

namespace {

using LineRange = std::pair<std::size_t, std::size_t>;

FormatContext learnContext(const PreviewFormat& format, std::u16string_view text) {
  const std::u16string_view learning = samplePrefix(text);
  FormatContext context = makeFormatContext(format.kind, learning, format.options);
  // The profile is attached to a context already made from kind and options, and learns from the
  // same prefix.
  if (format.custom) context.attachCustomFormat(format.custom, learning);
  return context;
}

// Returns inclusive, 0-based pairs of first and last line that cover the lines without gaps or
// overlaps; no lines give no records.
std::vector<LineRange> groupRecords(const FormatContext& context,
                                    const std::vector<std::u16string_view>& lines) {
  const FramingLimits limits = recordFramingLimits(context);
  std::vector<LineRange> records;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!records.empty() && limits.multiLine) {
      LineRange& current = records.back();
      if (current.second - current.first + 1 < limits.maxLines &&
          context.continuesRecord(lines[i], lines[i - 1])) {
        current.second = i;
        continue;
      }
    }
    records.emplace_back(i, i);
  }
  return records;
}

}  // namespace

std::u16string_view samplePrefix(std::u16string_view text) {
  std::size_t end = 0;
  for (std::size_t line = 0; line < kLearningSampleLines && end < text.size(); ++line) {
    const std::size_t feed = text.find(u'\n', end);
    // One past the line feed keeps it in the prefix; a last line without one runs to the end of
    // the text.
    end = feed == std::u16string_view::npos ? text.size() : feed + 1;
  }
  return text.substr(0, std::min(end, kLearningSampleUnits));
}

std::vector<std::u16string_view> splitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  if (text.empty()) return lines;
  std::size_t pos = 0;
  // "a\r\n\nb\n" gives "a", "" and "b": the empty line in the middle stays, and the pass that
  // starts at the end of the text adds nothing.
  while (pos <= text.size()) {
    const std::size_t feed = text.find(u'\n', pos);
    if (feed == std::u16string_view::npos && pos == text.size()) break;  // nothing after the final line feed
    std::u16string_view line =
        text.substr(pos, (feed == std::u16string_view::npos ? text.size() : feed) - pos);
    if (line.ends_with(u'\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (feed == std::u16string_view::npos) break;
    pos = feed + 1;
  }
  return lines;
}

std::u16string joinLineRange(const std::vector<std::u16string_view>& lines, std::size_t first,
                             std::size_t last) {
  std::u16string text;
  // A `last` beyond the lines is clipped, not an error.
  for (std::size_t i = first; i <= last && i < lines.size(); ++i) {
    if (i > first) text += u'\n';
    text += lines[i];
  }
  return text;
}

void writePreviewRecords(mcp::JsonOut& out, const PreviewFormat& format, const PreviewSample& sample,
                         const PreviewRecordLimits& limits) {
  FormatContext context = learnContext(format, sample.text);
  const std::vector<std::u16string_view> lines = splitLines(sample.text);
  const std::vector<LineRange> records = groupRecords(context, lines);

  out.textMember("framing", recordFramingLimits(context).multiLine ? "multiline" : "line");
  out.key("records").beginArray();
  std::uint64_t evaluated = 0;
  std::uint64_t valid = 0;
  ParsedRecord record;
  for (const auto& [first, last] : records) {
    // Tested before a record is begun, so the answer can pass the byte limit by the record written
    // last, and the JSON stays whole.
    if (evaluated >= limits.maxRecords || out.text.size() > kPreviewAnswerBytes) break;
    for (std::size_t i = first; i <= last; ++i) context.readHeaderLine(lines[i]);
    const std::u16string text = joinLineRange(lines, first, last);
    const bool parsed = context.parseLine(text, record);
    // Without a usable pattern no line is tried: the record says why, not that it did not match.
    if (!parsed && !context.patternMessage.empty()) record.message = context.patternMessage;
    // Read whole for secrets before any field of it is cut: a field may hold a secret without its name.
    mcp::noteSourceText(text);
    ++evaluated;
    valid += parsed;
    out.beginObject()
        .numberMember("index", evaluated)
        .numberMember("sampleLine", first + 1)
        .numberMember("lineCount", last - first + 1);
    // The source's number is looked up by the record's first line and left out where unknown.
    if (first < sample.sourceLines.size() && sample.sourceLines[first])
      out.numberMember("sourceLine", *sample.sourceLines[first]);
    out.textMember("outcome", parsed ? "match" : "partial");
    if (!record.message.empty()) out.member("diagnostic", record.message);
    mcp::detail::writeFields(out, snapshotFields(record), limits.fields);
    RecordSummary summary;
    // Summarised by the presenter of the format, as the Record pane does: a profile's "summary" member,
    // a FIX message's type, a syslog line's priority.
    if (summarizeRecord(context, record, summary, builtinRecordPresenters()))
      mcp::detail::writeRecordSummary(out, summaryDigest(summary));
    out.endObject();
  }
  out.endArray();
  // framedRecords counts the whole sample, so it exceeds evaluated when a limit ended the loop
  // early.
  out.key("totals")
      .beginObject()
      .numberMember("framedRecords", records.size())
      .numberMember("evaluated", evaluated)
      .numberMember("valid", valid)
      .endObject();
}

}  // namespace qv
