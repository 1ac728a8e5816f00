// Opens arbitrary bytes as a saved .evtx log, the road a user's file takes: libevtx reads the records in
// a reader process under its limits (this executable in the reader role) and our XML reader their event
// XML. Every answer must be an error or events, each asked for again without a fault; the chunk scan must
// stay inside the file. A fault of libevtx ends only the reader, so the fuzzing goes on past it.
//
// The input is the file without its padding, so that inputs stay a few kilobytes where a file is at least
// 68 KB: its first 128 bytes are the file header (the rest of its 4 KB block is zeros), then each chunk is
// a 16-bit little-endian length and that many bytes, filled with zeros to the chunk's 64 KB. Seeds in this
// form are made from real saved logs by fuzz/evtx-seeds.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "eventlog/evtx/EvtxChannel.h"
#include "eventlog/evtx/EvtxChunkScan.h"
#include "eventlog/evtx/EvtxReaderChild.h"
#include "eventlog/evtx/EvtxReaderLimits.h"
#include "eventlog/evtx/EvtxReaderProcess.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr std::size_t kHeaderBytes = 128;
constexpr std::size_t kHeaderBlock = 4096;
constexpr std::size_t kChunkBytes = 65536;
constexpr std::size_t kMostChunks = 16;

// The whole file that the compact input stands for.
std::vector<std::uint8_t> expandInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> file(kHeaderBlock, 0);
  const std::size_t header = std::min(size, kHeaderBytes);
  std::copy(data, data + header, file.begin());
  std::size_t at = header;
  for (std::size_t chunk = 0; chunk < kMostChunks && at + 2 <= size; ++chunk) {
    const std::size_t length = std::min<std::size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
    at += 2;
    const std::size_t start = file.size();
    file.resize(start + kChunkBytes, 0);
    std::copy(data + at, data + at + length, file.begin() + static_cast<std::ptrdiff_t>(start));
    at += length;
  }
  return file;
}

std::string selfPath() {
  std::string buffer(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  buffer.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return buffer;
}

// The input's file, named so that the reader process can open it: one per fuzzing process.
std::string& inputPath() {
  static std::string path;
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (*argc == 2 && qv::kEvtxReaderRole == (*argv)[1]) ::_exit(qv::runEvtxReaderChild());
  qv::setEvtxReaderExecutable(selfPath());
  std::string pattern = "/tmp/varnek-evtx-fuzz-XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  require(fd >= 0);
  ::close(fd);
  inputPath() = pattern;
  std::atexit([] { ::unlink(inputPath().c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = inputPath();
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return 0;
  const std::vector<std::uint8_t> file = expandInput(data, size);
  std::size_t written = 0;
  while (written < file.size()) {
    const ssize_t n = ::write(fd, file.data() + written, file.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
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
  return 0;
}
