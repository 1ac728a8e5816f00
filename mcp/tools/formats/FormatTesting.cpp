// varnek_get_source_sample, varnek_detect_format, varnek_validate_format and varnek_preview_format: a
// client works out a log's format from raw records, the detector's reasons and a draft tried on records.
// All read only and answer at once on the window thread.

#include <algorithm>
#include <map>

#include "core/text/utf/Utf.h"
#include "documents/records/RecordRuns.h"
#include "documents/session/DocumentSession.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/custom/FormatDefinitionFile.h"
#include "formats/detection/ContentDetection.h"
#include "formats/preview/FormatPreview.h"
#include "formats/profile/DefinitionFields.h"
#include "formats/profile/FormatContext.h"
#include "formats/profile/ProfileKeys.h"
#include "formats/profile/ProfileReader.h"
#include "formats/record/MultiLineRecord.h"
#include "formats/resolution/ChooseFormat.h"
#include "formats/resolution/FileClaim.h"
#include "mcp/formats/DetectionJson.h"
#include "mcp/formats/PreviewRecordsJson.h"
#include "mcp/records/RecordJson.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/ProtectedCut.h"
#include "mcp/tools/blocks/RecordReading.h"
#include "mcp/tools/blocks/RecordWriters.h"
#include "mcp/tools/formats/FormatSamples.h"
#include "mcp/tools/formats/FormatTools.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// Each handler checks its arguments, gets its text from an open source or a pasted sample, fills
// one JsonOut object and hands that text to setToolResult. An error found halfway returns its own
// outcome, and the partly written object is dropped. Text of an open log comes through
// readSourceRecords, which applies the record and byte budgets below. The writer helpers add
// members to an object the handler has already opened, so the order of calls is the order of
// members in the answer. The registrations at the end tie each handler to its name and its
// argument schema.
constexpr std::size_t kSampleAnswerBytes = 253'952;
// The per-record limit equals the limit for all records, so one record of 16,384 bytes can use up
// what detection reads of a source and leave no room for the other 63.
constexpr std::size_t kDetectionRecords = 64;
constexpr std::size_t kDetectionRecordBytes = 16'384;
constexpr std::size_t kDetectionBytes = 16'384;
// Two records of full length fill the total of 32,768 bytes, so long records end a preview's
// reading well before the record count does.
constexpr std::size_t kPreviewRecordBytes = 16'384;
constexpr std::size_t kPreviewBytes = 32'768;
// previewFormat asks for four times maxRecords. With the largest value, 50, that is exactly 200,
// so this cap starts to bite only if the argument's range is raised.
constexpr std::size_t kPreviewSourceRecords = 200;
// The larger limit serves validation and an unreadable draft in a preview, where the diagnostics
// are the answer. Beside a detection result the smaller one below applies.
constexpr std::size_t kAllDiagnostics = 64;
constexpr std::size_t kDetectionDiagnostics = 16;

constexpr std::u16string_view kOneSource =
    u"Give \"sourceId\" (an open log) or \"sample\" ({\"text\", \"fileName\"}) - one of them.";

// Takes the message by value and moves it on, so a message held as a string view has to be copied
// into a std::u16string at the call.
ToolOutcome badTestArgument(std::u16string message) {
  return makeToolError(ToolErrorCategory::InvalidArguments, std::move(message));
}

// Accepts null, so a handler can pass the result of find() directly and treat an absent argument
// like one of the wrong kind.
bool isJsonObject(const JsonNode* node) {
  return node && node->kind == JsonKind::Object;
}

// The head of a text as the detector reads it, and the custom profiles that take part.
struct DetectionInput {
  std::u16string fileName;
  // A pasted sample is kept as given; records of an open log are joined, each followed by a line
  // feed. Readers take views into this string, so it must not change while a head made from it is
  // in use.
  std::u16string text;
};

// Without a window or a store the list is empty, and detection then runs with no custom profiles
// instead of failing.
CompiledFormatList profilesOf(Workspace* workspace) {
  const CustomFormatStore* store = customFormatsOf(workspace);
  return store ? store->profiles() : CompiledFormatList{};
}

