#include "eventlog/evtx/EvtxReaderChild.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "eventlog/evtx/EvtxFile.h"
#include "eventlog/evtx/EvtxFrameStream.h"
#include "eventlog/evtx/EvtxReaderLimits.h"

namespace qv {
namespace {

constexpr std::size_t kFlushBytes = 1 << 20;

class EvtxReaderService {
 public:
  explicit EvtxReaderService(int socket) : stream_(socket) {}

  int serve() {
    for (;;) {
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
        return file_ != nullptr && sendIds();
      case EvtxFrame::Records:
        return file_ != nullptr && sendRecords(request);
      default:
        return false;
    }
  }

  bool open(EvtxPayloadReader& request) {
    const auto padded = request.get<std::uint64_t>();
    if (!padded) return false;
    const std::string path(request.rest());
    file_.reset();
    renewEvtxReaderCpuLimit();
    std::uint32_t code = 0;
    std::uint8_t paddedRead = 0;
    if (auto opened = EvtxFile::open(path)) {
      file_ = std::move(*opened);
      // A log cut inside a chunk: the library skips a chunk it cannot read whole, so the whole records
      // before the cut are read from a copy that zeros complete.
      if (*padded != 0) {
        if (auto whole = EvtxFile::openPadded(path, *padded);
            whole && whole->recordCount() > file_->recordCount()) {
          file_ = std::move(whole);
          paddedRead = 1;
        }
      }
    } else {
      code = opened.error().code;
    }
    writer_.clear();
    writer_.begin(EvtxFrame::Opened);
    writer_.put(code);
    writer_.put(static_cast<std::uint64_t>(file_ ? file_->recordCount() : 0));
    writer_.put(paddedRead);
    writer_.end();
    return stream_.writeAll(writer_.bytes());
  }

  bool sendIds() {
    const std::size_t count = file_->recordCount();
    for (std::size_t first = 0; first < count; first += kEvtxMaxIdBatch) {
      writer_.clear();
      writer_.begin(EvtxFrame::IdBatch);
      writer_.put(static_cast<std::uint32_t>(first));
      for (std::size_t i = first; i < std::min(count, first + kEvtxMaxIdBatch); ++i) {
        const auto id = file_->recordId(i);
        writer_.put(static_cast<std::uint8_t>(id ? 1 : 0));
        writer_.put(id.value_or(0));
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
    if (!count || *count > kEvtxMaxRecordsAsked || request.rest().size() != *count * sizeof(std::uint32_t))
      return false;
    writer_.clear();
    for (std::uint32_t i = 0; i < *count; ++i) {
      const std::uint32_t index = *request.get<std::uint32_t>();
      std::optional<std::uint64_t> id;
      if (index < file_->recordCount()) id = file_->readRecord(index, xml_);
      if (id && xml_.size() > kEvtxMaxXmlUnits) id.reset();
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
  std::unique_ptr<EvtxFile> file_;
  std::u16string xml_;
};

}  // namespace

int runEvtxReaderChild() {
  applyEvtxReaderLimits();
  struct stat info {};
  if (::fstat(kEvtxReaderSocket, &info) != 0 || !S_ISSOCK(info.st_mode)) return kEvtxReaderNotConnectedExit;
  try {
    return EvtxReaderService(kEvtxReaderSocket).serve();
  } catch (const std::bad_alloc&) {
    return kEvtxReaderOutOfMemoryExit;
  }
}

}  // namespace qv
