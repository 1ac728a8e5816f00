// Reads arbitrary bytes as a message from another process and checks what must hold of every answer:
// a decoded command encodes to a message that decodes again to the same command, a refusal is always an
// invalid-data error, and the header check agrees with the decoder about the length.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "ipc/message/IpcCodec.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool sameCommand(const qv::IpcCommand& a, const qv::IpcCommand& b) {
  return a.kind == b.kind && a.flags == b.flags && a.encoding == b.encoding && a.rotation == b.rotation &&
         a.paths == b.paths && a.formatKey == b.formatKey && a.line == b.line && a.offset == b.offset &&
         a.length == b.length && a.searchText == b.searchText && a.filePattern == b.filePattern &&
         a.contentText == b.contentText && a.eventSource == b.eventSource &&
         a.eventHistory == b.eventHistory && a.eventLevels == b.eventLevels &&
         a.eventProviders == b.eventProviders && a.eventIds == b.eventIds && a.xpath == b.xpath &&
         a.instanceId == b.instanceId && a.groupId == b.groupId && a.windowNumber == b.windowNumber &&
         a.title == b.title && a.activeSource == b.activeSource && a.windowHandle == b.windowHandle &&
         a.nodeId == b.nodeId && a.queryName == b.queryName && a.queryArguments == b.queryArguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto decoded = qv::decodeIpcCommand(bytes);
  if (decoded) {
    const auto length = qv::checkIpcHeader(bytes);
    require(length && *length == size);
    const auto again = qv::decodeIpcCommand(qv::encodeIpcCommand(*decoded));
    require(again && sameCommand(*decoded, *again));
  } else {
    require(decoded.error().kind == qv::ErrorKind::InvalidData);
  }
  const auto reply = qv::parseIpcQueryReply(bytes);
  if (reply) require(reply->text.size() + 8 == size);
  return 0;
}