// Last part of both detection paths: adds the custom profiles' results and, when the client sent a
// definition, a "draft" object. Needs the answer's object open and leaves it open for the caller
// to close.
void writeProfilesAndDraft(JsonOut& out, const Arguments& arguments, Workspace* workspace,
                           const DetectionInput& input) {
  const std::u16string_view head = samplePrefix(input.text);
  const CompiledFormatList profiles = profilesOf(workspace);
  writeDetectionProfilesJson(out, profiles, input.fileName, head);
  const JsonNode* definition = arguments.find("definition");
  if (!definition) return;
  // A definition that is no JSON object becomes an empty parse result, not an argument error, so
  // the client still gets the detection and sees the draft as not usable.
  const ParsedFormatText parsed =
      isJsonObject(definition) ? parseFormatDefinition(jsonText(*definition)) : ParsedFormatText{};
  // Both tests are needed: a compiled result can come with error diagnostics, and the claim below
  // dereferences parsed.compiled.
  const bool usable = parsed.compiled && !hasErrorDiagnostic(parsed.diagnostics);
  out.key("draft").beginObject().boolMember("usable", usable);
  // A usable draft shows how it claims this file name and head; one that is not usable shows its
  // diagnostics in place of the claim.
  if (usable)
    writeClaimMembers(out, matchFileClaim(*parsed.compiled, input.fileName, head));
  else
    writeDiagnostics(out, parsed.diagnostics, kDetectionDiagnostics);
  out.endObject();
}

}  // namespace

