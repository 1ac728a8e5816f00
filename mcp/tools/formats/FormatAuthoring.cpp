// varnek_new_format_draft and varnek_save_format: a draft profile from a template, fitted to an open
// delimited log's columns when asked; and installing a profile, replacing one only at the version read.

#include <algorithm>

#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/custom/FormatDefinitionFile.h"
#include "formats/families/DelimitedSplitter.h"
#include "formats/profile/DefinitionFields.h"
#include "formats/profile/DelimitedFit.h"
#include "formats/profile/FormatContext.h"
#include "formats/profile/ProfileWriter.h"
#include "mcp/outcome/ToolErrors.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "mcp/tools/formats/FormatSamples.h"
#include "mcp/tools/formats/FormatTools.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// "name" is the value a client sends in "template" and gets back in the reply; "kind" is the
// number handed to the window's template maker.
struct TemplateRow {
  std::uint8_t kind;
  std::u16string_view name;
  std::u16string_view caption;
  std::u16string_view description;
};

// Row order matters: the first row is the default template and kDelimitedTemplate picks another by
// position.
constexpr TemplateRow kTemplates[] = {
    {0, u"lineBased", u"Line-based", u"One record per line: a timestamp, a level and the message"},
    {1, u"multiline", u"Multi-line records",
     u"Records start with a timestamp; the lines after it (stack traces) belong to it"},
    {2, u"cloneAppLog", u"Clone built-in: Application log",
     u"The built-in \"Application log + stack traces\" as an editable profile: timestamp, level, component, "
     u"message"},
    {3, u"delimited", u"Delimited columns",
     u"CSV, TSV, ';' or '|' separated: one record per line, fields read columns; the delimiter is part of "
     u"the "
     u"profile"},
};
// An index into kTemplates, not a kind. Moving or inserting rows means changing it too.
constexpr std::size_t kDelimitedTemplate = 3;

constexpr std::u16string_view kDraftBase = u"ai.log-format";
constexpr std::u16string_view kDraftName = u"New log format";
constexpr std::size_t kNameMax = 100;
// Fitting needs only a column count, so it asks for two records at most, with small byte limits.
// The second record is preferred because the first may be a header line.
constexpr std::size_t kFitRecords = 2;
constexpr std::size_t kFitRecordBytes = 4'096;
constexpr std::size_t kFitBytes = 16'384;
// These two keep an error reply short: three errors at most, each message cut to 200 characters.
// The path before a message is not cut.
constexpr std::size_t kSummaryErrors = 3;
constexpr std::size_t kSummaryMessageChars = 200;
constexpr std::size_t kSaveDiagnostics = 16;

constexpr std::u16string_view kColumnNote =
    u"Columns are numbered from 1 (\"group\": 3 is the third column; a header name works too when \"header\" "
    u"is "
    u"true). Give a column its meaning with \"role\" (timestamp, severity, message, logger, correlation, "
    u"...) and "
    u"\"type\" (timestamp, integer, ...) - the delimiter stays the log's own.";

ToolOutcome badDraftArgument(std::u16string message) {
  return makeToolError(ToolErrorCategory::InvalidArguments, std::move(message));
}

// Matches the exact, case-sensitive name. An absent, non-string or unknown value gives null; a hit
// points into the constant table, so it stays valid.
const TemplateRow* findTemplate(const JsonNode* value) {
  if (!value || value->kind != JsonKind::String) return nullptr;
  for (const TemplateRow& row : kTemplates)
    if (row.name == value->text) return &row;
  return nullptr;
}

// A null store gives an empty list, so every id then counts as free. Entries without an id are
// skipped.
std::vector<std::u16string> installedFormatIds(const CustomFormatStore* store) {
  std::vector<std::u16string> ids;
  if (store)
    for (const CustomFormatEntry& entry : store->entries())
      if (!entry.id.empty()) ids.push_back(entry.id);
  return ids;
}

// Joins the first errors as "path: message; path: message". Other severities are passed over
// before counting: with two warnings and five errors, the first three errors are listed and the
// fourth ends the loop.
std::u16string errorSummary(const FormatDiagnostics& diagnostics) {
  std::u16string summary;
  std::size_t listed = 0;
  for (const FormatDiagnostic& diagnostic : diagnostics) {
    if (diagnostic.severity != DiagnosticSeverity::Error) continue;
    if (listed++ == kSummaryErrors) break;
    if (!summary.empty()) summary += u"; ";
    if (!diagnostic.path.empty()) summary += diagnostic.path + u": ";
    summary += std::u16string_view(diagnostic.message).substr(0, kSummaryMessageChars);
  }
  return summary;
}

