#pragma once
// One open .evtx file of libevtx: its records by index, each as event XML.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/base/Result.h"

namespace qv {

class EvtxFile {
 public:
  EvtxFile(const EvtxFile&) = delete;
  EvtxFile& operator=(const EvtxFile&) = delete;
  ~EvtxFile();

  // Context "EvtOpenLog": code 2 missing, 5 not readable, 15000 not an event log.
  static Result<std::unique_ptr<EvtxFile>> open(const std::string& path);
  // A log cut inside a chunk, read as if zeros followed the cut up to `paddedSize`, so that the chunk's
  // whole records before the cut are read; the padded copy is a private temporary file, gone once open.
  // Null when the copy cannot be made or read.
  static std::unique_ptr<EvtxFile> openPadded(const std::string& path, std::uint64_t paddedSize);

  std::size_t recordCount() const { return count_; }
  // The record's identifier and its event XML into `xml`; nothing when libevtx cannot read it.
  std::optional<std::uint64_t> readRecord(std::size_t index, std::u16string& xml);
  std::optional<std::uint64_t> recordId(std::size_t index);

 private:
  EvtxFile() = default;
  // Room for a record's XML, kept between records and grown to the largest met. A record the room
  // cannot hold costs the library three makings of its XML instead of one, and records of a few
  // thousand units are common: the first room holds most records whole. It starts zeroed, so that the
  // search for the XML's end never reads past what was written.
  static constexpr std::size_t kFirstScratchUnits = 32'768;
  static constexpr std::size_t kMostScratchUnits = 1 << 20;
  void* file_ = nullptr;  // libevtx_file_t
  std::size_t count_ = 0;
  std::unique_ptr<std::uint16_t[]> scratch_;
  std::size_t scratchUnits_ = 0;
};

}  // namespace qv
