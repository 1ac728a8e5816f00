/*
 * Builds the JSON answers of two tools that take no arguments, one about the answering instance
 * and one about its windows. Each registration pairs a table row with a start function that
 * refuses arguments first and then calls status or listInstances. Both take their facts from the
 * InvestigationEnvironment passed in; status also asks the workspace, when there is one, for its
 * counts. The answer is written in order into one JsonOut, so each object or array has to be
 * closed before the next sibling starts, and the finished text is moved into the result.
 */
#include <algorithm>

#include "ai/protection/AiDataProtection.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/json/JsonOut.h"
#include "mcp/knowledge/LoadedKnowledgePack.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/ToolSpec.h"
#include "workspace/model/Workspace.h"

namespace qv {

// Setting 1 gives "english" and 2 gives "both"; 0 and other values fall back to "system", so an
// unknown setting still yields a usable word.
std::string_view counterNamesText(std::uint8_t setting) {
  if (setting == 1) return "english";
  if (setting == 2) return "both";
  return "system";
}

}  // namespace qv

namespace qv::mcp::detail {

namespace {

// The tools that take no arguments refuse any before their handler runs.
std::optional<ToolOutcome> refuseArguments(std::string_view arguments) {
  // The empty list names no allowed argument. An empty optional tells the caller to go on, while a
  // filled one is the finished refusal with the checker's problem text.
  const auto checked = checkArguments(arguments, {});
  if (checked) return std::nullopt;
  return makeToolError(ToolErrorCategory::InvalidArguments, checked.problem());
}

struct StatusLimit {
  std::string_view name;
  std::uint64_t value;
};

// The rows go out in this order, each name becoming a member of "limits". The table feeds the
// status answer only: changing a number here, such as the 65,536 bytes (64 KiB) of maxTextBytes,
// moves no bound elsewhere, so it has to be kept in step with the code that applies the limit.
constexpr StatusLimit kStatusLimits[] = {
    {"responseBudgetBytes", 262'144},
    {"maxTextBytes", 65'536},
    {"maxFields", 256},
    {"maxFieldBytes", 8'192},
    {"maxSources", 500},
    {"maxRecordsAround", 50},
    {"aroundReadBudgetBytes", 8'388'608},
    {"maxResultsPerPage", 100},
    {"maxAiSearchSessions", 5},
    {"maxWaitMs", 5'000},
};

// Only the number of rules goes out, not what they match.
void writeDataProtection(JsonOut& out, const InvestigationEnvironment& environment) {
  const std::shared_ptr<AiDataProtection> protection = protectionFor(environment);
  std::uint64_t builtin = 0;
  std::uint64_t user = 0;
  if (protection) {
    // The conditional picks which counter is incremented, so each rule counts once: two built-in
    // rules and one of the user's give 2 and 1. Without a protection object both stay 0.
    for (const auto& rule : protection->rules) ++(rule.builtin ? builtin : user);
  }
  out.key("dataProtection").beginObject().boolMember("active", true).numberMember("builtinRules", builtin);
  out.numberMember("userRules", user).textMember("replacement", "***");
  out.textMember("changedBy", "the user only, in Varnek (Tools > AI Data Protection...)").endObject();
}

// Without a workspace the counts stay zero but the members are still written, so the answer keeps
// the same shape.
void writeSourceCounts(JsonOut& out, Workspace* workspace) {
  std::uint64_t files = 0;
  std::uint64_t eventLogs = 0;
  std::uint64_t metrics = 0;
  std::uint64_t searches = 0;
  if (workspace) {
    files = workspace->fileDocumentIds().size();
    eventLogs = workspace->eventDocumentIds().size();
    metrics = workspace->listDocuments().size();
    searches = workspace->searchService().listSessions().size();
  }
  // The total adds files, event logs and metric documents: 3, 2 and 4 give 9. Search sessions are
  // not part of it and are written after "sources" closes, as a member of the enclosing object.
  out.key("sources")
      .beginObject()
      .numberMember("total", files + eventLogs + metrics)
      .numberMember("files", files);
  out.numberMember("eventLogs", eventLogs).numberMember("metrics", metrics).endObject();
  out.numberMember("searchSessions", searches);
}

}  // namespace

// The arguments stay unnamed because the registered start function has already refused any. The
// workspace may be null; it is only passed on to writeSourceCounts, which checks it.
ToolOutcome status(std::string_view /*arguments*/, const InvestigationEnvironment& environment,
                   Workspace* workspace) {
  const InvestigationEnvironment& env = environment;
  const bool window = env.windowAvailable;
  JsonOut out;
  out.beginObject().textMember("product", "Varnek").numberMember("interfaceVersion", 1);
  out.member("version", env.version).member("commit", env.commit).member("configuration", env.configuration);
  out.member("architecture", env.architecture);
  if (!env.releaseDate.empty()) out.member("releaseDate", env.releaseDate);

  out.key("connection")
      .beginObject()
      .textMember("mode", window ? "gui" : "standalone")
      .boolMember("window", window);
  out.textMember("contextAvailable",
                 window ? "the main window's focused view" : "none - no Varnek window answers");
  if (!env.note.empty()) out.member("note", env.note);
  out.endObject();

  out.key("instance").beginObject().member("instanceId", env.instanceId).member("role", env.role);
  // Zero and an empty group id mean there is nothing to report, so the member is left out instead
  // of being written without a value.
  if (env.window != 0) out.numberMember("window", env.window);
  if (!env.groupId.empty()) out.member("groupId", env.groupId);
  out.endObject();

  out.key("broker").beginObject().member("instanceId", env.instanceId).member("role", env.role);
  out.member("transport", env.transport);
  out.textMember(
      "note", window
                  ? "the main Varnek window answers for its group; linked windows answer nothing themselves"
                  : "varnek mcp --stdio alone: no Varnek window answers");
  out.endObject();

  out.key("runtime")
      .beginObject()
      .member("runtimeMode", env.runtimeMode)
      .member("persistenceMode", env.persistenceMode);
  out.boolMember("outputRootAllowed", env.outputRootAllowed);
  // The runtime note exists in this mode only, and its text follows outputRootAllowed: files below
  // an approved root, or memory only with files refused.
  if (env.runtimeMode == u"forensic") {
    out.textMember(
        "note",
        env.outputRootAllowed
            ? "Forensic Mode: Varnek keeps its state in memory for this session (searches, alerts, formats "
              "and Metric Sets you save last for this session only); Evidence and reports are written only "
              "below the operator's approved output root"
            : "Forensic Mode, memory only: nothing is saved on this computer - what you save lasts for this "
              "session only, and Evidence or report files are refused (forensic_policy_denied)");
  }
  out.endObject();

  // Disabled rules do not count. With three rules, one of them disabled, enabledRoots is 2, or 0
  // when extended access is unavailable.
  const auto enabledRules = static_cast<std::uint64_t>(std::count_if(
      env.accessRules.begin(), env.accessRules.end(), [](const AiAccessRule& rule) { return rule.enabled; }));
  out.key("investigationScope").beginObject();
  out.textMember("mode", env.extendedAvailable ? "safeWorkspace+extended" : "safeWorkspace");
  out.boolMember("extendedAvailable", env.extendedAvailable);
  out.numberMember("enabledRoots", env.extendedAvailable ? enabledRules : 0).endObject();

  writeDataProtection(out, env);
  writeSourceCounts(out, workspace);
  // One entry is taken off for the main window, so three windows mean two linked ones. The empty
  // check is needed because the size is unsigned and 0 - 1 would wrap to a huge number.
  out.numberMember("linkedWindows", env.windows.empty() ? 0 : env.windows.size() - 1);
  out.textMember("counterNames", counterNamesText(env.counterNames));

  out.key("tools").beginArray();
  for (const ToolSpec& tool : toolTable()) out.textValue(tool.name);
  out.endArray();

  out.key("knowledge").beginObject();
  // Without a pack the answer gives the status text as the reason, and the version, topic and size
  // members are absent.
  if (const auto pack = loadedKnowledgePack(env)) {
    out.boolMember("available", true).member("productVersion", pack->file().productVersion);
    out.member("commit", pack->file().commit).numberMember("topics", pack->counts().topics);
    out.numberMember("compressedBytes", pack->file().compressedBytes).boolMember("offline", true);
    out.textMember("start",
                   "varnek_list_knowledge (featured topics), then varnek_get_knowledge "
                   "{\"id\":\"start/how-to-use-knowledge\"}");
  } else {
    out.boolMember("available", false).member("reason", knowledgePackStatusText());
  }
  out.endObject();

  out.key("limits").beginObject();
  for (const StatusLimit& limit : kStatusLimits) out.numberMember(limit.name, limit.value);
  out.endObject().endObject();
  return setToolResult(std::move(out.text));
}

// Needs only the environment, so it also answers when there is no workspace. No windows give an
// empty array and a count of 0.
ToolOutcome listInstances(std::string_view /*arguments*/, const InvestigationEnvironment& environment) {
  JsonOut out;
  out.beginObject().member("instanceId", environment.instanceId).member("role", environment.role);
  out.key("windows").beginArray();
  for (const auto& entry : environment.windows) {
    out.beginObject().key("source").beginObject();
    writeSource(out, entry.source);
    out.endObject().member("instanceId", entry.instanceId).member("role", entry.role);
    out.numberMember("window", entry.window).member("title", entry.title);
    out.boolMember("contextAvailable", entry.role == u"primary");
    out.key("sources").beginArray();
    // At most the first 64 names are listed, which bounds the answer for a window with many
    // sources.
    for (std::size_t i = 0; i < entry.sources.size() && i < 64; ++i) out.string(entry.sources[i]);
    out.endArray();
    // The index is checked against the full list, not the 64 names written above: with 80 sources
    // and index 70 in front, activeSource names one that the array leaves out.
    if (entry.activeSourceKnown && entry.activeSource < entry.sources.size())
      out.member("activeSource", entry.sources[entry.activeSource]);
    out.endObject();
  }
  out.endArray().numberMember("count", environment.windows.size()).endObject();
  return setToolResult(std::move(out.text));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kStatusTool = "varnek_status";
constexpr std::string_view kListInstancesTool = "varnek_list_instances";

const ToolRegistration& statusTool() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The language runs this initialization once even when several threads arrive together.
  static const ToolRegistration registration{
      toolRow(kStatusTool, "status", "Varnek status", kAreaStatus,
              "Tells which Varnek answers and what it can do: program and build, whether a Varnek window "
              "answers or "
              "only the standalone relay, this instance and window, how answers travel (stdio or http), the "
              "runtime "
              "mode, the investigation scope and AI data protection, how many sources and searches are open, "
              "every "
              "tool's name, whether the offline knowledge is there, and the size limits of answers. Call it "
              "first. "
              "Takes no arguments. Read-only.",
              kNoArguments),
      [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace* workspace) {
        // The check has to come before status, which ignores its arguments and would answer as if
        // none had been sent.
        if (auto refused = refuseArguments(arguments)) return ToolStart(std::move(*refused));
        return ToolStart(status(arguments, environment, workspace));
      },
      ToolTraceFamily::None, &areaActivityText};
  return registration;
}

const ToolRegistration& listInstancesTool() {
  static const ToolRegistration registration{
      toolRow(kListInstancesTool, "instances", "List Varnek windows", kAreaOther,
              "Lists the main Varnek window and its linked windows, each with its own source block, window "
              "number, "
              "title, the names of the sources it shows (at most 64 each) and the one in front. Only the "
              "main window "
              "answers tools; linked windows are listed so that you can tell the user where a source is "
              "shown. Takes "
              "no arguments. Read-only.",
              kNoArguments),
      [](std::string_view arguments, const InvestigationEnvironment& environment, Workspace*) {
        if (auto refused = refuseArguments(arguments)) return ToolStart(std::move(*refused));
        return ToolStart(listInstances(arguments, environment));
      },
      ToolTraceFamily::None, &areaActivityText};
  return registration;
}

}  // namespace qv::mcp::detail
