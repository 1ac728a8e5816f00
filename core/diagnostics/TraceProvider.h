#pragma once
// The "Varnek" event provider: events about searches, evidence capture, MCP calls and the MCP HTTP
// listener's connections. There is no kernel tracing here; a trace session is the program's own trace
// file, enabled with a level and keyword masks, and each event is one JSON line in it with the event's
// fields in order.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/Result.h"

namespace qv {

inline constexpr std::string_view kTraceProviderName = "Varnek";
inline constexpr std::uint8_t kTraceEventChannel = 11;
inline constexpr std::uint8_t kTraceEventLevel = 5;  // verbose

// The enable state: the enabled level plus one (256 for all levels, 0 when disabled) and the keyword
// masks. Written by enable and disable, read by the writers without a lock.
struct TraceProviderState {
  std::atomic<std::uint32_t> levelPlusOne{0};
  std::atomic<std::uint64_t> matchAnyKeyword{0};
  std::atomic<std::uint64_t> matchAllKeyword{0};
};

TraceProviderState& traceProvider();

// The file a session of the program's own writes, in its logs folder.
inline constexpr char16_t kTraceFileName[] = u"varnek-trace.jsonl";

// The level a trace session is asked for with the environment variable VARNEK_TRACE: its value as a
// number from 0 to 255 (0 for every level), any other non-empty value every level; none when the
// variable is missing or empty.
std::optional<std::uint8_t> requestedTraceLevel();

// Starts a trace session writing to `path` (appended; created through the checked file helpers, so a
// Forensic Mode session decides). Level 0 enables every level. Replaces a running session.
Status enableTraceSession(std::u16string_view path, std::uint8_t level, std::uint64_t matchAnyKeyword = 0,
                          std::uint64_t matchAllKeyword = 0);
void disableTraceSession();
// Whether events of the provider's level reach a session.
bool traceEventsEnabled();

void traceSearchFinished(std::uint64_t session, std::int32_t state, std::uint64_t bytes, std::uint64_t lines,
                         std::uint64_t records, std::uint64_t matches, std::uint64_t micros);
void traceSearchSlice(std::uint64_t session, std::int32_t outcome, std::uint64_t bytes, std::uint64_t lines,
                      std::uint64_t records, std::uint64_t matches, std::uint64_t micros);
void traceEvidenceSlice(std::uint64_t micros, bool more);
void traceMcpCall(std::string_view toolUtf8, std::uint64_t requestBytes, std::uint64_t responseBytes,
                  std::uint64_t micros, bool ok);
// One event of the MCP HTTP listener: the connection's number, the event kind (0 accepted to 9 closed),
// the peer, the request's trace text, a status, a byte count and an error number.
void traceHttpConnection(std::uint64_t connection, std::uint32_t kind, std::string_view peer,
                         std::string_view trace, std::int32_t status, std::uint64_t bytes,
                         std::int32_t error);

}  // namespace qv
