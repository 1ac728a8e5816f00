#pragma once
// One saved log opened by libevtx and read as the reader process answers for it: the identifier pass
// keeps the newest records' XML for the read after it, and a record past the XML size limit is
// unreadable. The reader process serves it over its socket; the command-line front reads a small log
// with it in its own process.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "eventlog/evtx/EvtxFile.h"

namespace qv {

class EvtxLogReader {
 public:
  // The log at `path`, read from a copy padded to `paddedSize` (0 for none) where that reads more
  // records (see EvtxFile::openPadded): 0, or the code of the log's refusal (context "EvtOpenLog").
  std::uint32_t open(const std::string& path, std::uint64_t paddedSize);
  bool isOpen() const { return file_ != nullptr; }
  std::size_t recordCount() const { return file_ ? file_->recordCount() : 0; }
  bool readPaddedCopy() const { return paddedRead_; }

  // Every record's identifier by index; nothing for a record the library cannot read.
  void recordIds(std::vector<std::optional<std::uint64_t>>& ids);
  // The record's identifier and its XML into `xml`; nothing when it cannot be read or is past the
  // limit, or `index` is past the last record.
  std::optional<std::uint64_t> readRecord(std::uint32_t index, std::u16string& xml);

 private:
  struct KeptRecord {
    std::uint64_t id = 0;
    std::u16string xml;
  };

  std::unique_ptr<EvtxFile> file_;
  bool paddedRead_ = false;
  std::u16string xml_;
  std::unordered_map<std::uint32_t, KeptRecord> keptXml_;
};

}  // namespace qv
