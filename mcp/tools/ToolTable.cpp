#include "mcp/tools/ToolSpec.h"

#include <array>
#include <vector>

#include "core/text/Utf.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRows.h"

namespace qv::mcp {

namespace {

std::vector<ToolSpec>& table() {
  static std::vector<ToolSpec> rows;
  return rows;
}

// Filled before main: every later reader sees the finished table.
const bool kTableFilled = (initToolTable(), true);

}  // namespace

void initToolTable() {
  std::vector<ToolSpec>& rows = table();
  if (!rows.empty()) return;
  appendStatusAndSearchTools(rows);
  appendFormatAndAlertTools(rows);
  appendConfigurationTools(rows);
}

std::span<const ToolSpec> toolTable() {
  (void)kTableFilled;
  return table();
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