// Reads records through the source's session and writes them one by one. Two limits apply: the
// reader's budget on raw text, and kSampleAnswerBytes on the finished JSON, which also carries
// escapes and member names.
ToolOutcome getSourceSample(std::string_view text, const InvestigationEnvironment& environment,
                            Workspace* workspace) {
  // These names must match the properties in getSourceSampleTool's schema; an argument added to
  // one has to be added to the other.
  const auto arguments =
      checkArguments(text, {"sourceId", "from", "line", "records", "maxRecordBytes", "maxBytes"});
  if (!arguments) return badTestArgument(arguments.problem());
  // Default and range are stated a second time in the tool's schema, so a change here needs the
  // same change there.
  const auto records = arguments->integer("records", 20, 1, 200);
  if (!records) return badTestArgument(records.problem());
  const auto maxRecordBytes = arguments->integer("maxRecordBytes", 4'096, 64, 16'384);
  if (!maxRecordBytes) return badTestArgument(maxRecordBytes.problem());
  const auto maxBytes = arguments->integer("maxBytes", 16'384, 1'024, 65'536);
  if (!maxBytes) return badTestArgument(maxBytes.problem());
  const auto position = readSamplePosition(*arguments);
  if (!position) return badTestArgument(position.problem());
  std::uint32_t documentId = 0;
  ToolOutcome refusal;
  // Fills documentId when it finds the log and refusal when it returns null. The code below
  // dereferences workspace without a test of its own, so it relies on a session being returned
  // only when there is a window.
  DocumentSession* session = formatsUnavailable(*arguments, environment, workspace, documentId, refusal);
  if (!session) return refusal;

  // Whichever limit is met first ends the run. With records 200, maxRecordBytes 4,096 and maxBytes
  // 16,384, four records of full length already use up the bytes.
  const ToolRecordRun run =
      readSourceRecords(*session, *position, static_cast<std::uint64_t>(*records),
                        static_cast<std::uint64_t>(*maxRecordBytes), static_cast<std::uint64_t>(*maxBytes));
  // Only an empty run with a message is an error. An empty run without one goes on and answers
  // with an empty "records" array, as for a log with no content.
  if (run.records.empty() && !run.message.empty())
    return makeToolError(ToolErrorCategory::Unavailable, run.message);

  JsonOut out;
  out.beginObject();
  writeSourceFormat(out, environment, *workspace, *session, documentId);
  // The session may have no format yet; the framing is then given as "line".
  const bool multiLine = session->format() && recordFramingLimits(*session->format()).multiLine;
  out.textMember("framing", multiLine ? "multiline" : "line");
  out.key("records").beginArray();
  std::uint64_t written = 0;
  // Starts from the reader's own budget, so "truncated" is true whether the reader or the loop
  // below stopped early.
  bool cut = run.budgetReached;
  for (const ToolRecord& record : run.records) {
    // Tested before a record is written, on the size so far. At 253,000 bytes one more record
    // still goes in whole, so the answer can pass the limit by one record and the closing members.
    if (out.text.size() > kSampleAnswerBytes) {
      cut = true;
      break;
    }
    // The source's own format says which values its field names mark, though the text shows no name;
    // the record before may end in the name of a value this one opens with.
    if (session->format()) noteFormatFieldSecrets(*session->format(), record.text);
    // Must run before protectedPrefix makes the text to be written. It gets the record's start
    // offset as well as its text, because it concerns what stands in front of the record in the
    // log.
    noteValueLeftBefore(*session, record.start, record.text);
    bool shortened = false;
    // A record counts as cut when its text was shortened or when it is only one part of a split
    // record; both mean the text may stop in the middle of a value.
    const bool cutByReader = record.textTruncated || record.status == RecordSpanStatus::split;
    // Reports its own cut through shortened and is told of the reader's through cutByReader, since
    // a value that runs into either end is not seen in full.
    const std::u16string recordText =
        protectedPrefix(record.text, static_cast<std::size_t>(*maxRecordBytes), shortened, cutByReader);
    out.beginObject();
    // An unknown line number is left out, not written as 0; "byteOffset" still places the record.
    if (record.lineNumberKnown) out.numberMember("line", record.lineNumber);
    out.numberMember("lineCount", record.lineCount)
        .numberMember("byteOffset", record.start)
        .member("text", recordText);
    // Cut here or by the reader; a last record that may still grow is whole as far as it goes.
    if (shortened || cutByReader) out.boolMember("truncated", true);
    out.endObject();
    // Counted here and not taken from run.records.size(), because the size test can end the loop
    // before the last record read.
    ++written;
  }
  // "reachedStart" and "reachedEnd" describe what the reader covered, not what was written, so
  // "reachedEnd" and "truncated" can both be true when the answer's size ended the loop.
  out.endArray()
      .numberMember("returnedCount", written)
      .boolMember("reachedStart", run.atBeginning)
      .boolMember("reachedEnd", run.atEnd)
      .boolMember("truncated", cut)
      .endObject();
  return setToolResult(std::move(out.text));
}

// A pasted sample goes through format choice and detection here; for an open log the result its
// session already holds is reported. Both paths fill input, which the profile and draft part then
// reads.
ToolOutcome detectFormat(std::string_view text, const InvestigationEnvironment& environment,
                         Workspace* workspace) {
  const auto arguments = checkArguments(text, {"sourceId", "sample", "definition"});
  if (!arguments) return badTestArgument(arguments.problem());
  const JsonNode* sample = arguments->find("sample");
  // Equal flags mean both or neither was given: true and true, or false and false, is refused, so
  // exactly one source of text remains.
  if ((sample != nullptr) == (arguments->find("sourceId") != nullptr))
    return badTestArgument(std::u16string(kOneSource));

  JsonOut out;
  out.beginObject();
  DetectionInput input;
  if (sample) {
    const auto pasted = sampleArgument(*sample);
    if (!pasted) return badTestArgument(pasted.problem());
    input = {pasted->fileName, pasted->text};
    // Taken from input.text and not from the pasted value, which ends with this block. The view
    // stays valid as long as input is not assigned again.
    const std::u16string_view head = samplePrefix(input.text);
    const std::u16string tail = textTail(input.text);
    // Handed on by pointer to the choice and again to formatReferenceName, which needs it to name
    // a custom format, so it has to live until "wouldUse" is written.
    const CustomProfileList profiles(profilesOf(workspace));
    const DetectedFormat chosen =
        chooseFormatForFile(input.fileName, head, tail, std::nullopt, &profiles, nullptr, std::nullopt);
    const ContentDetection& detection = chosen.detection;
    const bool byProfile = chosen.format.kind == kFormatCustom;
    // A custom format is given as "profile" whatever the content detection found. Otherwise
    // "detected" needs a detected kind other than plain text; a detection of kFormatText gives
    // "fallback".
    const bool detected = !byProfile && detection.kind != kFormatText;
    out.key("wouldUse")
        .beginObject()
        .member("formatId", formatIdText(chosen.format))
        .member("name", formatReferenceName(chosen.format, &profiles))
        .textMember("by", byProfile  ? "profile"
                          : detected ? "detected"
                                     : "fallback")
        .endObject();
    out.member("scope", u"content and file name only - .varnek files and View As apply to open files");
    writeDetectionJson(out, detection);
  } else {
    std::uint32_t documentId = 0;
    ToolOutcome refusal;
    DocumentSession* session = formatsUnavailable(*arguments, environment, workspace, documentId, refusal);
    if (!session) return refusal;
    writeSourceFormat(out, environment, *workspace, *session, documentId);
    // Taken from the session, so the answer explains the format the open log was given, including
    // reasons outside its content, and does not run the choice again.
    writeFormatResolutionJson(out, session->detected());
    writeDetectionJson(out, session->detected().detection);
    // A default SamplePosition means the start of the log; this tool has no "from" or "line"
    // argument.
    const ToolRecordRun run = readSourceRecords(*session, SamplePosition{}, kDetectionRecords,
                                                kDetectionRecordBytes, kDetectionBytes);
    input.fileName = session->fileName();
    // The last record gets a line feed too: records "a" and "b" become "a\nb\n".
    for (const ToolRecord& record : run.records) input.text += record.text + u"\n";
  }
  writeProfilesAndDraft(out, *arguments, workspace, input);
  out.endObject();
  return setToolResult(std::move(out.text));
}

// Works on the definition alone and needs no open log; the workspace serves only to compare it
// with an installed format of the same id. The environment is unused but stays in the signature
// that the format handlers share.
ToolOutcome validateFormat(std::string_view text, const InvestigationEnvironment&, Workspace* workspace) {
  const auto arguments = checkArguments(text, {"definition"});
  if (!arguments) return badTestArgument(arguments.problem());
  const JsonNode* node = arguments->find("definition");
  if (!isJsonObject(node))
    return badTestArgument(u"\"definition\" is a format profile as a JSON object (docs: CUSTOM_FORMATS).");
  // The parser takes JSON text, so the node already parsed from the arguments is written back as
  // text first.
  const ParsedFormatText parsed = parseFormatDefinition(jsonText(*node));
  JsonOut out;
  out.beginObject()
      .boolMember("valid", parsed.compiled && !hasErrorDiagnostic(parsed.diagnostics))
      .textMember("regexDialect", "ecmascript");
  // Tests compiled alone, not "valid": a definition that compiled with errors still shows its id,
  // framing and fields beside the diagnostics.
  if (parsed.compiled) {
    const FormatDefinition& definition = parsed.compiled->definition;
    // Kept in a variable because it is written as "fieldSchema" and then compared with the
    // installed format's description.
    const std::u16string schema = describeDefinitionFields(definition);
    out.member("id", definition.id)
        .member("name", definition.name)
        .boolMember("idValid", isValidFormatId(definition.id))
        .numberMember("profileVersion", definition.profileVersion)
        .member("framing", framingKindName(definition.framing.kind))
        .numberMember("recordTypes", definition.recordTypes.size());
    out.key("fieldIds").beginArray();
    for (const std::u16string& id : definitionFieldIds(definition)) out.string(id);
    out.endArray().member("fieldSchema", schema);
    const CustomFormatStore* store = customFormatsOf(workspace);
    const CustomFormatEntry* installed = store ? store->entryById(definition.id) : nullptr;
    // An entry that is not usable is passed over, since the members below dereference
    // installed->definition. Without "installed" in the answer, the id is either free or held by
    // an unusable entry.
    if (installed && installed->isUsable()) {
      out.key("installed")
          .beginObject()
          .member("formatId", formatIdText(kFormatCustom, installed->id))
          .member("name", installed->name)
          .numberMember("profileVersion", installed->definition->profileVersion)
          .boolMember("sameFieldSchema", describeDefinitionFields(*installed->definition) == schema)
          .endObject();
    }
  }
  // Outside the test for compiled, because a definition that did not compile is the one whose
  // diagnostics the client needs most.
  writeDiagnostics(out, parsed.diagnostics, kAllDiagnostics);
  out.endObject();
  return setToolResult(std::move(out.text));
}

// Loads a TestSample from the pasted text or the source, then tries a draft, an installed custom
// format or a built-in one on it. The kind of "definition" and the text of "formatId" are checked
// only after the sample is loaded, so an unavailable source is reported before a malformed one of
// these.
ToolOutcome previewFormat(std::string_view text, const InvestigationEnvironment& environment,
                          Workspace* workspace) {
  const auto arguments = checkArguments(text, {"definition", "formatId", "sourceId", "sample", "from", "line",
                                               "maxRecords", "maxFields", "maxFieldBytes", "explain"});
  if (!arguments) return badTestArgument(arguments.problem());
  FormatTestOptions options;
  const auto maxRecords = arguments->integer("maxRecords", 10, 1, 50);
  if (!maxRecords) return badTestArgument(maxRecords.problem());
  const auto maxFields = arguments->integer("maxFields", 24, 1, 64);
  if (!maxFields) return badTestArgument(maxFields.problem());
  const auto maxFieldBytes = arguments->integer("maxFieldBytes", 256, 64, 2'048);
  if (!maxFieldBytes) return badTestArgument(maxFieldBytes.problem());
  const auto explain = arguments->boolean("explain", false);
  if (!explain) return badTestArgument(explain.problem());
  options.maxRecords = static_cast<std::uint64_t>(*maxRecords);
  options.maxFields = static_cast<std::uint64_t>(*maxFields);
  options.maxFieldBytes = static_cast<std::uint64_t>(*maxFieldBytes);
  options.explain = *explain;
  // Checked for a pasted sample as well, although only an open log is read from a position.
  const auto position = readSamplePosition(*arguments);
  if (!position) return badTestArgument(position.problem());
  const JsonNode* definition = arguments->find("definition");
  const JsonNode* formatId = arguments->find("formatId");
  // As with the source below, equal flags mean both or neither was given.
  if ((definition != nullptr) == (formatId != nullptr))
    return badTestArgument(
        u"Give \"definition\" (a draft profile) or \"formatId\" (an installed format) - one of them.");
  const JsonNode* sampleNode = arguments->find("sample");
  if ((sampleNode != nullptr) == (arguments->find("sourceId") != nullptr))
    return badTestArgument(std::u16string(kOneSource));

  JsonOut out;
  out.beginObject();
  TestSample sample;
  if (sampleNode) {
    const auto pasted = sampleArgument(*sampleNode);
    if (!pasted) return badTestArgument(pasted.problem());
    // sourceLines stays empty here: pasted text has no lines in a log to point back to.
    sample.text = pasted->text;
    sample.fileName = pasted->fileName;
  } else {
    std::uint32_t documentId = 0;
    ToolOutcome refusal;
    DocumentSession* session = formatsUnavailable(*arguments, environment, workspace, documentId, refusal);
    if (!session) return refusal;
    // A format that joins lines needs more source records than it gives back, hence the factor of
    // four: maxRecords 10 reads up to 40 records, if the byte budget allows.
    const ToolRecordRun run = readSourceRecords(
        *session, *position, std::min<std::uint64_t>(4 * options.maxRecords, kPreviewSourceRecords),
        kPreviewRecordBytes, kPreviewBytes);
    // Unlike the raw sample, an empty run is an error here even without a message, as there is
    // nothing to try the format on.
    if (run.records.empty())
      return makeToolError(ToolErrorCategory::Unavailable,
                           run.message.empty() ? u"The source is empty." : run.message);
    writeSourceFormat(out, environment, *workspace, *session, documentId);
    // The format tried may not know the log's column names (from below a header, or a pattern that names
    // them otherwise): the log's own format still says which values they mark.
    for (const ToolRecord& record : run.records) {
      // Both notes cover the whole run before any field is written; made later, they would miss
      // values already in the answer.
      if (session->format()) noteFormatFieldSecrets(*session->format(), record.text);
      noteValueLeftBefore(*session, record.start, record.text);
    }
    sample = sampleOfRecords(run, session->fileName());
  }

  if (definition) {
    if (!isJsonObject(definition))
      return badTestArgument(u"\"definition\" is a format profile as a JSON object.");
    const ProfileReadResult read = readFormatProfile(jsonText(*definition));
    out.textMember("previewOf", "draft");
    // An unreadable draft is a normal answer with its diagnostics, not a tool error, so the client
    // can correct it and call again.
    if (!read.definition) {
      out.boolMember("valid", false).key("definition").beginObject().boolMember("usable", false);
      writeDiagnostics(out, read.diagnostics, kAllDiagnostics);
      out.endObject();
    } else {
      writeFormatTest(out, *read.definition, sample, options);
    }
  } else {
    // A value that is no string and a string that is no format id both end as nullopt and share
    // one message.
    const std::optional<FormatReference> format =
        formatId->kind == JsonKind::String ? formatIdFromText(formatId->text) : std::nullopt;
    if (!format)
      return badTestArgument(u"\"formatId\" is \"builtin:<key>\" or \"custom:<id>\" (varnek_list_formats).");
    out.member("previewOf", formatIdText(*format));
    if (format->kind == kFormatCustom) {
      const CustomFormatStore* store = customFormatsOf(workspace);
      const CustomFormatEntry* entry = store ? store->entryById(format->customId) : nullptr;
      // An unknown id and an installed but broken format get the same answer. The test must stand
      // before entry->definition is dereferenced.
      if (!entry || !entry->isUsable())
        return makeToolError(ToolErrorCategory::NotFound,
                             u"No usable user-defined format has this id (varnek_list_formats).");
      writeFormatTest(out, *entry->definition, sample, options);
    } else {
      // Takes the workspace too, because a built-in format is tried with the window's delimiter
      // and pattern settings.
      writeBuiltinFormatTest(out, format->kind, workspace, sample, options);
    }
  }
  out.endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

// The validation tool's name is missing here because FormatTools.h declares it for other files to
// use.
constexpr std::string_view kGetSourceSampleTool = "varnek_get_source_sample";
constexpr std::string_view kDetectFormatTool = "varnek_detect_format";
constexpr std::string_view kPreviewFormatTool = "varnek_preview_format";

// The static is built on the first call and lives until the program ends, so callers may keep the
// reference.
const ToolRegistration& getSourceSampleTool() {
  static const ToolRegistration registration{
      toolRow(
          kGetSourceSampleTool, "source_sample", "Get raw sample records of a log", kAreaFormat,
          "Reads the raw text of an open log's records (a multi-line record is one), from its start or end "
          "or "
          "from a line: records records (default 20), each cut to maxRecordBytes, at most maxBytes in all. "
          "Use "
          "it to write or check a format. Read-only.",
          R"({"type":"object","properties":{)"
          R"("sourceId":{"type":"string"},)"
          R"("from":{"type":"string","enum":["start","end"],"description":"Where to read (default start)."},)"
          R"("line":{"type":"integer","minimum":1},)"
          R"("records":{"type":"integer","minimum":1,"maximum":200,"description":"Lines to read (default 20)."},)"
          R"("maxRecordBytes":{"type":"integer","minimum":64,"maximum":16384,"description":"Bytes per record (default 4096)."},)"
          R"("maxBytes":{"type":"integer","minimum":1024,"maximum":65536,"description":"Bytes in all (default 16384)."})"
          R"(},"required":["sourceId"],"additionalProperties":false})"),
      &toolHandler<&getSourceSample>, ToolTraceFamily::None, &areaActivityText};
  return registration;
}

// The schema marks neither "sourceId" nor "sample" as required; that exactly one is given is
// checked in detectFormat.
const ToolRegistration& detectFormatTool() {
  // The sample schema macro sits between raw string literals and is joined to them by the
  // compiler, so it must expand to a string literal that is a complete JSON value.
  static const ToolRegistration registration{
      toolRow(
          kDetectFormatTool, "format_detect", "Detect a log's format", kAreaFormat,
          "Runs Varnek's format detection on an open source, on a sample of lines, or tests one definition "
          "against them: answers the candidates with their scores and why the best one won. Read-only.",
          R"({"type":"object","properties":{)"
          R"("sourceId":{"type":"string"},)"
          R"("sample":)" VARNEK_FORMAT_SAMPLE_SCHEMA R"(,)"
          R"("definition":{"type":"object","description":"A format definition to score."})"
          R"(},"additionalProperties":false,)"
          R"("examples":[{"sample":{"text":"2026-03-01 10:00:00 INFO started\n","fileName":"app.log"}}]})"),
      &toolHandler<&detectFormat>, ToolTraceFamily::None, &areaActivityText};
  return registration;
}

// "definition" is required here, and validateFormat still checks that it is present and an object.
const ToolRegistration& validateFormatTool() {
  static const ToolRegistration registration{
      toolRow(
          kValidateFormatTool, "format_validate", "Validate a format profile", kAreaFormat,
          "Checks a format definition without saving it: every problem with its path and message, and "
          "whether "
          "varnek_save_format would accept it, with hints for fixing each problem. Call it before saving. "
          "Read-only.",
          R"({"type":"object","properties":{)"
          R"("definition":{"type":"object","description":"The format definition."})"
          R"(},"required":["definition"],"additionalProperties":false,)"
          R"("examples":[{"definition":)" VARNEK_FORMAT_EXAMPLE R"(}]})"),
      &toolHandler<&validateFormat>, ToolTraceFamily::None, &areaActivityText};
  return registration;
}

// The schema cannot tell a client that "definition" excludes "formatId" or "sourceId" excludes
// "sample"; previewFormat refuses those pairs. The number ranges must stay equal to those the
// handler reads.
const ToolRegistration& previewFormatTool() {
  static const ToolRegistration registration{
      toolRow(
          kPreviewFormatTool, "format_preview", "Preview a format on sample records", kAreaFormat,
          "Applies a format (a definition, or formatId) to records of an open source or to sample lines and "
          "answers the records it finds with their fields, at most maxRecords; explain lists the record "
          "types "
          "tried for each record. Read-only.",
          R"({"type":"object","properties":{)"
          R"("definition":{"type":"object"},)"
          R"("formatId":{"type":"string"},)"
          R"("sourceId":{"type":"string"},)"
          R"("from":{"type":"string","enum":["start","end"]},)"
          R"("line":{"type":"integer","minimum":1},)"
          R"("sample":)" VARNEK_FORMAT_SAMPLE_SCHEMA R"(,)"
          R"("maxRecords":{"type":"integer","minimum":1,"maximum":50,"description":"Records to preview (default 10)."},)"
          R"("maxFields":{"type":"integer","minimum":1,"maximum":64},)"
          R"("maxFieldBytes":{"type":"integer","minimum":64,"maximum":2048},)"
          R"("explain":{"type":"boolean"})"
          R"(},"additionalProperties":false,)"
          R"("examples":[{"definition":)" VARNEK_FORMAT_EXAMPLE R"(,)"
          R"("sample":{"text":"2026-03-01 10:00:00 INFO started\n"}}]})"),
      &toolHandler<&previewFormat>, ToolTraceFamily::None, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
