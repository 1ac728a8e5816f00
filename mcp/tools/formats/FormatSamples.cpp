/*
 * Reads the sample arguments of the format tools, gathers sample lines from an open source, and
 * writes as JSON how a custom definition or a built-in format parses them. The argument readers
 * return either a value or a Refusal with the message for the client. Records read by
 * readSourceRecords become one text in sampleOfRecords, which keeps a source line number beside
 * each sample line for writeSampleSpan to report. writeFormatTest previews the sample as a whole
 * to get the compile result and the record ranges, then previews each record alone and sums the
 * outcomes in TestTotals.
 */
#include "mcp/tools/formats/FormatSamples.h"

#include <algorithm>
#include <map>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/SemanticRole.h"
#include "formats/preview/FormatPreview.h"
#include "formats/profile/ProfileKeys.h"
#include "mcp/formats/DetectionJson.h"
#include "mcp/formats/PreviewRecordsJson.h"
#include "mcp/records/RecordJson.h"
#include "mcp/tools/blocks/ProtectedCut.h"
#include "mcp/tools/formats/FormatTools.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

constexpr std::size_t kFieldMeaningBytes = 256;
constexpr std::size_t kTestDiagnostics = 64;
constexpr std::size_t kRecordIssues = 8;
// The comparison is strict: a record that takes exactly 2,000 microseconds is not marked slow, one
// that takes 2,001 is.
constexpr std::uint64_t kSlowRecordMicroseconds = 2'000;
// Measured in UTF-16 units. The refusal text in textListArgument spells out the number, so change
// both together.
constexpr std::size_t kListTextMax = 256;

constexpr std::u16string_view kSampleShape =
    u"\"sample\" is {\"text\": \"<log lines>\", \"fileName\": \"orders.log\"} - a file name, not a path.";
// The limit is written out here, while sampleArgument tests kPastedSampleMaxUnits; the two have to
// stay in step.
constexpr std::u16string_view kSampleText = u"\"sample\".\"text\" is 1 to 32,768 characters of log lines.";

// Any state not named here reads as "extracted", so a new failure state needs its own case or
// clients will take it for a success.
std::u16string_view fieldStateName(FieldState state) {
  switch (state) {
    case FieldState::Missing:
      return u"missing";
    case FieldState::NotCaptured:
      return u"notCaptured";
    case FieldState::ConditionFalse:
      return u"conditionFalse";
    case FieldState::ConversionFailed:
      return u"conversionFailed";
    default:
      return u"extracted";
  }
}

// Only ever raises the caller's flag. The separate local flag keeps a later text that fits from
// clearing what an earlier cut text reported.
std::u16string cutField(std::u16string_view text, std::uint64_t bytes, bool& shortened) {
  bool here = false;
  std::u16string result = protectedPrefix(text, static_cast<std::size_t>(bytes), here);
  shortened = shortened || here;
  return result;
}

// Refuses anything with a path separator or a colon, so "C:\logs\a.log" fails and "a.log" passes.
// An empty name is accepted.
bool goodFileName(std::u16string_view name) {
  return name.size() <= kSampleFileNameMax && name.find_first_of(u"\\/:") == std::u16string_view::npos;
}

// One flag per field gathers the cuts of raw, parsed, meaning and note, so "truncated" says that
// at least one of them is shortened, not which. Fields beyond maxFields are counted in
// "fieldsOmitted".
void writeFieldValues(JsonOut& out, const std::vector<FieldValue>& values, const FormatTestOptions& options) {
  out.key("fields").beginArray();
  for (std::size_t i = 0; i < values.size() && i < options.maxFields; ++i) {
    const FieldValue& value = values[i];
    bool shortened = false;
    out.beginObject()
        .member("id", value.id)
        .member("raw", cutField(value.raw, options.maxFieldBytes, shortened));
    // The full texts are compared, not the cut ones, so two long values that differ only near the
    // end are both written even if their shortened forms look alike.
    if (!value.shown.empty() && value.shown != value.raw)
      out.member("parsed", cutField(value.shown, options.maxFieldBytes, shortened));
    if (!value.meaning.empty()) out.member("meaning", cutField(value.meaning, kFieldMeaningBytes, shortened));
    out.member("type", fieldTypeName(value.type));
    if (value.role != SemanticRole::None) out.member("role", semanticRoleKey(value.role));
    out.member("state", fieldStateName(value.state));
    if (!value.note.empty()) out.member("note", cutField(value.note, kFieldMeaningBytes, shortened));
    if (!value.common) out.boolMember("recordTypeField", true);
    if (shortened) out.boolMember("truncated", true);
    out.endObject();
  }
  out.endArray();
  if (values.size() > options.maxFields) out.numberMember("fieldsOmitted", values.size() - options.maxFields);
}

