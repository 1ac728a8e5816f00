#include "eventlog/evtx/EvtxReaderChild.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "eventlog/evtx/EvtxFile.h"
#include "eventlog/evtx/EvtxFrameStream.h"
#include "eventlog/evtx/EvtxLibrary.h"
#include "eventlog/evtx/EvtxReaderLimits.h"

namespace qv {
namespace {

constexpr std::size_t kFlushBytes = 1 << 20;
// The identifier pass parses every record, and so does the later read of its XML: the newest records,
// which a tab reads first, keep the XML the identifier pass made, so each of them is parsed once.
constexpr std::size_t kKeptXmlUnits = 2u << 20;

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
    keptXml_.clear();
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
    std::vector<std::optional<std::uint64_t>> ids(count);
    keptXml_.clear();
    std::size_t keptUnits = 0;
    // Newest first, so that the records kept while there is room are the ones read first.
    for (std::size_t i = count; i-- > 0;) {
      if (keptUnits < kKeptXmlUnits) {
        if (const auto id = file_->readRecord(i, xml_)) {
          ids[i] = id;
          if (xml_.size() <= kEvtxMaxXmlUnits && keptUnits + xml_.size() <= kKeptXmlUnits) {
            keptUnits += xml_.size();
            keptXml_.emplace(static_cast<std::uint32_t>(i), KeptRecord{*id, std::move(xml_)});
            xml_.clear();
          } else {
            keptUnits = kKeptXmlUnits;
          }
          continue;
        }
      }
      ids[i] = file_->recordId(i);
    }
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

  // The record's XML from the identifier pass when it was kept (and then let go), else read now.
  std::optional<std::uint64_t> readRecord(std::uint32_t index) {
    if (const auto kept = keptXml_.find(index); kept != keptXml_.end()) {
      xml_ = std::move(kept->second.xml);
      const std::uint64_t id = kept->second.id;
      keptXml_.erase(kept);
      return id;
    }
    return file_->readRecord(index, xml_);
  }

  bool sendRecords(EvtxPayloadReader& request) {
    const auto count = request.get<std::uint32_t>();
    if (!count || *count > kEvtxMaxRecordsAsked || request.rest().size() != *count * sizeof(std::uint32_t))
      return false;
    writer_.clear();
    for (std::uint32_t i = 0; i < *count; ++i) {
      const std::uint32_t index = *request.get<std::uint32_t>();
      std::optional<std::uint64_t> id;
      if (index < file_->recordCount()) id = readRecord(index);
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

  struct KeptRecord {
    std::uint64_t id = 0;
    std::u16string xml;
  };

  EvtxFrameStream stream_;
  EvtxFrameWriter writer_;
  std::unique_ptr<EvtxFile> file_;
  std::u16string xml_;
  std::unordered_map<std::uint32_t, KeptRecord> keptXml_;
};

}  // namespace

int runEvtxReaderChild() {
  // Loaded before the limits, which count what is mapped at the start as the reader's own.
  if (evtxLibrary() == nullptr) return kEvtxReaderNoLibraryExit;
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
