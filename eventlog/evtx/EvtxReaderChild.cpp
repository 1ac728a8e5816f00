/*
 * Answers saved-log requests from one socket, one at a time, until the other end closes it. The
 * library is loaded, the limits set and the socket checked before the first frame is read. An Open
 * must succeed before Ids or Records are answered, and the next Open replaces the log. A malformed
 * or untimely request ends the process with an exit code that the parent turns into its error.
 */
#include "eventlog/evtx/EvtxReaderChild.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "eventlog/evtx/EvtxFrameStream.h"
#include "eventlog/evtx/EvtxLibrary.h"
#include "eventlog/evtx/EvtxLogReader.h"
#include "eventlog/evtx/EvtxReaderLimits.h"

namespace qv {
namespace {

// Small records share one write up to about this size; a single large record may pass it.
constexpr std::size_t kFlushBytes = 1 << 20;

class EvtxReaderService {
 public:
  explicit EvtxReaderService(int socket) : stream_(socket) {}

  int serve() {
    for (;;) {
      // No time limit here: an idle reader waits for its next log as long as the parent keeps it.
      const EvtxStreamResult got = stream_.readFrame(kEvtxMaxRequestBytes, -1);
      if (got == EvtxStreamResult::Closed) return 0;
      if (got != EvtxStreamResult::Frame || !answer()) return kEvtxReaderBadRequestExit;
    }
  }

 private:
  bool answer() {
    EvtxPayloadReader request(stream_.payload());
    switch (stream_.head().type) {
      case EvtxFrame::Open:
        return open(request);
      case EvtxFrame::Ids:
        return log_.isOpen() && sendIds();
      case EvtxFrame::Records:
        return log_.isOpen() && sendRecords(request);
      default:
        return false;
    }
  }

  bool open(EvtxPayloadReader& request) {
    const auto padded = request.get<std::uint64_t>();
    if (!padded) return false;
    const std::string path(request.rest());
    // Renewed before the open, which already spends time on the log; the Ids and Records requests
    // after it draw on the same allowance.
    renewEvtxReaderCpuLimit();
    const std::uint32_t code = log_.open(path, *padded);
    // A refused log is answered too, with its code and a count of 0, and the reader stays ready
    // for another Open.
    writer_.clear();
    writer_.begin(EvtxFrame::Opened);
    writer_.put(code);
    writer_.put(static_cast<std::uint64_t>(log_.recordCount()));
    writer_.put(static_cast<std::uint8_t>(log_.readPaddedCopy() ? 1 : 0));
    writer_.end();
    return stream_.writeAll(writer_.bytes());
  }

  bool sendIds() {
    std::vector<std::optional<std::uint64_t>> ids;
    log_.recordIds(ids);
    const std::size_t count = ids.size();
    // With 5,000 records the first batch starts at 0 and holds 4,096, the second starts at 4,096
    // and holds 904. An empty log gets IdsEnd alone.
    for (std::size_t first = 0; first < count; first += kEvtxMaxIdBatch) {
      writer_.clear();
      writer_.begin(EvtxFrame::IdBatch);
      writer_.put(static_cast<std::uint32_t>(first));
      for (std::size_t i = first; i < std::min(count, first + kEvtxMaxIdBatch); ++i) {
        writer_.put(static_cast<std::uint8_t>(ids[i] ? 1 : 0));
        writer_.put(ids[i].value_or(0));
      }
      writer_.end();
      if (!stream_.writeAll(writer_.bytes())) return false;
    }
    writer_.clear();
    writer_.begin(EvtxFrame::IdsEnd);
    writer_.end();
    return stream_.writeAll(writer_.bytes());
  }

  bool sendRecords(EvtxPayloadReader& request) {
    const auto count = request.get<std::uint32_t>();
    // The rest must be exactly the indices announced, 12 bytes for a count of 3; the loop below
    // relies on it when it takes each index without a check.
    if (!count || *count > kEvtxMaxRecordsAsked || request.rest().size() != *count * sizeof(std::uint32_t))
      return false;
    writer_.clear();
    for (std::uint32_t i = 0; i < *count; ++i) {
      const std::uint32_t index = *request.get<std::uint32_t>();
      // An unreadable record still gets its frame, without XML, since the parent expects one
      // answer per index in the order asked.
      const std::optional<std::uint64_t> id = log_.readRecord(index, xml_);
      writer_.begin(EvtxFrame::Record);
      writer_.put(index);
      writer_.put(static_cast<std::uint8_t>(id ? 1 : 0));
      writer_.put(id.value_or(0));
      if (id) writer_.putBytes(xml_.data(), xml_.size() * sizeof(char16_t));
      writer_.end();
      if (writer_.bytes().size() >= kFlushBytes) {
        if (!stream_.writeAll(writer_.bytes())) return false;
        writer_.clear();
      }
    }
    return stream_.writeAll(writer_.bytes());
  }

  EvtxFrameStream stream_;
  EvtxFrameWriter writer_;
  EvtxLogReader log_;
  std::u16string xml_;
};

}  // namespace

int runEvtxReaderChild() {
  // Loaded before the limits, which count what is mapped at the start as the reader's own.
  if (evtxLibrary() == nullptr) return kEvtxReaderNoLibraryExit;
  applyEvtxReaderLimits();
  struct stat info {};
  if (::fstat(kEvtxReaderSocket, &info) != 0 || !S_ISSOCK(info.st_mode)) return kEvtxReaderNotConnectedExit;
  try {
    // The memory limit shows up as a failed allocation, which gets an exit code of its own.
    return EvtxReaderService(kEvtxReaderSocket).serve();
  } catch (const std::bad_alloc&) {
    return kEvtxReaderOutOfMemoryExit;
  }
}

}  // namespace qv