// Every evaluated record adds to exactly one of matched, partial and noMatch, so these three sum
// to evaluated. The fallback count overlaps them. The map keeps record type ids sorted, which
// makes the output order stable.
struct TestTotals {
  std::uint64_t evaluated = 0, matched = 0, partial = 0, noMatch = 0, fallback = 0;
  std::map<std::u16string, std::uint64_t> recordTypes;
};

// Writes one record as an object of its own and updates the totals on the way. The preview must
// come from the same definition as the compiled format, because record type indexes in its trace
// are looked up in that format's list.
void writeRecordTest(JsonOut& out, const CompiledFormat& compiled, const FormatPreview& preview,
                     const TestSample& sample, std::uint64_t first, std::uint64_t last,
                     const FormatTestOptions& options, TestTotals& totals) {
  const RecordMatch& parse = preview.parse;
  // Incremented before use, so the same number serves as the record's 1-based index and, in
  // writeFormatTest, as the count checked against maxRecords.
  ++totals.evaluated;
  out.beginObject().numberMember("index", totals.evaluated);
  writeSampleSpan(out, sample, first, last);
  out.member("outcome", matchOutcomeKey(parse.status));
  if (parse.status == MatchOutcome::Parsed)
    ++totals.matched;
  else if (parse.status == MatchOutcome::Partial)
    ++totals.partial;
  else
    ++totals.noMatch;
  // Each trace adds 1 if its type matched. Two or more matching types make the record ambiguous,
  // even though at most one is reported as its record type.
  std::size_t matchedTypes = 0;
  for (const RecordTypeTrace& tried : parse.trace) matchedTypes += tried.matched;
  const bool ambiguous = matchedTypes > 1;
  if (parse.recordType && *parse.recordType < compiled.definition.recordTypes.size()) {
    const RecordTypeDefinition& type = compiled.definition.recordTypes[*parse.recordType];
    out.member("recordType", type.id);
    ++totals.recordTypes[type.id];
    if (type.fallback) {
      out.boolMember("fallback", true);
      ++totals.fallback;
    }
  }
  if (ambiguous) out.boolMember("ambiguous", true);
  // An ambiguous record lists its candidates even when no explanation was asked for, since
  // "ambiguous" alone would not say which types compete.
  if (options.explain || ambiguous) {
    out.key("candidates").beginArray();
    for (const RecordTypeTrace& tried : parse.trace) {
      const std::u16string id = tried.recordType < compiled.definition.recordTypes.size()
                                    ? compiled.definition.recordTypes[tried.recordType].id
                                    : std::u16string();
      out.beginObject()
          .member("recordType", id)
          .boolMember("matched", tried.matched)
          .member("reason", tried.text);
      out.endObject();
    }
    out.endArray();
  }
  writeFieldValues(out, parse.values, options);
  if (preview.summaryShown) writeSummary(out, preview.summary);
  if (!parse.diagnostics.empty()) {
    out.key("issues").beginObject();
    writeDiagnostics(out, parse.diagnostics, kRecordIssues);
    out.endObject();
  }
  if (parse.elapsedMicroseconds > kSlowRecordMicroseconds) out.boolMember("slow", true);
  out.endObject();
}

}  // namespace

// Giving neither argument is the same as "from": "start": both leave the default position
// untouched. A line must be at least 1, which also makes the cast to unsigned lossless.
Checked<SamplePosition> readSamplePosition(const Arguments& arguments) {
  const JsonNode* from = arguments.find("from");
  const JsonNode* line = arguments.find("line");
  if (from && line) {
    return Refusal{u"Give \"from\" or \"line\", not both."};
  }
  SamplePosition position;
  if (line) {
    const std::optional<std::int64_t> number = parseDigits(line);
    if (!number || *number < 1) {
      return Refusal{u"\"line\" is a 1-based line number."};
    }
    position.mode = RecordRunMode::fromLine;
    position.line = static_cast<std::uint64_t>(*number);
  } else if (from) {
    if (from->kind != JsonKind::String || (from->text != u"start" && from->text != u"end")) {
      return Refusal{u"\"from\" is \"start\" or \"end\"."};
    }
    if (from->text == u"end") position.mode = RecordRunMode::fromEnd;
  }
  return position;
}