// The columns of the log's last record among its first two, split as the log's format splits them.
std::size_t countColumns(DocumentSession& session, const FormatContext& context) {
  const ToolRecordRun run =
      readSourceRecords(session, SamplePosition{}, kFitRecords, kFitRecordBytes, kFitBytes);
  // Zero columns means that no record could be read, as in an empty log.
  if (run.records.empty()) return 0;
  std::u16string_view line = run.records.back().text;
  // Only the first line of the record is split. Without a line break find_first_of gives npos,
  // which min turns into the full length; "a;b\r\nc" is cut to "a;b".
  line = line.substr(0, std::min(line.find_first_of(u"\r\n"), line.size()));
  SplitBuffer buffer;
  splitDelimited(line, context.delimiterSettings(), buffer);
  return buffer.totalColumns;
}

// Tells the client which log column each draft field reads, so it can assign roles without
// counting delimiters itself.
void writeDraftColumns(JsonOut& out, const FormatDefinition& draft,
                       const std::vector<std::u16string>& headers) {
  out.key("columns").beginArray();
  for (const FieldDefinition& field : draft.fields) {
    out.beginObject().member("fieldId", field.id);
    // Column numbers start at 1; a field with zero or less reads no column and gets neither
    // "column" nor "header".
    if (field.groupNumber > 0) {
      out.numberMember("column", static_cast<std::uint64_t>(field.groupNumber));
      // Column 3 takes headers[2]. The size check also covers a log without known headers, where
      // the list is empty.
      if (static_cast<std::size_t>(field.groupNumber) <= headers.size())
        out.member("header", headers[static_cast<std::size_t>(field.groupNumber) - 1]);
    }
    out.member("role", semanticRoleKey(field.role)).endObject();
  }
  out.endArray().member("columnNote", kColumnNote);
}

}  // namespace

// Makes a draft and saves nothing. The optional source is settled first because it decides the
// default template; then come template, id and name, and only then is the window asked for the
// definition, which is fitted to the log if that applies.
ToolOutcome newFormatDraft(std::string_view text, const InvestigationEnvironment& environment,
                           Workspace* workspace) {
  const auto arguments = checkArguments(text, {"template", "id", "name", "sourceId"});
  if (!arguments) return badDraftArgument(arguments.problem());
  DocumentSession* session = nullptr;
  std::uint32_t documentId = 0;
  bool delimitedLog = false;
  if (arguments->find("sourceId")) {
    ToolOutcome refusal;
    // A null session means refusal already holds the answer for the client. On success documentId
    // is set as well, and the reply needs it later.
    session = formatsUnavailable(*arguments, environment, workspace, documentId, refusal);
    if (!session) return refusal;
    // The session may have no format yet, so that is tested before its family is looked up.
    delimitedLog = session->format() &&
                   builtinFormatInfo(session->formatReference().kind).family == FormatFamily::Delimited;
  }
  // Only the default depends on the log. A "template" argument replaces it, even lineBased for a
  // delimited log.
  const TemplateRow* chosen = &kTemplates[delimitedLog ? kDelimitedTemplate : 0];
  if (const JsonNode* value = arguments->find("template")) {
    chosen = findTemplate(value);
    if (!chosen)
      return badDraftArgument(
          u"\"template\" is \"lineBased\", \"multiline\", \"cloneAppLog\" or \"delimited\".");
  }
  const CustomFormatStore* store = customFormatsOf(workspace);
  const std::vector<std::u16string> installed = installedFormatIds(store);
  const auto isInstalled = [&](std::u16string_view id) {
    return std::find(installed.begin(), installed.end(), id) != installed.end();
  };
  // The suggested id avoids those installed. An id from the client is checked for form only,
  // because a draft meant to replace a profile must carry that profile's id; "idInUse" reports the
  // clash.
  std::u16string id = uniqueFormatId(kDraftBase, isInstalled);
  if (const JsonNode* value = arguments->find("id")) {
    if (value->kind != JsonKind::String || !isValidFormatId(value->text))
      return badDraftArgument(
          u"\"id\" is 3 to 64 characters: a lowercase letter first, then a-z, 0-9, '.', '_' or '-' "
          u"(\"acme.orders\").");
    id = value->text;
  }
  std::u16string name(kDraftName);
  if (const JsonNode* value = arguments->find("name")) {
    // The limit counts UTF-16 units, so a character outside the basic plane uses two of the 100.
    if (value->kind != JsonKind::String || value->text.empty() || value->text.size() > kNameMax)
      return badDraftArgument(u"\"name\" is 1 to 100 characters.");
    name = value->text;
  }
  // The template maker is a callback of the window. It must be set before the call below, so a
  // headless run ends here.
  if (!environment.formatTemplate)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"Format drafts are made by the Varnek window - none is running.");
  FormatDefinition draft = environment.formatTemplate(chosen->kind, id, name);

  // Can be true only when a session with a format exists, because delimitedLog required both. The
  // dereferences in the branch below rely on this.
  const bool fit = delimitedLog && chosen->kind == kTemplates[kDelimitedTemplate].kind;
  std::vector<std::u16string> headers;
  if (fit) {
    const FormatContext& context = *session->format();
    // Assumed names are not the log's own, so they are not offered as headers. The fit then works
    // from the column count alone.
    if (!context.namesAssumed) headers = context.columnNames;
    fitDelimitedColumns(draft, context.delimiterSettings(), headers, countColumns(*session, context));
  }

  JsonOut out;
  out.beginObject().member("template", chosen->name);
  // Written for any source given, delimited or not; "fittedToColumns" tells whether its columns
  // shaped the draft.
  if (session) {
    out.key("basedOn")
        .beginObject()
        .member("sourceId", sourceIdOf(environment, documentId))
        .member("formatId", session->formatIdText())
        .boolMember("fittedToColumns", fit)
        .endObject();
  }
  if (fit) writeDraftColumns(out, draft, headers);
  // Looks up the id the finished draft carries. The definition itself is already JSON text, so it
  // goes in raw; writing it as a string would quote it a second time.
  out.boolMember("idInUse", isInstalled(draft.id))
      .textMember("regexDialect", "ecmascript")
      .key("definition")
      .raw(definitionJsonCompact(draft));
  out.key("templates").beginArray();
  for (const TemplateRow& row : kTemplates)
    out.beginObject()
        .member("template", row.name)
        .member("name", row.caption)
        .member("description", row.description)
        .endObject();
  out.endArray().member(
      "note",
      u"A draft - nothing is saved. Edit it, check it with varnek_validate_format and varnek_preview_format; "
      u"varnek_save_format saves it when the user allows AI clients to save formats.");
  out.endObject();
  return setToolResult(std::move(out.text));
}

