#pragma once
// The tool table: the one list of the tools AI clients can call, in listing order. Filled once from the
// tools' registrations (initToolTable) and never changed after, so any thread reads it without a lock.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv::mcp {

struct JsonOut;

struct ToolSpec {
  std::string_view name;     // varnek_ and snake_case
  std::string_view shortId;  // names the tool in the request the relay and the HTTP backend send
  std::string_view title;
  std::string_view description;
  std::string_view inputSchema;  // a JSON Schema of the arguments, ready JSON text
  bool writes = false;
  bool additive = false;         // a writing tool that only adds or marks, never destroys
  bool local = false;            // the relay answers it itself; its answer skips the data protection
  std::string_view settingsKey;  // the permission a writing tool needs; empty for none
  std::uint8_t area = 0;         // the activity area (toolAreaName)
};

// The table in listing order.
std::span<const ToolSpec> toolTable();

// Exact, case-sensitive; null when no tool has that name.
const ToolSpec* findTool(std::string_view name);
// Whether the table has a tool of that name: every tool in it is answered.
bool toolExists(std::string_view name);
// The row whose short id equals the name the window was sent.
const ToolSpec* findToolByShortId(std::u16string_view shortId);

// Writes the member "tools" of a tools/list result.
void writeToolsList(JsonOut& out);

// The display name of an activity area; "Other" from 23 on.
std::string_view toolAreaName(unsigned area);

}  // namespace qv::mcp
