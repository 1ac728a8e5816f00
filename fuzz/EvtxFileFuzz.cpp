// Opens arbitrary bytes as a saved .evtx log, the road a user's file takes: libevtx reads the records
// and our XML reader their event XML. Every answer must be an error or events, each asked for again without a
// fault; the chunk scan must stay inside the file.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/text/Utf.h"
#include "eventlog/evtx/EvtxChannel.h"
#include "eventlog/evtx/EvtxChunkScan.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = ::memfd_create("evtx-fuzz", 0);
  if (fd < 0) return 0;
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(fd, data + written, size - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const qv::EvtxChunkScan scan = qv::scanEvtxChunks(path);
  for (const auto& chunk : scan.damaged) require(chunk.index < scan.chunks);
  qv::EventLogSource source;
  source.kind = qv::EventLogSourceKind::LogFile;
  source.path = qv::utf8ToUtf16(path);
  if (auto channel = qv::openEvtxChannel(source)) {
    qv::IEventChannel& log = **channel;
    log.setFormatMessages(true);
    std::vector<qv::ChannelEvent> events;
    if (log.query(u"*[System[Level<=3]] or *[EventData[Data]]", true)) {
      while (events.size() < 10'000) {
        const auto got = log.nextFromQuery(events, 64);
        if (!got || *got == 0) break;
      }
    }
    // Damaged files may repeat a record id: rendering must answer, not always succeed.
    for (const qv::ChannelEvent& event : events) (void)log.renderEvent(event.row.recordId);
    (void)log.readNotice();
  }
  ::close(fd);
  return 0;
}
