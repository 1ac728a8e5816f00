#include "mcp/answer/SourceRecord.h"

#include "core/text/Utf.h"
#include "mcp/json/JsonOut.h"

namespace qv::mcp {

namespace {

std::u16string_view trimmed(std::u16string_view text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::u16string> checkDisplayName(std::u16string_view text) {
  text = trimmed(text);
  if (text.size() > 64) return u"at most 64 characters";
  for (const char16_t c : text) {
    if (c < 0x20 || c == 0x7F) return u"no control characters";
  }
  return std::nullopt;
}

SourceRecord buildSourceRecord(const NodeRecord& node, const SourceExposure& exposure,
                               std::u16string_view displayName, std::u16string_view instanceId,
                               std::u16string_view role, std::uint32_t windowNumber) {
  SourceRecord record;
  record.nodeId = node.nodeId;
  record.instanceId = instanceId;
  record.role = role;
  if (windowNumber != 0) record.instanceName = u"Window " + asciiToUtf16(std::to_string(windowNumber));
  if (!checkDisplayName(displayName)) record.displayName = trimmed(displayName);
  if (exposure.computerName) record.nodeName = node.computerName;
  if (exposure.userName) record.userName = node.userName;
  if (exposure.userDomain) record.userDomain = node.userDomain;
  return record;
}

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
