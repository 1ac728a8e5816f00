/*
 * Writes JSON-RPC error responses and builds the instructions text that tells an AI client how to
 * use the tools. The two parts are independent of each other. The instructions are put together
 * once from fixed passages and from passages that depend on toolExists, so that optional advice
 * appears only where its tool answers. serverInstructions then hands out the same stored text on
 * every call.
 */
#include "mcp/server/JsonRpcError.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolSpec.h"
#include "mcp/tools/alerts/AlertProposal.h"
#include "mcp/tools/eventlog/EventQuery.h"
#include "mcp/tools/files/HashFiles.h"
#include "mcp/tools/formats/FormatTools.h"
#include "mcp/tools/knowledge/KnowledgeTools.h"
#include "mcp/tools/metrics/MetricMonitoringTools.h"
#include "mcp/tools/search/SearchTools.h"

namespace qv::mcp {

// The id and the data are inserted raw, so both must be JSON already: an id of 7 is passed as 7, a
// text id with its quotes, a missing id as null. Empty data leaves the member out.
void writeJsonRpcError(JsonOut& out, std::string_view idJson, int code, std::string_view message,
                       std::string_view data) {
  out.beginObject().textMember("jsonrpc", "2.0").key("id").raw(idJson).key("error").beginObject();
  out.intMember("code", code).textMember("message", message);
  if (!data.empty()) out.key("data").raw(data);
  out.endObject().endObject();
}

std::string jsonRpcErrorText(std::string_view idJson, int code, std::string_view message,
                             std::string_view data) {
  JsonOut out;
  writeJsonRpcError(out, idJson, code, message, data);
  // The text is a member of a local object, which a return does not move by itself; std::move
  // saves the copy.
  return std::move(out.text);
}

namespace {

bool allAnswer(std::initializer_list<std::string_view> tools) {
  return std::all_of(tools.begin(), tools.end(), [](std::string_view tool) { return toolExists(tool); });
}

// The tools named in a list, each only when this build has it, joined by ", ".
std::string answeringOf(std::initializer_list<std::string_view> tools) {
  std::string text;
  for (const std::string_view tool : tools) {
    if (!toolExists(tool)) continue;
    if (!text.empty()) text += ", ";
    text += tool;
  }
  return text;
}

// Some tool names are spelled out in the passages while the checks use constants, so renaming a
// tool means changing both. Passages follow one another directly, so each ends with its own space,
// except the last.
std::string buildInstructions() {
  std::string text =
      "Varnek is a native Linux log investigation workstation (huge and live log files, the system journal "
      "and saved event logs - .evtx and .journal files, system metrics). "
      "These tools read what the user has open in Varnek - bounded answers. "
      "A few tools save configuration (custom formats, Saved Searches, Metric Sets, alerts), each only when "
      "the user allowed that kind in Varnek (otherwise not_allowed) - ";
  const std::string checks = answeringOf({detail::kValidateFormatTool, detail::kValidateAlertTool});
  // With one of the two check tools present only that one is named; with neither, the sentence
  // shrinks to asking the user.
  text += checks.empty() ? "ask the user before saving. "
                         : "check first (" + checks + ") and ask the user before saving. ";
  text +=
      "Start with varnek_status (is a Varnek window connected, what can it do), then varnek_list_sources "
      "(the open logs, event logs and Metrics Views) and varnek_get_current_context (the record or event the "
      "user is looking at right now - the whole logical record, its fields and time). ";
  // Both tools are required because the passage sends the client from one to the other: find a
  // topic, then read it.
  const bool knowledge = allAnswer({detail::kListKnowledgeTool, detail::kGetKnowledgeTool});
  if (knowledge) {
    text +=
        "Varnek carries its own documentation for this exact version, offline: varnek_list_knowledge finds "
        "topics (scopes, archives, rotating logs, evidence, permissions, each tool's reference) and "
        "varnek_get_knowledge reads one - prefer it over memory or the web for what Varnek means, and never "
        "shell out to unpack archives Varnek reads itself (concepts/archives). ";
  }
  // Varnek's own way of each common chore, offered only where this build answers the tool.
  std::vector<std::string> chores;
  if (toolExists(detail::kAggregateTool))
    chores.push_back("per-minute counts and top keys (varnek_aggregate, a search's aggregate)");
  // Either tool is enough for this chore, and the brackets name just those that answer.
  if (const std::string process =
          answeringOf({detail::kSampleProcessTool, detail::kStartMetricMonitoringTool});
      !process.empty())
    chores.push_back("a process's CPU and memory (" + process + ")");
  if (toolExists(detail::kQueryEventLogTool))
    chores.push_back("the system journal and event logs (varnek_query_event_log)");
  if (toolExists(detail::kSaveAlertTool)) chores.push_back("watching for a future condition (an alert)");
  if (toolExists(detail::kHashFilesTool)) chores.push_back("file SHA-256 (varnek_hash_files)");
  // With no chores the whole sentence is dropped, so its opening never stands without a list.
  if (!chores.empty()) {
    text += "Use Varnek's own tool before a script or the shell: ";
    for (std::size_t i = 0; i < chores.size(); ++i) text += (i == 0 ? "" : ", ") + chores[i];
    // The recipes topic is mentioned only when the knowledge tools can read it; otherwise the list
    // just ends with a full stop.
    text += knowledge ? " - workflows/investigation-recipes lists them. " : ". ";
  }
  text +=
      "A refusal's error.details says which permission or rule the user would change (operatorAction): ask "
      "the user. "
      "Text and fields may be cut to the limits shown in status: fields marked truncated say so. "
      "Source ids are valid only while this Varnek runs. "
      "Every result and every error carries a source object - the Varnek that produced it: source.nodeId "
      "(one Varnek data folder on one computer, stable) and source.instanceId (one run of Varnek) are its "
      "technical origin; displayName, nodeName, instanceName, userName and userDomain are labels the user "
      "chose to show, never unique keys. "
      "Never infer source identity from previous tool calls. "
      "Read the source object returned with the data. "
      "The Varnek that carries an answer is not necessarily the one that produced its data: an incident's "
      "origin, and each window of varnek_list_instances, name their own.";
  return text;
}

}  // namespace

std::string_view serverInstructions() {
  // Built on the first call, and C++ lets only one thread do it. The returned view stays valid
  // because the string lives until the program ends, but a later change in what toolExists answers
  // would not show.
  static const std::string kText = buildInstructions();
  return kText;
}

}  // namespace qv::mcp
