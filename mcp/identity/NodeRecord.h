#pragma once
// What a window or relay process knows about the node it answers for: the node id, the computer's
// name, and the user's name and domain once a setting asks to show them.

#include <string>

#include "core/ids/TraceOrigin.h"

namespace qv {

struct NodeRecord {
  std::u16string nodeId;
  bool inDataFolder = false;
  std::u16string computerName;
  std::u16string userName;
  std::u16string userDomain;
  bool accountLookedUp = false;
};

struct ProcessAccount {
  std::u16string name;
  std::u16string domain;
};

// The host's fully qualified name when it has one, else its short name, else empty.
std::u16string computerName();
// The account the process runs as; the domain is the host's NIS domain when it has one. Empty on failure.
ProcessAccount processAccount();
// Looks the account up once, when a setting first asks to show it.
void ensureAccountLookedUp(NodeRecord& node);

namespace mcp {

// "stdio:pid:<relay>", "http:session:<identity>" or "http:stateless": tells clients apart in the trace.
std::u16string clientIdentity(const TraceOrigin& origin);

}  // namespace mcp

}  // namespace qv
