/*
 * Runs the server over two file descriptors with two threads. The reader thread cuts the input
 * into lines and passes them through the bounded queue in ReaderState, noting cancelled request
 * keys as it goes; the calling thread takes the lines in order, has the server answer them and
 * writes the replies. Because the reader is ahead, a cancellation can be on record before the
 * reply to its request is written, and that reply is then dropped. At the end of input the queue
 * is still drained; a failed write ends serving at once.
 */
#include "mcp/stdio/StdioTransport.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "core/json/JsonParser.h"
#include "core/system/NamedThread.h"
#include "core/text/utf/Utf.h"
#include "mcp/server/JsonRpcError.h"

namespace qv::mcp {

namespace {

constexpr std::size_t kReadBlock = 65'536;
constexpr std::size_t kMaxQueuedLines = 64;
constexpr std::size_t kMaxCancelledKeys = 1'024;
constexpr std::size_t kWritePiece = 1'048'576;
constexpr int kExitMissingHandle = 5;
constexpr JsonLimits kCancelLimits{1'048'576, 128, 100'000};
// Stands for a line that grew past the limit; no JSON message is one byte 0x01.
constexpr std::string_view kTooLargeMarker("\x01", 1);
constexpr std::string_view kTooLargeReply =
    R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"The message is too large"}})";

// The mutex guards lines, cancelled and finished; stop is atomic because waitReadable reads it
// without the lock. lineQueued wakes serveLines, roomFreed wakes handOn.
struct ReaderState {
  std::mutex mutex;
  std::deque<std::string> lines;
  std::set<std::string> cancelled;
  bool finished = false;
  std::atomic<bool> stop{false};
  std::condition_variable lineQueued;
  std::condition_variable roomFreed;
};

