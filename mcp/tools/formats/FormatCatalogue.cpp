// varnek_list_formats and varnek_get_format: the built-in formats, the user's custom profiles and the
// archive formats the program reads; and the pieces every format tool's answer shares.

#include <algorithm>

#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/profile/DefinitionFields.h"
#include "formats/profile/ProfileKeys.h"
#include "formats/profile/ProfileWriter.h"
#include "mcp/formats/DetectionJson.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/SourceCapabilities.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "mcp/tools/formats/FormatTools.h"
#include "mcp/tools/records/FollowedSource.h"
#include "sources/archive/ArchiveFormats.h"
#include "workspace/model/Workspace.h"

namespace qv {

// The position is 1-based because it is shown to clients as an order: with favorites {a, b, c},
// looking up b gives 2. A format that is not a favorite gives no value rather than 0, and a
// duplicate in the list resolves to its first place.
std::optional<std::size_t> favoriteFormatPosition(const std::vector<std::u16string>& favorites,
                                                  std::u16string_view formatId) {
  const auto found = std::find(favorites.begin(), favorites.end(), formatId);
  if (found == favorites.end()) return std::nullopt;
  return static_cast<std::size_t>(found - favorites.begin()) + 1;
}

}  // namespace qv

namespace qv::mcp::detail {

namespace {

// Counts matching sources, not documents examined. Once this many ids are collected the list
// simply ends, and the answer carries no member that says so.
constexpr std::size_t kUsedByLimit = 64;
// Compared with the size of the compact JSON in bytes. A definition above this is replaced by a
// flag and is not cut, since half a JSON object could not be parsed.
constexpr std::size_t kDefinitionJsonBytes = 131'072;
// This limit and the next are in UTF-8 bytes, while the texts they cut are UTF-16, so non-ASCII
// text reaches them in fewer characters.
constexpr std::size_t kDescriptionBytes = 500;
constexpr std::size_t kDiagnosticMessageBytes = 1'024;
constexpr std::size_t kFormatDiagnosticsListed = 64;

constexpr std::u16string_view kFormatIdMessage =
    u"\"formatId\" is \"builtin:<key>\" or \"custom:<id>\" (varnek_list_formats).";

// Pairs a JSON key with its mask in the capability flags, so that reporting another capability
// only takes a new row in the table below.
struct CapabilityMember {
  std::string_view name;
  std::uint32_t bit;
};

// The order AI clients read them in; the table and inspector bits are not reported.
constexpr CapabilityMember kCapabilityMembers[] = {
    {"highlight", 0x1},        {"fields", 0x2}, {"structuredSearch", 0x4},
    {"structuredAlerts", 0x8}, {"live", 0x10},  {"multilineRecords", 0x100},
    {"pretty", 0x40},
};

// The shortened flag is dropped here, so the answer does not tell a client that a description or
// message was cut. Use another helper where the client has to know.
std::u16string cutCatalogueText(std::u16string_view text, std::size_t bytes) {
  bool shortened = false;
  return prefixWithinUtf8Bytes(text, bytes, shortened);
}

// Any severity other than Error and Warning reads as "info", which matches writeDiagnostics, where
// such entries are listed but added to neither count.
std::u16string_view diagnosticSeverityName(DiagnosticSeverity severity) {
  switch (severity) {
    case DiagnosticSeverity::Error:
      return u"error";
    case DiagnosticSeverity::Warning:
      return u"warning";
    default:
      return u"info";
  }
}

// Keeps the custom kind out of the built-in list, because the user's formats are written from the
// store with ids of their own, and leaves out planned formats. Only listFormats applies this
// filter; getFormat does not consult it.
bool listedBuiltin(const BuiltinFormat& format) {
  return format.kind != kFormatCustom && format.status != FormatStatus::Planned;
}

// Adds members to an object the caller has already opened and leaves it open. listFormats and
// getFormat share it, so a format reads the same in both answers. The id text is also the key
// looked up among the favorites, so both must come from formatIdText.
void writeBuiltinHead(JsonOut& out, const InvestigationEnvironment& environment,
                      const BuiltinFormat& format) {
  const std::u16string id = formatIdText(format.kind, {});
  out.member("formatId", id).member("name", format.name).textMember("kind", "builtin");
  writeFavorite(out, environment, id);
  out.member("category", formatCategoryName(format.category))
      .member("family", formatFamilyKey(format.family))
      .member("status", formatStatusName(format.status));
  writeFormatCapabilities(out, format.capabilities);
  writeExtensions(out, format.extensions);
  if (format.delimiter) writeDelimitedDescription(out, *format.delimiter);
}

// Writes every row of the table, including formats that cannot be read: "read" is false for a row
// whose kind is still the default ArchiveKind. Clients therefore have to look at "read" and not
// take presence in the list as support.
void writeArchiveFormats(JsonOut& out) {
  out.key("archiveFormats").beginArray();
  for (const ArchiveFormatInfo& row : kArchiveFormats) {
    out.beginObject()
        .member("key", row.key)
        .member("name", row.name)
        .member("suffixes", row.suffixes)
        .member("tier", row.tier)
        .boolMember("read", row.kind != ArchiveKind{})
        .boolMember("container", row.container);
    out.key("qualified")
        .beginObject()
        .boolMember("detect", row.detect)
        .boolMember("enumerate", row.enumerate)
        .boolMember("stream", row.stream)
        .boolMember("search", row.search)
        .boolMember("profile", row.profile)
        .boolMember("aggregate", row.aggregate)
        .boolMember("evidence", row.evidence)
        .boolMember("mcp", row.mcp)
        .boolMember("history", row.history)
        .boolMember("explorer", row.explorer)
        .endObject();
    if (!row.since.empty()) out.member("since", row.since);
    out.member("limits", row.limits).endObject();
  }
  out.endArray();
}

// The array is written even when it is empty, which is also the result without a workspace, so
// clients can rely on the key being there.
void writeUsedBy(JsonOut& out, const InvestigationEnvironment& environment, Workspace* workspace,
                 const FormatReference& format) {
  out.key("usedBy").beginArray();
  for (const std::u16string& id : sourcesUsingFormat(environment, workspace, format)) out.string(id);
  out.endArray();
}

}  // namespace

// The pointer is borrowed and must not be deleted. Null means either that there is no workspace or
// that the workspace holds no store, and callers handle both cases alike.
const CustomFormatStore* customFormatsOf(Workspace* workspace) {
  return workspace ? workspace->customFormats().get() : nullptr;
}

// Writes each capability in the table, false ones too, so a client need not tell "absent" from
// "no". For example, flags 0x11 give true for "highlight" (0x1) and "live" (0x10) and false for
// the rest. Bits without a row are ignored.
void writeFormatCapabilities(JsonOut& out, std::uint32_t flags) {
  out.key("capabilities").beginObject();
  for (const CapabilityMember& member : kCapabilityMembers)
    out.boolMember(member.name, (flags & member.bit) != 0);
  out.endObject();
}

// "favoriteOrder" appears only for a favorite and starts at 1. The id must be the full text form,
// prefix included, as it is compared with the stored favorites character by character.
void writeFavorite(JsonOut& out, const InvestigationEnvironment& environment, std::u16string_view formatId) {
  const std::optional<std::size_t> position = favoriteFormatPosition(environment.favoriteFormats, formatId);
  out.boolMember("favorite", position.has_value());
  if (position) out.numberMember("favoriteOrder", *position);
}

// Splits a semicolon-separated list and skips empty pieces. ".log;;.txt" gives two entries: the
// first piece ends at 4, the empty one at 5 is passed over, and the last runs from 6 to the end.
// Empty text gives an empty array.
void writeExtensions(JsonOut& out, std::u16string_view text) {
  out.key("extensions").beginArray();
  std::size_t start = 0;
  while (start <= text.size()) {
    // The clamp turns "no more semicolons" into the end of the text. Without it, npos + 1 would
    // wrap round to 0 and the loop would start over for ever.
    const std::size_t end = std::min(text.find(u';', start), text.size());
    if (end > start) out.string(text.substr(start, end - start));
    start = end + 1;
  }
  out.endArray();
}

// Writes into the object the caller has open. The error and warning counts cover the whole list,
// while only the first entries up to the limit are written out: 70 diagnostics with a limit of 64
// list 64 and report 6 as omitted.
void writeDiagnostics(JsonOut& out, const FormatDiagnostics& diagnostics, std::size_t limit) {
  std::uint64_t errors = 0, warnings = 0;
  for (const FormatDiagnostic& diagnostic : diagnostics) {
    errors += diagnostic.severity == DiagnosticSeverity::Error;
    warnings += diagnostic.severity == DiagnosticSeverity::Warning;
  }
  out.numberMember("errors", errors).numberMember("warnings", warnings);
  out.key("diagnostics").beginArray();
  for (std::size_t i = 0; i < diagnostics.size() && i < limit; ++i) {
    const FormatDiagnostic& diagnostic = diagnostics[i];
    out.beginObject().member("severity", diagnosticSeverityName(diagnostic.severity));
    if (!diagnostic.path.empty()) out.member("path", diagnostic.path);
    out.member("message", cutCatalogueText(diagnostic.message, kDiagnosticMessageBytes));
    // Tests whether a position is present, not its value, so position 0 is still written.
    if (diagnostic.position) out.numberMember("position", *diagnostic.position);
    out.endObject();
  }
  out.endArray();
  if (diagnostics.size() > limit) out.numberMember("diagnosticsOmitted", diagnostics.size() - limit);
}

std::uint64_t countMessages(const CustomFormatEntry& entry, DiagnosticSeverity severity) {
  return static_cast<std::uint64_t>(
      std::count_if(entry.diagnostics.begin(), entry.diagnostics.end(),
                    [&](const FormatDiagnostic& diagnostic) { return diagnostic.severity == severity; }));
}

// Adds to an open object, like writeBuiltinHead. An entry can exist without a definition; its
// name, state and message counts are still written then, and only the members read from the
// definition are left out.
void writeCustomFormat(JsonOut& out, const InvestigationEnvironment& environment,
                       const CustomFormatEntry& entry) {
  const std::u16string id = formatIdText(kFormatCustom, entry.id);
  out.member("formatId", id).member("name", entry.name).textMember("kind", "custom");
  writeFavorite(out, environment, id);
  out.boolMember("enabled", entry.enabled)
      .boolMember("usable", entry.isUsable())
      .member("state", entry.stateText());
  if (entry.duplicate) out.boolMember("duplicateId", true);
  if (const FormatDefinition* definition = entry.definition.get()) {
    if (!definition->description.empty())
      out.member("description", cutCatalogueText(definition->description, kDescriptionBytes));
    // "fields" is the size of the same id list that getFormat writes out as "fieldIds", so the
    // number and that list agree.
    out.numberMember("profileVersion", definition->profileVersion)
        .member("framing", framingKindName(definition->framing.kind))
        .numberMember("recordTypes", definition->recordTypes.size())
        .numberMember("fields", definitionFieldIds(*definition).size());
    writeExtensions(out, definitionExtensionsText(*definition));
  }
  out.numberMember("errorCount", countMessages(entry, DiagnosticSeverity::Error))
      .numberMember("warningCount", countMessages(entry, DiagnosticSeverity::Warning));
}

// Returns source ids in the order the workspace gives its documents. A document id without a
// session is skipped. Without a workspace the result is empty, since no sources can be open.
std::vector<std::u16string> sourcesUsingFormat(const InvestigationEnvironment& environment,
                                               Workspace* workspace, const FormatReference& format) {
  std::vector<std::u16string> ids;
  if (!workspace) return ids;
  for (const std::uint32_t documentId : workspace->fileDocumentIds()) {
    if (ids.size() >= kUsedByLimit) break;
    const DocumentSession* session = workspace->findEntryById(documentId);
    if (session && sameFormat(session->formatReference(), format))
      ids.push_back(sourceIdOf(environment, documentId));
  }
  return ids;
}

void writeSourceFormat(JsonOut& out, const InvestigationEnvironment& environment, Workspace& workspace,
                       DocumentSession& session, std::uint32_t documentId) {
  out.member("sourceId", sourceIdOf(environment, documentId))
      .member("sourceName", session.fileName())
      .member("formatId", session.formatIdText())
      .member("formatName", formatNameOf(session, workspace.customFormats().get()));
}

// Despite the name, success is the non-null return: the session, with documentId set and error
// left untouched. On null, error holds the answer to send. The argument is checked before the
// workspace, so a malformed call gets the same message whether or not a window is running.
// documentId is already set when the session lookup fails, so use it only with a non-null result.
DocumentSession* formatsUnavailable(const Arguments& arguments, const InvestigationEnvironment& environment,
                                    Workspace* workspace, std::uint32_t& documentId, ToolOutcome& error) {
  const JsonNode* node = arguments.find("sourceId");
  if (!node || node->kind != JsonKind::String) {
    error = makeToolError(ToolErrorCategory::InvalidArguments,
                          u"\"sourceId\" is an open log file's id (varnek_list_sources).");
    return nullptr;
  }
  if (!workspace) {
    error = makeToolError(ToolErrorCategory::Unavailable,
                          u"No Varnek window is running: sources are open in the Varnek window.");
    return nullptr;
  }
  ToolError failure;
  const std::optional<std::uint32_t> found = findReadableSource(environment, *workspace, node->text, failure);
  if (!found) {
    error = toolErrorFromError(failure);
    return nullptr;
  }
  documentId = *found;
  DocumentSession* session = workspace->findEntryById(*found);
  // The source was found and is readable, but it has no log session behind it. The message is set
  // and the null session is returned by the line below.
  if (!session)
    error =
        makeToolError(ToolErrorCategory::Unsupported,
                      u"Formats apply to log files - event logs and Metrics Views come structured already.");
  return session;
}

std::string jsonText(const JsonNode& node) {
  return toUtf8(JsonNode::toText(node));
}

// Works without a workspace: built-in and archive formats are still listed, and a note stands in
// for the custom ones. The kind argument selects the sections, and archive formats go along with
// the built-in ones, so "custom" leaves them out.
ToolOutcome listFormats(std::string_view text, const InvestigationEnvironment& environment,
                        Workspace* workspace) {
  const auto arguments = checkArguments(text, {"kind"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  // A view into either this literal or the text held by the parsed arguments, which live until the
  // function returns.
  std::u16string_view kind = u"all";
  if (const JsonNode* node = arguments->find("kind")) {
    if (node->kind != JsonKind::String ||
        (node->text != u"builtin" && node->text != u"custom" && node->text != u"all"))
      return makeToolError(ToolErrorCategory::InvalidArguments,
                           u"\"kind\" is \"builtin\", \"custom\" or \"all\".");
    kind = node->text;
  }
  const bool builtins = kind != u"custom";
  const bool customs = kind != u"builtin";
  const CustomFormatStore* store = customFormatsOf(workspace);

  JsonOut out;
  out.beginObject().key("formats").beginArray();
  std::uint64_t count = 0;
  if (builtins) {
    for (const BuiltinFormat& format : builtinFormats()) {
      if (!listedBuiltin(format)) continue;
      out.beginObject();
      writeBuiltinHead(out, environment, format);
      out.endObject();
      ++count;
    }
  }
  if (customs && store) {
    for (const CustomFormatEntry& entry : store->entries()) {
      // An entry without an id has no "custom:<id>" that getFormat could look up, so it is not
      // offered.
      if (entry.id.empty()) continue;
      // Checked before each custom entry, so the answer may pass the limit by one entry but always
      // closes as valid JSON. The built-in formats already written use up the same budget, and
      // "count" covers only the entries written.
      if (out.text.size() > kCatalogueAnswerBytes) break;
      out.beginObject();
      writeCustomFormat(out, environment, entry);
      out.endObject();
      ++count;
    }
  }
  out.endArray().numberMember("count", count);
  // Lets a client tell "the store cannot be seen from here" from "the user has no custom formats",
  // which would otherwise both be an empty list.
  if (customs && !store) out.member("note", u"User-defined formats are listed by the Varnek window.");
  if (builtins) writeArchiveFormats(out);
  out.endObject();
  return setToolResult(std::move(out.text));
}

// The id decides the branch: a custom format is looked up in the store and answered with its
// diagnostics and definition, a built-in one comes from the fixed table. Both end with the open
// sources that use the format.
ToolOutcome getFormat(std::string_view text, const InvestigationEnvironment& environment,
                      Workspace* workspace) {
  const auto arguments = checkArguments(text, {"formatId"});
  if (!arguments) return makeToolError(ToolErrorCategory::InvalidArguments, arguments.problem());
  const JsonNode* node = arguments->find("formatId");
  // A missing id, a value that is not a string and text that formatIdFromText rejects all end as
  // no value, so one message covers the three.
  const std::optional<FormatReference> format =
      node && node->kind == JsonKind::String ? formatIdFromText(node->text) : std::nullopt;
  if (!format) return makeToolError(ToolErrorCategory::InvalidArguments, std::u16string(kFormatIdMessage));

  JsonOut out;
  out.beginObject();
  if (format->kind == kFormatCustom) {
    const CustomFormatStore* store = customFormatsOf(workspace);
    const CustomFormatEntry* entry = store ? store->entryById(format->customId) : nullptr;
    // The definition is dereferenced several times below, so an entry without one is answered as
    // not found, even though listFormats may show it. The partly built JSON is dropped with the
    // return.
    if (!entry || !entry->definition)
      return makeToolError(ToolErrorCategory::NotFound,
                           u"No user-defined format has this id (varnek_list_formats).");
    writeCustomFormat(out, environment, *entry);
    // Uses the keys "errors" and "warnings", which differ from the "errorCount" and "warningCount"
    // just written by writeCustomFormat, so the object gets no duplicate key.
    writeDiagnostics(out, entry->diagnostics, kFormatDiagnosticsListed);
    out.key("fieldIds").beginArray();
    for (const std::u16string& id : definitionFieldIds(*entry->definition)) out.string(id);
    out.endArray();
    out.member("fieldSchema", describeDefinitionFields(*entry->definition))
        .textMember("regexDialect", "ecmascript");
    const std::string definition = definitionJsonCompact(*entry->definition);
    if (definition.size() > kDefinitionJsonBytes)
      out.boolMember("definitionTooLarge", true);
    else
      out.key("definition").raw(definition);
  } else {
    const BuiltinFormat& info = builtinFormatInfo(format->kind);
    writeBuiltinHead(out, environment, info);
    if (!info.note.empty()) out.member("notes", info.note);
    out.boolMember("immutable", true);
  }
  writeUsedBy(out, environment, workspace, *format);
  out.endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kListFormatsTool = "varnek_list_formats";
constexpr std::string_view kGetFormatTool = "varnek_get_format";

// The registration is a function-local static: it is built on the first call and every caller gets
// the same object. The schema's enum and its ban on extra properties repeat what listFormats
// checks by hand, so change the two together.
const ToolRegistration& listFormatsTool() {
  static const ToolRegistration registration{
      toolRow(
          kListFormatsTool, "formats", "List log formats", kAreaFormat,
          "Lists the log formats Varnek knows - built-in ones and the user's custom formats - with id, name, "
          "kind, version and whether the user marked them favourite. kind narrows the list (default all). "
          "Read-only.",
          R"({"type":"object","properties":{)"
          R"("kind":{"type":"string","enum":["builtin","custom","all"],"description":"Which formats (default all)."})"
          R"(},"additionalProperties":false,"examples":[{"kind":"builtin"}]})"),
      &toolHandler<&listFormats>, ToolTraceFamily::None, &areaActivityText};
  return registration;
}

// The one required property is also the one key getFormat accepts through checkArguments. Renaming
// it means changing the schema, that key list and the lookup in the handler.
const ToolRegistration& getFormatTool() {
  static const ToolRegistration registration{
      toolRow(
          kGetFormatTool, "format", "Get a log format", kAreaFormat,
          "Reads one log format by formatId: its whole definition (record start, fields, timestamp, levels), "
          "its "
          "version and whether it is built in. A custom format's definition is what varnek_save_format "
          "takes. "
          "Read-only.",
          R"({"type":"object","properties":{)"
          R"("formatId":{"type":"string","description":"The format's id (varnek_list_formats)."})"
          R"(},"required":["formatId"],"additionalProperties":false,"examples":[{"formatId":"builtin:jsonl"}]})"),
      &toolHandler<&getFormat>, ToolTraceFamily::None, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
