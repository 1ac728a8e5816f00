#pragma once
// The `source` object that heads every answer to an AI client: which node and which run of Varnek
// produced it, and the labels the user chose to show.

#include <cstdint>
#include <optional>
#include <string>

#include "mcp/identity/NodeRecord.h"

namespace qv::mcp {

struct JsonOut;

struct SourceRecord {
  std::u16string nodeId;
  std::u16string instanceId;
  std::u16string role;          // "primary", "linked" or "standalone"
  std::u16string instanceName;  // "Window N"
  std::u16string displayName;
  std::u16string nodeName;
  std::u16string userName;
  std::u16string userDomain;
};

struct SourceExposure {
  bool computerName = false;
  bool userName = false;
  bool userDomain = false;
};

SourceRecord buildSourceRecord(const NodeRecord& node, const SourceExposure& exposure,
                               std::u16string_view displayName, std::u16string_view instanceId,
                               std::u16string_view role, std::uint32_t windowNumber);

// The members of the object (always nodeId, instanceId, role; the others when not empty).
void writeSource(JsonOut& out, const SourceRecord& record);
std::string sourceJson(const SourceRecord& record);

}  // namespace qv::mcp