// Waits until input is readable or the stop flag is set; the stop flag is looked at every 20 ms, which
// is how a blocked read is cancelled here.
bool waitReadable(int fd, const std::atomic<bool>& stop) {
  pollfd watch{fd, POLLIN, 0};
  while (!stop.load()) {
    // A result of 0 is a timeout and leads back to the flag. A hang-up also counts as ready, so
    // the read that follows reports the end of input.
    const int ready = ::poll(&watch, 1, 20);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
  return false;
}

bool handOn(ReaderState& state, std::string&& line) {
  std::unique_lock lock(state.mutex);
  // With 64 lines waiting the reader pauses here and takes no further input until serveLines
  // removes one.
  state.roomFreed.wait(lock, [&] { return state.lines.size() < kMaxQueuedLines || state.stop.load(); });
  if (state.stop.load()) return false;
  // Taken before the line is moved away below. The cancellation line is queued like any other;
  // without an id the server treats it as a notification and sends nothing.
  std::string key = cancelledRequestKey(line);
  if (!key.empty() && state.cancelled.size() < kMaxCancelledKeys) state.cancelled.insert(std::move(key));
  state.lines.push_back(std::move(line));
  state.lineQueued.notify_one();
  return true;
}

void readLines(ReaderState& state, int input) {
  std::string line;
  bool skipping = false;
  std::string block(kReadBlock, '\0');
  while (!state.stop.load()) {
    if (!waitReadable(input, state.stop)) return;
    const ssize_t got = ::read(input, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    for (ssize_t i = 0; i < got; ++i) {
      const char byte = block[static_cast<std::size_t>(i)];
      if (byte == '\n') {
        if (!line.empty() && line.back() == '\r' && line != kTooLargeMarker) line.pop_back();
        skipping = false;
        if (!line.empty() && !handOn(state, std::move(line))) return;
        // The string may have been moved from, so it is emptied explicitly. Between blocks it is
        // kept, which lets a message span several reads.
        line.clear();
        continue;
      }
      if (skipping) continue;
      line.push_back(byte);
      if (line.size() > kMaxMcpMessageBytes) {
        // The 4,194,305th byte replaces the line by the marker, and the rest up to the newline is
        // discarded, so memory stays bounded.
        line.assign(kTooLargeMarker);
        skipping = true;
      }
    }
  }
}

void runReader(ReaderState& state, int input) {
  try {
    readLines(state, input);
  } catch (...) {
    // The reader ends like at the end of input; the calling thread answers what is queued.
  }
  std::lock_guard lock(state.mutex);
  // Reached after an exception too; without it serveLines would wait forever on an empty queue.
  state.finished = true;
  state.lineQueued.notify_all();
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    // write may take just part of the text, so the loop continues with the remainder; an
    // interrupted call is repeated.
    const ssize_t put = ::write(fd, text.data(), std::min(text.size(), kWritePiece));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

void serveLines(McpServer& server, ReaderState& state, int output) {
  for (;;) {
    std::string line;
    {
      std::unique_lock lock(state.mutex);
      state.lineQueued.wait(lock, [&] { return !state.lines.empty() || state.finished; });
      // An empty queue here means the reader has finished, so lines read before the end of input
      // are still answered.
      if (state.lines.empty()) return;
      line = std::move(state.lines.front());
      state.lines.pop_front();
    }
    state.roomFreed.notify_one();
    // The lock is released by now, so the reader can queue lines and record a cancellation while
    // this one is being answered.
    const std::string key = requestIdKeyOf(line);
    std::string reply = line == kTooLargeMarker ? std::string(kTooLargeReply) : server.handleMessage(line);
    if (reply.empty()) continue;
    {
      std::lock_guard lock(state.mutex);
      // Erasing uses the key up: one recorded cancellation suppresses one reply.
      if (!key.empty() && state.cancelled.erase(key) > 0) continue;
    }
    for (char& c : reply) {
      // A line break would split the reply into two messages. JSON strings cannot hold a raw one,
      // so it can only stand between tokens, where a space means the same.
      if (c == '\n' || c == '\r') c = ' ';
    }
    reply.push_back('\n');
    if (!writeAll(output, reply)) return;
  }
}

}  // namespace

void writeStderr(StderrWriter& writer, std::string_view text) {
  if (writer.fd < 0 || writer.silenced) return;
  std::string line = "varnek mcp: ";
  line.append(text);
  line.push_back('\n');
  // The line that would cross the budget is replaced by the notice: "stopped" makes 20 bytes with
  // prefix and newline, so after 2,960 bytes it would reach 2,980 and the notice goes out instead.
  if (writer.written + line.size() > kStderrBudgetBytes) {
    line = "varnek mcp: further diagnostics are not written (stderr budget reached)\n";
    writer.silenced = true;
  }
  writer.written += line.size();
  (void)writeAll(writer.fd, line);
}

std::string cancelledRequestKey(std::string_view line) {
  // A plain search spares the parse for lines without the name. One that merely mentions it, in a
  // tool's arguments say, is sorted out by the method check below.
  if (line.find("notifications/cancelled") == std::string_view::npos) return {};
  if (line.size() > kCancelLimits.maxLength * 3) return {};
  const JsonParseResult parsed = parseJson(utf8ToUtf16(line), kCancelLimits);
  if (!parsed.node || parsed.node->kind != JsonKind::Object) return {};
  const JsonNode* method = JsonNode::find(&*parsed.node, u"method");
  if (!method || method->kind != JsonKind::String || method->text != u"notifications/cancelled") return {};
  return requestIdKey(JsonNode::findPath(&*parsed.node, {u"params", u"requestId"}));
}

int runMcpStdio(McpServer& server, StdioHandles handles) {
  if (handles.input < 0 || handles.output < 0) return kExitMissingHandle;
  // A client that closes its end must end the transport through a failed write, not kill the process.
  ::signal(SIGPIPE, SIG_IGN);
  StderrWriter diagnostics{handles.error};
  // The callback runs inside handleMessage on this same thread, so the writer needs no lock.
  server.setActivityCallback([&diagnostics](const McpActivity& activity) {
    const std::string line = formatActivityLine(activity);
    if (!line.empty()) writeStderr(diagnostics, line);
  });
  writeStderr(diagnostics, "ready (stdio)");
  ReaderState state;
  std::thread reader;
  try {
    reader = sys::startNamedThread("stdio-reader", [&state, &handles] { runReader(state, handles.input); });
  } catch (...) {
    writeStderr(diagnostics, "stopped: the input reader could not be started");
    return 0;
  }
  serveLines(server, state, handles.output);
  state.stop.store(true);
  state.roomFreed.notify_all();
  // The reader works on the local state, so it must have ended before this function returns.
  reader.join();
  writeStderr(diagnostics, "stopped");
  // The callback refers to the local diagnostics, which the server outlives.
  server.setActivityCallback({});
  return 0;
}

}  // namespace qv::mcp
