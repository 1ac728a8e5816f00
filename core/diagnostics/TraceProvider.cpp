/*
 * Writes trace events as JSON lines to a file of the program's own. Each trace function first
 * tests the enabled level without a lock, then builds its line from the common head and its own
 * fields, and writeEvent appends the line under a mutex. enableTraceSession puts the file in place
 * before it publishes the level, and disableTraceSession goes the other way round, so a writer
 * that sees the level normally finds a file.
 */
#include "core/diagnostics/TraceProvider.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "core/diagnostics/PerfClock.h"
#include "core/files/FileHelpers.h"
#include "core/json/JsonObjectWriter.h"
#include "core/system/FileCalls.h"
#include "core/system/UniqueHandle.h"

namespace qv {

namespace {

// One more than the highest level, 255, so a request for level 0 admits as much as one for 255.
constexpr std::uint32_t kAllLevels = 256;

// The lock keeps the file from being replaced or closed while a line is being written to it.
struct TraceFile {
  std::mutex lock;
  UniqueHandle file;
};

TraceFile& traceFile() {
  static TraceFile instance;
  return instance;
}

// The common head of every event line: what an event record of the provider carries besides its fields.
JsonObjectWriter eventHead(std::string_view name) {
  JsonObjectWriter writer;
  writer.member("provider", kTraceProviderName);
  writer.member("event", name);
  writer.unsignedMember("channel", kTraceEventChannel);
  writer.unsignedMember("level", kTraceEventLevel);
  writer.unsignedMember("opcode", 0);
  writer.unsignedMember("keyword", 0);
  // Taken before the file's lock, so lines of different threads may stand in the file slightly out
  // of stamp order.
  writer.intMember("stamp", perfCounterNow());
  return writer;
}

void writeEvent(JsonObjectWriter& writer) {
  // The line is completed before the lock is taken, so other threads wait only for the write
  // itself.
  std::string line = writer.finish();
  line.push_back('\n');
  TraceFile& trace = traceFile();
  std::lock_guard guard(trace.lock);
  // The level was tested without the lock, so the session may have ended since; the event is then
  // dropped.
  if (!trace.file) return;
  // A lost diagnostics line is not worth failing the traced work for.
  static_cast<void>(sys::writeAll(trace.file.get(), line, "TraceProvider: write"));
}

// The shared body of the two search events, which differ only in the event name and in the name of
// the state field.
void searchEvent(std::string_view name, std::string_view stateName, std::uint64_t session, std::int32_t state,
                 std::uint64_t bytes, std::uint64_t lines, std::uint64_t records, std::uint64_t matches,
                 std::uint64_t micros) {
  JsonObjectWriter writer = eventHead(name);
  writer.unsignedMember("Session", session);
  writer.intMember(stateName, state);
  writer.unsignedMember("Bytes", bytes);
  writer.unsignedMember("Lines", lines);
  writer.unsignedMember("Records", records);
  writer.unsignedMember("Matches", matches);
  writer.unsignedMember("Microseconds", micros);
  writeEvent(writer);
}

}  // namespace

TraceProviderState& traceProvider() {
  static TraceProviderState state;
  return state;
}

std::optional<std::uint8_t> requestedTraceLevel() {
  const char* value = std::getenv("VARNEK_TRACE");
  if (value == nullptr || *value == '\0') return std::nullopt;
  char* end = nullptr;
  const long level = std::strtol(value, &end, 10);
  // The number must reach to the end of the value: "3" gives 3, while "3x", "-1", "300" and
  // "verbose" give 0, which enables every level. A number too large for long is caught by the
  // range test, because strtol then returns the limit of the type.
  if (end == value || *end != '\0' || level < 0 || level > 255) return std::uint8_t{0};
  return static_cast<std::uint8_t>(level);
}

Status enableTraceSession(std::u16string_view path, std::uint8_t level, std::uint64_t matchAnyKeyword,
                          std::uint64_t matchAllKeyword) {
  // Ends the running session before the open is tried, so a refused or failed open leaves tracing
  // off instead of continuing in the old file.
  disableTraceSession();
  auto file = createFileChecked(path, O_WRONLY | O_APPEND | O_CREAT);
  if (!file) return file.error();
  {
    TraceFile& trace = traceFile();
    std::lock_guard guard(trace.lock);
    trace.file = std::move(*file);
  }
  TraceProviderState& state = traceProvider();
  state.matchAnyKeyword.store(matchAnyKeyword, std::memory_order_relaxed);
  state.matchAllKeyword.store(matchAllKeyword, std::memory_order_relaxed);
  // Stored last and with release order: a thread that reads this level with acquire also sees the
  // masks stored above.
  state.levelPlusOne.store(level == 0 ? kAllLevels : level + 1u, std::memory_order_release);
  return {};
}

void disableTraceSession() {
  // Cleared first so that new events stop at the level test; taking the lock then waits for a line
  // in progress before the file is closed.
  traceProvider().levelPlusOne.store(0, std::memory_order_release);
  TraceFile& trace = traceFile();
  std::lock_guard guard(trace.lock);
  trace.file.reset();
}

// Level 5 is stored as 6 and passes, level 4 is stored as 5 and does not, and the 0 of a disabled
// provider never does.
bool traceEventsEnabled() {
  // Events carry keyword 0, which every keyword mask admits: only the level decides.
  return traceProvider().levelPlusOne.load(std::memory_order_acquire) > kTraceEventLevel;
}

void traceSearchFinished(std::uint64_t session, std::int32_t state, std::uint64_t bytes, std::uint64_t lines,
                         std::uint64_t records, std::uint64_t matches, std::uint64_t micros) {
  // Tested before anything is built, so a disabled provider costs one atomic load per call.
  if (!traceEventsEnabled()) return;
  searchEvent("SearchFinished", "State", session, state, bytes, lines, records, matches, micros);
}

void traceSearchSlice(std::uint64_t session, std::int32_t outcome, std::uint64_t bytes, std::uint64_t lines,
                      std::uint64_t records, std::uint64_t matches, std::uint64_t micros) {
  if (!traceEventsEnabled()) return;
  searchEvent("SearchSlice", "Outcome", session, outcome, bytes, lines, records, matches, micros);
}

// Carries no session number, so these lines cannot be matched to a session by their fields as the
// search events can.
void traceEvidenceSlice(std::uint64_t micros, bool more) {
  if (!traceEventsEnabled()) return;
  JsonObjectWriter writer = eventHead("EvidenceSlice");
  writer.unsignedMember("Microseconds", micros);
  writer.boolMember("More", more);
  writeEvent(writer);
}

// Records the sizes of the request and the response, not their text.
void traceMcpCall(std::string_view toolUtf8, std::uint64_t requestBytes, std::uint64_t responseBytes,
                  std::uint64_t micros, bool ok) {
  if (!traceEventsEnabled()) return;
  JsonObjectWriter writer = eventHead("McpCall");
  writer.member("Tool", toolUtf8);
  writer.unsignedMember("RequestBytes", requestBytes);
  writer.unsignedMember("ResponseBytes", responseBytes);
  writer.unsignedMember("Microseconds", micros);
  writer.boolMember("Ok", ok);
  writeEvent(writer);
}

void traceHttpConnection(std::uint64_t connection, std::uint32_t kind, std::string_view peer,
                         std::string_view trace, std::int32_t status, std::uint64_t bytes,
                         std::int32_t error) {
  if (!traceEventsEnabled()) return;
  JsonObjectWriter writer = eventHead("HttpConnection");
  writer.unsignedMember("Connection", connection);
  // Written as the bare number, without a range check.
  writer.unsignedMember("Kind", kind);
  writer.member("Peer", peer);
  writer.member("Trace", trace);
  writer.intMember("Status", status);
  writer.unsignedMember("Bytes", bytes);
  writer.intMember("Error", error);
  writeEvent(writer);
}

}  // namespace qv