// Everything that can refuse the call comes before or at store->save(), so an error reply means
// that open documents, the target's format and the favorites were left alone. After a successful
// save the order is fixed: announce the profile, apply it to the target, mark the favorite, then
// reply.
ToolOutcome saveFormat(std::string_view text, const InvestigationEnvironment& environment,
                       Workspace* workspace) {
  std::u16string error;
  const auto arguments =
      checkArguments(text, {"definition", "replacesVersion", "applyToSourceId", "favorite"});
  if (!arguments) return badDraftArgument(arguments.problem());
  const auto favorite = arguments->boolean("favorite", false);
  if (!favorite) return badDraftArgument(favorite.problem());
  const JsonNode* node = arguments->find("definition");
  if (!node || node->kind != JsonKind::Object)
    return badDraftArgument(u"\"definition\" is the format profile (a JSON object) to save.");
  std::optional<std::uint32_t> replaces;
  if (const JsonNode* value = arguments->find("replacesVersion")) {
    const std::optional<std::int64_t> version = parseDigits(value);
    // The range is checked before narrowing to 32 bits: 4294967296 would otherwise become 0. Zero
    // is refused because versions start at 1.
    if (!version || *version < 1 || *version > 0xFFFF'FFFFLL)
      return badDraftArgument(
          u"\"replacesVersion\" is the installed profile's profileVersion (varnek_get_format).");
    replaces = static_cast<std::uint32_t>(*version);
  }
  CustomFormatStore* store = workspace ? workspace->customFormats().get() : nullptr;
  if (!store)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"Format profiles are saved by the Varnek window - none is running.");
  // Checked before the target source is looked up and before the definition is parsed, so without
  // permission the client learns nothing about either.
  if (!environment.allowFormatSave)
    return permissionError(
        "mcp.allowFormatSave",
        u"Saving format profiles is off for AI clients. The user can allow it in Varnek: Tools > "
        u"Allow AI to Save Custom Formats - or save the draft in Tools > Custom Format Studio "
        u"(Import Definition).");
  // The target is resolved before saving, so a wrong source id refuses the whole call instead of
  // leaving a saved but unapplied profile.
  DocumentSession* target = nullptr;
  std::uint32_t targetId = 0;
  if (const JsonNode* apply = arguments->find("applyToSourceId")) {
    // The source check speaks of "sourceId": give it the value under that name.
    JsonNode renamed;
    renamed.kind = JsonKind::Object;
    JsonNode member = *apply;
    member.key = u"sourceId";
    member.hasKey = true;
    renamed.children.push_back(std::move(member));
    ToolOutcome refusal;
    target = formatsUnavailable(Arguments(std::move(renamed)), environment, workspace, targetId, refusal);
    if (!target) return refusal;
  }
  // The parser takes text, so the JSON node is written back out first.
  const ParsedFormatText parsed = parseFormatDefinition(jsonText(*node));
  if (!parsed.compiled)
    return badDraftArgument(u"This is not a format profile - nothing was saved: " +
                            errorSummary(parsed.diagnostics));
  // A definition can compile and still carry errors; those stop the save too. Milder diagnostics
  // do not, and are returned with the reply.
  if (hasErrorDiagnostic(parsed.diagnostics))
    return badDraftArgument(u"The definition has errors - nothing was saved: " +
                            errorSummary(parsed.diagnostics) + u". varnek_validate_format lists them all.");
  // A copy, because the version is overwritten below while parsed is still needed for its
  // diagnostics.
  FormatDefinition definition = parsed.compiled->definition;
  if (!isValidFormatId(definition.id))
    return badDraftArgument(
        u"\"id\" is 3 to 64 characters: a lowercase letter first, then a-z, 0-9, '.', '_' or '-'.");

  // Points to an entry of the store that save() may change. All that is needed from the old
  // definition, its version and its fields, is therefore worked out before saving.
  const CustomFormatEntry* installed = store->entryById(definition.id);
  std::uint32_t version = 1;
  bool replaced = false, schemaChanged = false;
  std::vector<std::u16string> removedFields;
  if (installed && installed->definition) {
    const FormatDefinition& old = *installed->definition;
    // Replacing must be asked for by version, so reusing an id by accident cannot overwrite a
    // profile.
    if (!replaces)
      return makeToolError(
          ToolErrorCategory::Conflict,
          format(u"A format profile with the id \"{}\" is installed (version {}). To replace it pass "
                 u"replacesVersion: {} - or choose another id. Nothing was saved.",
                 definition.id, old.profileVersion, old.profileVersion));
    // Guards against lost changes: if a client read version 4 and another save made it 5, passing
    // 4 is refused and the client has to read again.
    if (*replaces != old.profileVersion)
      return makeToolError(
          ToolErrorCategory::Conflict,
          format(u"The installed profile is version {} now, not {} - it changed since it was read. "
                 u"Read it again (varnek_get_format). Nothing was saved.",
                 old.profileVersion, *replaces));
    // Replacing version 4 stores version 5, so a second save that still passes 4 meets the
    // conflict above.
    version = old.profileVersion + 1;
    replaced = true;
    schemaChanged = describeDefinitionFields(old) != describeDefinitionFields(definition);
    const std::vector<std::u16string> kept = definitionFieldIds(definition);
    // Collects ids that the old definition had and the new one lacks. A renamed field is therefore
    // listed as removed under its old id.
    for (const std::u16string& id : definitionFieldIds(old))
      if (std::find(kept.begin(), kept.end(), id) == kept.end()) removedFields.push_back(id);
  } else if (replaces) {
    return makeToolError(ToolErrorCategory::Conflict,
                         u"No installed profile has this id - there is nothing to replace. Save it without "
                         u"replacesVersion.");
  }
  // Overwrites whatever version the client wrote into the definition; the count belongs to the
  // store's history of this id, starting at 1.
  definition.profileVersion = version;
  const Result<std::u16string> saved = store->save(definition);
  if (!saved)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"Varnek could not save the profile: " + errorText(saved.error()) + u".");

  // With a callback the window spreads the news. Without one it is done here: the workspace is
  // handed its store again and each open file document is told. Either way this comes before the
  // profile is applied to the target below.
  if (environment.notifyFormatSaved) {
    environment.notifyFormatSaved(definition.id, version, replaced);
  } else {
    workspace->setCustomFormats(workspace->customFormats());
    for (const std::uint32_t documentId : workspace->fileDocumentIds())
      if (DocumentSession* session = workspace->findEntryById(documentId))
        session->onCustomFormatsChanged(workspace->customFormats());
  }
  if (target) {
    // The window's callback is preferred here too; the direct call on the session serves a run
    // without it.
    if (environment.applyFormatToSource)
      environment.applyFormatToSource(targetId, definition.id);
    else
      target->useCustomFormat(definition.id);
  }
  const std::u16string formatId = formatIdText(kFormatCustom, definition.id);
  bool marked = false;
  if (*favorite) {
    // A format already in the list counts as marked and is not added again. A missing callback or
    // a refused addition leaves marked false, which is reported without failing the call, since
    // the profile is saved by then.
    marked = favoriteFormatPosition(environment.favoriteFormats, formatId).has_value() ||
             (environment.addFavoriteFormat && environment.addFavoriteFormat(formatId));
  }

  JsonOut out;
  out.beginObject()
      .boolMember("saved", true)
      .member("formatId", formatId)
      .member("name", definition.name)
      .numberMember("profileVersion", version)
      .boolMember("replaced", replaced)
      .member("fieldSchema", describeDefinitionFields(definition));
  // Lets the client see whether searches or filters built on the old fields may need changing. A
  // new profile has nothing to compare with, so both members are left out.
  if (replaced) {
    out.boolMember("fieldSchemaChanged", schemaChanged).key("removedFields").beginArray();
    for (const std::u16string& id : removedFields) out.string(id);
    out.endArray();
  }
  if (*favorite) {
    out.boolMember("favorite", marked);
    if (!marked)
      out.member("favoriteNote",
                 u"Not marked as a favorite: the list is full or favorites are not available here.");
  }
  // The format id is read back from the session, so it shows what the source reports after
  // applying and not simply what was requested.
  if (target) {
    out.key("applied")
        .beginObject()
        .member("sourceId", sourceIdOf(environment, targetId))
        .member("formatId", target->formatIdText())
        .member("as", u"View As (this session)")
        .endObject();
  }
  // Diagnostics that did not stop the save are passed on here, with a limit of 16.
  FormatDiagnostics notes;
  for (const FormatDiagnostic& diagnostic : parsed.diagnostics)
    if (diagnostic.severity != DiagnosticSeverity::Error) notes.push_back(diagnostic);
  writeDiagnostics(out, notes, kSaveDiagnostics);
  out.endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kNewFormatDraftTool = "varnek_new_format_draft";
