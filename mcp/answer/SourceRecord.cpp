/*
 * Builds the source object in two steps. buildSourceRecord decides what may be shown and leaves
 * the rest empty; writeSource then skips the optional fields that are empty. An empty field can
 * thus mean withheld as well as unknown.
 */
#include "mcp/answer/SourceRecord.h"

#include "core/text/utf/Utf.h"
#include "mcp/json/JsonOut.h"
#include "mcp/naming/McpDisplayName.h"

namespace qv::mcp {

SourceRecord buildSourceRecord(const NodeRecord& node, const SourceExposure& exposure,
                               std::u16string_view displayName, std::u16string_view instanceId,
                               std::u16string_view role, std::uint32_t windowNumber) {
  SourceRecord record;
  record.nodeId = node.nodeId;
  record.instanceId = instanceId;
  record.role = role;
  // Window number 0 stands for no number, and the record then carries no instance name.
  if (windowNumber != 0) record.instanceName = u"Window " + asciiToUtf16(std::to_string(windowNumber));
  // A display name that does not pass the check is left out without an error.
  if (checkDisplayName(displayName)) record.displayName = trimDisplayName(displayName);
  if (exposure.computerName) record.nodeName = node.computerName;
  if (exposure.userName) record.userName = node.userName;
  if (exposure.userDomain) record.userDomain = node.userDomain;
  return record;
}

// The caller must have opened the object and must close it, as sourceJson does.
void writeSource(JsonOut& out, const SourceRecord& record) {
  out.member("nodeId", record.nodeId).member("instanceId", record.instanceId).member("role", record.role);
  const auto optional = [&out](std::string_view name, const std::u16string& value) {
    if (!value.empty()) out.member(name, value);
  };
  optional("instanceName", record.instanceName);
  optional("displayName", record.displayName);
  optional("nodeName", record.nodeName);
  optional("userName", record.userName);
  optional("userDomain", record.userDomain);
}

std::string sourceJson(const SourceRecord& record) {
  JsonOut out;
  out.beginObject();
  writeSource(out, record);
  out.endObject();
  return std::move(out.text);
}

}  // namespace qv::mcp
