#include "mcp/tools/ToolSpec.h"

#include <array>
#include <vector>

#include "core/text/Utf.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRows.h"

namespace qv::mcp {

namespace {

// Made on first use (once, whichever thread asks first) rather than before main: the programs that
// never answer an AI client do not pay for it at every start.
std::vector<ToolSpec> madeToolTable() {
  std::vector<ToolSpec> rows;
  appendStatusAndSearchTools(rows);
  appendFormatAndAlertTools(rows);
  appendConfigurationTools(rows);
  return rows;
}

}  // namespace

std::span<const ToolSpec> toolTable() {
  static const std::vector<ToolSpec> rows = madeToolTable();
  return rows;
}

const ToolSpec* findTool(std::string_view name) {
  for (const ToolSpec& tool : toolTable()) {
    if (tool.name == name) return &tool;
  }
  return nullptr;
}

const ToolSpec* findToolByShortId(std::u16string_view shortId) {
  for (const ToolSpec& tool : toolTable()) {
    if (asciiToUtf16(tool.shortId) == shortId) return &tool;
  }
  return nullptr;
}

void writeToolsList(JsonOut& out) {
  out.key("tools").beginArray();
  for (const ToolSpec& tool : toolTable()) {
    out.beginObject().textMember("name", tool.name).textMember("title", tool.title);
    out.textMember("description", tool.description).key("inputSchema").raw(tool.inputSchema);
    out.key("annotations").beginObject().textMember("title", tool.title);
    out.boolMember("readOnlyHint", !tool.writes).boolMember("destructiveHint", tool.writes && !tool.additive);
    out.boolMember("idempotentHint", !tool.writes).boolMember("openWorldHint", false);
    out.endObject().endObject();
  }
  out.endArray();
}

std::string_view toolAreaName(unsigned area) {
  static constexpr std::array<std::string_view, 23> kNames = {
      "Status",         "Sources",        "Current context", "Record",  "Search",
      "Search results", "Aggregate",      "File discovery",  "Archive", "Log history",
      "File SHA-256",   "Process sample", "Metrics",         "Alert",   "Alert occurrence",
      "Activation",     "Evidence",       "AI knowledge",    "Format",  "Configuration",
      "Jobs",           "Investigation",  "Event Log"};
  return area < kNames.size() ? kNames[area] : std::string_view("Other");
}

}  // namespace qv::mcp
