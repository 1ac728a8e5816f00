#pragma once
// Where one tool call of an AI client came from, and which window answered it. The investigation
// journal stores these fields under the same names.

#include <cstdint>
#include <string>

namespace qv {

struct TraceOrigin {
  enum : std::uint8_t { Stdio = 0, Http = 1 };

  std::uint8_t transport = Stdio;
  std::uint32_t relayPid = 0;  // the relay that sent the call over the pipe; 0 for HTTP
  std::u16string session;      // the HTTP session's client identity ("s-" and 12 hex digits); else empty
  std::u16string client;       // the client's name from its last initialize; empty for stdio
  std::u16string nodeId;       // of the answering window
  std::u16string instanceId;   // of the answering window
};

}  // namespace qv