// Two messages tell the mistakes apart: an unknown key, a value that is not a string or a bad file
// name gets the shape message, while text that is absent, empty or too long gets the text message.
// The file name is optional.
Checked<PastedSample> sampleArgument(const JsonNode& value) {
  if (value.kind != JsonKind::Object) {
    return Refusal{std::u16string(kSampleText)};
  }
  PastedSample sample;
  bool hasText = false;
  for (const JsonNode& member : value.children) {
    const bool isText = member.key == u"text", isName = member.key == u"fileName";
    if ((!isText && !isName) || member.kind != JsonKind::String || (isName && !goodFileName(member.text))) {
      return Refusal{std::u16string(kSampleShape)};
    }
    (isText ? sample.text : sample.fileName) = member.text;
    hasText = hasText || isText;
  }
  if (!hasText || sample.text.empty() || sample.text.size() > kPastedSampleMaxUnits) {
    return Refusal{std::u16string(kSampleText)};
  }
  return sample;
}

// A missing argument gives an empty list, just as [] does, so callers cannot tell them apart. One
// bad item refuses the whole list.
Checked<std::vector<std::u16string>> textListArgument(const Arguments& arguments, std::string_view name,
                                                      std::size_t largest) {
  std::vector<std::u16string> texts;
  const JsonNode* node = arguments.find(name);
  if (!node) return texts;
  const std::u16string wide = asciiToUtf16(name);
  if (node->kind != JsonKind::Array || node->children.size() > largest) {
    return Refusal{format(u"\"{}\": a list of at most {} texts", wide, largest)};
  }
  for (const JsonNode& item : node->children) {
    if (item.kind != JsonKind::String || item.text.empty() || item.text.size() > kListTextMax) {
      return Refusal{format(u"\"{}\": a list of texts (1 to 256 characters)", wide)};
    }
    texts.push_back(item.text);
  }
  return texts;
}

// Short text comes back whole. Otherwise the cut may fall inside a line, so everything through the
// first line break is dropped. A tail without any break is kept as cut, because dropping it would
// leave nothing.
std::u16string textTail(std::u16string_view text) {
  if (text.size() <= kTextTailUnits) return std::u16string(text);
  std::u16string_view tail = text.substr(text.size() - kTextTailUnits);
  const std::size_t feed = tail.find_first_of(u"\r\n");
  if (feed != std::u16string_view::npos) tail.remove_prefix(feed + 1);
  return std::u16string(tail);
}

ToolRecordRun readSourceRecords(DocumentSession& session, const SamplePosition& position, std::uint64_t count,
                                std::uint64_t recordBytes, std::uint64_t totalBytes) {
  // The format is dereferenced below, so this check has to come first. The caller gets a run with
  // a message and no records.
  if (!session.format()) {
    ToolRecordRun run;
    run.message = u"The source could not be read now.";
    return run;
  }
  std::vector<std::uint8_t> scratch;
  DocumentSession* document = &session;
  // The scratch buffer is local and the two callbacks point at the session, so the DocumentRecords
  // value is meant for this call only and must not be stored.
  return readLinesForTool(
      DocumentRecords{session.scanner(), *session.format(), scratch,
                      [document](std::uint64_t line) { return document->offsetOfLine(line); },
                      [document](std::uint64_t offset) { return document->lineNumberAt(offset); }},
      position.mode, position.line, count, recordBytes, totalBytes);
}

TestSample sampleOfRecords(const ToolRecordRun& run, std::u16string fileName) {
  TestSample sample;
  sample.fileName = std::move(fileName);
  for (const ToolRecord& record : run.records) {
    if (!sample.text.empty()) sample.text += u'\n';
    sample.text += record.text;
    const std::size_t lines = splitAtLineFeeds(record.text).size();
    for (std::size_t i = 0; i < lines; ++i) {
      sample.sourceLines.push_back(
          record.lineNumberKnown ? std::optional<std::uint64_t>(record.lineNumber + i) : std::nullopt);
    }
  }
  return sample;
}

// Both bounds are 0-based and inclusive: first 4 and last 6 give "sampleLine" 5 and "lineCount" 3.
// The source line is given for the first line only, and left out if it is unknown or the sample
// has no source lines.
void writeSampleSpan(JsonOut& out, const TestSample& sample, std::uint64_t first, std::uint64_t last) {
  out.numberMember("sampleLine", first + 1).numberMember("lineCount", last - first + 1);
  if (first < sample.sourceLines.size() && sample.sourceLines[first])
    out.numberMember("sourceLine", *sample.sourceLines[first]);
}

