#include "eventlog/evtx/EvtxLogReader.h"

#include "eventlog/evtx/EvtxReaderFrames.h"

namespace qv {
namespace {

// The identifier pass parses every record, and so does the later read of its XML: the newest records,
// which a tab reads first, keep the XML the identifier pass made, so each of them is parsed once.
constexpr std::size_t kKeptXmlUnits = 2u << 20;

}  // namespace

std::uint32_t EvtxLogReader::open(const std::string& path, std::uint64_t paddedSize) {
  file_.reset();
  keptXml_.clear();
  paddedRead_ = false;
  auto opened = EvtxFile::open(path);
  if (!opened) return opened.error().code;
  file_ = std::move(*opened);
  // A log cut inside a chunk: the library skips a chunk it cannot read whole, so the whole records
  // before the cut are read from a copy that zeros complete.
  if (paddedSize != 0) {
    if (auto whole = EvtxFile::openPadded(path, paddedSize);
        whole && whole->recordCount() > file_->recordCount()) {
      file_ = std::move(whole);
      paddedRead_ = true;
    }
  }
  return 0;
}

void EvtxLogReader::recordIds(std::vector<std::optional<std::uint64_t>>& ids) {
  const std::size_t count = recordCount();
  ids.assign(count, std::nullopt);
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
}

// The record's XML from the identifier pass when it was kept (and then let go), else read now.
std::optional<std::uint64_t> EvtxLogReader::readRecord(std::uint32_t index, std::u16string& xml) {
  if (index >= recordCount()) return std::nullopt;
  std::optional<std::uint64_t> id;
  if (const auto kept = keptXml_.find(index); kept != keptXml_.end()) {
    xml = std::move(kept->second.xml);
    id = kept->second.id;
    keptXml_.erase(kept);
  } else {
    id = file_->readRecord(index, xml);
  }
  if (id && xml.size() > kEvtxMaxXmlUnits) return std::nullopt;
  return id;
}

}  // namespace qv
