#include "sources/zip/ZipLocator.h"

#include <algorithm>

#include "sources/zip/ZipCentralDirectory.h"
#include "sources/zip/ZipEndRecord.h"
#include "sources/zip/ZipLocalHeader.h"

namespace qv {

std::optional<ZipLocator> ZipLocator::open(ByteSource& file, std::uint64_t fileSize) {
  const auto place = ZipEndRecord::find(file, fileSize);
  if (!place) return std::nullopt;
  auto entries = ZipCentralDirectory::read(file, fileSize, *place);
  if (!entries) return std::nullopt;
  ZipLocator locator;
  locator.fileSize_ = fileSize;
  locator.directoryOffset_ = place->offset;
  locator.entries_ = std::move(*entries);
  locator.byOffset_.resize(locator.entries_.size());
  for (std::size_t i = 0; i < locator.byOffset_.size(); ++i)
    locator.byOffset_[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(locator.byOffset_.begin(), locator.byOffset_.end(), [&](std::uint32_t a, std::uint32_t b) {
    return locator.entries_[a].localHeaderOffset < locator.entries_[b].localHeaderOffset;
  });
  return locator;
}

std::optional<ZipMemberPlace> ZipLocator::memberAt(ByteSource& file, std::uint64_t dataOffset) const {
  const auto offsetOf = [this](std::uint32_t index) { return entries_[index].localHeaderOffset; };
  // The last header before the data; two entries sharing it are one data claimed twice.
  auto after = std::partition_point(byOffset_.begin(), byOffset_.end(),
                                    [&](std::uint32_t index) { return offsetOf(index) < dataOffset; });
  if (after == byOffset_.begin()) return std::nullopt;
  const auto here = std::prev(after);
  if (here != byOffset_.begin() && offsetOf(*std::prev(here)) == offsetOf(*here)) return std::nullopt;
  const std::uint64_t end = after == byOffset_.end() ? directoryOffset_ : offsetOf(*after);
  // The member before must end before this one's header: a header of its that reached further could
  // end where this one does, and the data would have two readings.
  if (here != byOffset_.begin() &&
      !ZipLocalHeader::dataOffset(file, fileSize_, entries_[*std::prev(here)], offsetOf(*here))) {
    return std::nullopt;
  }
  const ZipDirectoryEntry& entry = entries_[*here];
  const auto data = ZipLocalHeader::dataOffset(file, fileSize_, entry, end);
  if (!data || *data != dataOffset) return std::nullopt;
  return ZipMemberPlace{entry, *data};
}

}  // namespace qv
