#pragma once
// Where a tool call came from: the transport, the relay process or HTTP session and client, and the
// window that answered it.

#include <cstdint>
#include <string>

namespace qv {

struct TraceOrigin {
  std::uint8_t transport = 0;  // 0 stdio (a relay), 1 HTTP
  std::uint32_t relayPid = 0;  // 0 for HTTP
  std::u16string session;      // the HTTP session's client identity; empty for stdio and stateless calls
  std::u16string client;       // the name from the client's last initialize; empty for stdio
  std::u16string nodeId;
  std::u16string instanceId;

  friend bool operator==(const TraceOrigin&, const TraceOrigin&) = default;
};

inline constexpr std::uint8_t kTraceTransportStdio = 0;
inline constexpr std::uint8_t kTraceTransportHttp = 1;

}  // namespace qv