void writeFormatTest(JsonOut& out, const FormatDefinition& definition, const TestSample& sample,
                     const FormatTestOptions& options) {
  const std::shared_ptr<const FormatPreview> whole =
      buildFormatPreview(definition, FormatSample{u"sample", sample.text, sample.fileName, {}, 0}, 0);
  const bool usable = whole->compiled && whole->compiled->isUsable();
  out.textMember("regexDialect", "ecmascript").key("definition").beginObject().boolMember("usable", usable);
  // Diagnostics come from the compiled format if there is one, otherwise from the preview, which
  // then holds the reason nothing was compiled.
  writeDiagnostics(out, whole->compiled ? whole->compiled->diagnostics : whole->diagnostics,
                   kTestDiagnostics);
  out.endObject();
  // The answer ends after "definition" here: no records or totals follow, and the compiled format
  // may be null, so nothing below may run.
  if (!usable) return;
  const CompiledFormat& compiled = *whole->compiled;
  if (whole->hasDetectionRules) {
    out.key("detection").beginObject();
    writeClaimMembers(out, whole->detection);
    out.endObject();
  }
  const std::vector<std::u16string_view> lines = splitLines(sample.text);
  // The check for lines matters because the first one is read later as the header.
  const bool header = definition.framing.kind == FramingKind::Delimited &&
                      definition.framing.header == HeaderMode::FirstLine && !lines.empty();
  if (header) {
    out.key("headerLine").beginObject();
    writeSampleSpan(out, sample, 0, 0);
    out.endObject();
  }
  TestTotals totals;
  std::uint64_t framed = 0;
  out.key("records").beginArray();
  for (const auto& [first, last] : whole->recordRanges) {
    if (header && first == 0 && last == 0) continue;
    ++framed;
    // Skips instead of leaving the loop, so framedRecords still counts every range. With 50 ranges
    // and maxRecords 20, the answer has framedRecords 50 and evaluated 20. The size check stops
    // further records the same way.
    if (totals.evaluated >= options.maxRecords || out.text.size() > kPreviewAnswerBytes) continue;
    std::u16string text = joinLineRange(lines, first, last);
    // Each record is previewed alone, and this format takes the first line as its header. Without
    // the header in front, the record's own first line would be used up as one.
    if (header) text = std::u16string(lines[0]) + u'\n' + text;
    // Read whole for secrets first: a definition may capture a secret into a field without its name.
    noteSourceText(text);
    // The text is moved into the sample, so anything that needs to read it has to run before this
    // call.
    const std::shared_ptr<const FormatPreview> one =
        buildFormatPreview(definition, FormatSample{u"record", std::move(text), sample.fileName, {}, 0}, 0);
    writeRecordTest(out, compiled, *one, sample, first, last, options, totals);
  }
  out.endArray();
  out.key("totals")
      .beginObject()
      .numberMember("framedRecords", framed)
      .numberMember("evaluated", totals.evaluated)
      .numberMember("matched", totals.matched)
      .numberMember("partial", totals.partial)
      .numberMember("noMatch", totals.noMatch)
      .numberMember("fallback", totals.fallback);
  // "recordTypes" sits inside "totals", which is why two objects are closed at the end.
  out.key("recordTypes").beginObject();
  for (const auto& [id, count] : totals.recordTypes) out.numberMember(toUtf8(id), count);
  out.endObject().endObject();
}

// The delimiter, header and pattern come from the user's workspace settings, so the same sample
// can read differently from one workspace to another. Without a workspace the PreviewFormat
// defaults stay in force.
void writeBuiltinFormatTest(JsonOut& out, FormatKind kind, Workspace* workspace, const TestSample& sample,
                            const FormatTestOptions& options) {
  PreviewFormat format;
  format.kind = kind;
  if (workspace) {
    const auto& settings = workspace->settings().format;
    format.options.delimiter = settings.customDelimiter;
    format.options.header = settings.customHeader;
    format.options.pattern = settings.customPattern;
  }
  writePreviewRecords(
      out, format, PreviewSample{sample.text, sample.sourceLines},
      PreviewRecordLimits{options.maxRecords, ContextLimits{0, options.maxFields, options.maxFieldBytes}});
}

}  // namespace qv::mcp::detail