constexpr std::string_view kSaveFormatTool = "varnek_save_format";

const ToolRegistration& newFormatDraftTool() {
  // The id pattern in the schema, one letter plus 2 to 63 more characters, states the same 3 to 64
  // as the handler's error text. Keep the two in step, along with the template names, which repeat
  // kTemplates.
  static const ToolRegistration registration{
      toolRow(
          kNewFormatDraftTool, "format_draft", "Start a format profile draft", kAreaFormat,
          "Answers a new format definition to start from: a template (lineBased, multiline, cloneAppLog, "
          "delimited), optionally filled from an open source's lines, with the id and name given. Nothing is "
          "saved. Read-only.",
          R"({"type":"object","properties":{)"
          R"("template":{"type":"string","enum":["lineBased","multiline","cloneAppLog","delimited"]},)"
          R"("id":{"type":"string","pattern":"^[a-z][a-z0-9._-]{2,63}$"},)"
          R"("name":{"type":"string","maxLength":100},)"
          R"("sourceId":{"type":"string"})"
          R"(},"additionalProperties":false,"examples":[{"template":"lineBased","id":"my.app","name":"My app"}]})"),
      &toolHandler<&newFormatDraft>, ToolTraceFamily::None, &areaActivityText};
  return registration;
}

const ToolRegistration& saveFormatTool() {
  // The permission key given to writingTool is the one saveFormat names when it refuses. Change
  // both together, or the tool is registered under one setting and refused under another.
  static const ToolRegistration registration{
      writingTool(
          toolRow(
              kSaveFormatTool, "format_save", "Save a format profile", kAreaConfiguration,
              "Saves a custom format definition (new, or replacing replacesVersion of the same id), "
              "optionally "
              "applies it to an open source and marks it favourite. Needs Allow AI to Save Custom Formats "
              "(Tools menu); otherwise not_allowed. Validate first with varnek_validate_format, and ask the "
              "user before saving.",
              R"({"type":"object","properties":{)"
              R"("definition":{"type":"object","description":"The format definition."},)"
              R"("replacesVersion":{"type":"integer","minimum":1,"description":"The profileVersion you read (varnek_get_format), to replace it."},)"
              R"("applyToSourceId":{"type":"string"},)"
              R"("favorite":{"type":"boolean"})"
              R"(},"required":["definition"],"additionalProperties":false})"),
          "mcp.allowFormatSave"),
      &toolHandler<&saveFormat>, ToolTraceFamily::Configuration, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
