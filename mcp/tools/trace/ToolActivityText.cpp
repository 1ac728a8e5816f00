#include "mcp/tools/trace/ToolActivityText.h"

#include "ai/trace/TraceRecords.h"
#include "mcp/tools/trace/TraceFacts.h"

namespace qv::mcp {

namespace {

constexpr std::size_t kPredicateBound = 160;
constexpr std::u16string_view kToolPrefix = u"varnek_";

std::u16string orElse(const std::u16string& text, std::u16string_view fallback) {
  return text.empty() ? std::u16string(fallback) : text;
}

}  // namespace

std::u16string describeToolActivity(std::u16string_view tool, const TraceEvent& event,
                                    const std::optional<JsonNode>& arguments) {
  if (tool == u"varnek_search") {
    std::u16string text = u"Searched " + orElse(event.scope, u"the open sources");
    const std::u16string predicate =
        boundedJsonText(traceNode(arguments, {u"definition", u"predicate"}), kPredicateBound);
    if (!predicate.empty()) text += u" for " + predicate;
    return text;
  }
  if (tool == u"varnek_get_search" || tool == u"varnek_get_search_results") {
    constexpr std::size_t kActivityPrefix = 7;  // "search:"
    const std::u16string which = event.activity.size() > kActivityPrefix
                                     ? u"Search #" + event.activity.substr(kActivityPrefix)
                                     : std::u16string(u"a search");
    return u"Read " + which + u" again";
  }
  if (tool == u"varnek_aggregate") {
    const std::u16string searchId = traceText(arguments, {u"searchId"});
    std::u16string text =
        u"Aggregated " + (searchId.empty() ? std::u16string(u"matches") : u"Search #" + searchId);
    const std::u16string groupBy = traceArgValue(event, u"groupBy");
    if (!groupBy.empty()) text += u" by " + groupBy;
    return text;
  }
  if (tool == u"varnek_get_record") return u"Read a whole record";
  if (tool == u"varnek_get_records_around") return u"Read the records around a record";
  if (tool == u"varnek_hash_files")
    return event.phase == u"start" || event.activity.empty() ? u"Asked for the SHA-256 of files"
                                                             : u"Checked a SHA-256 request again";
  if (tool == u"varnek_sample_process") return u"Measured a process (Process Diagnostics)";
  if (tool == u"varnek_start_metric_monitoring") {
    const std::u16string set = traceArgValue(event, u"metricSetId");
    return set.empty() ? u"Started bounded metric monitoring"
                       : u"Started bounded metric monitoring of " + set;
  }
  if (tool == u"varnek_stop_metric_monitoring") return u"Stopped its metric monitoring";
  if (tool == u"varnek_query_event_log") return u"Read events of " + orElse(event.scope, u"an event log");
  if (tool == u"varnek_get_alert_occurrence") return u"Read an alert occurrence and why it fired";
  if (tool == u"varnek_list_activations") return u"Read what monitoring is active and why";
  if (tool == u"varnek_save_evidence") return u"Saved evidence";
  if (tool == u"varnek_get_knowledge") return u"Read Varnek's AI documentation";
  const std::u16string_view name = tool.starts_with(kToolPrefix) ? tool.substr(kToolPrefix.size()) : tool;
  return std::u16string(activityAreaName(static_cast<std::size_t>(event.operation))) + u": " +
         std::u16string(name);
}

}  // namespace qv::mcp
