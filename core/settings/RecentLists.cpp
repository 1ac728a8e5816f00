/*
 * Keeps recent items unique by path and cut to a limit, and reconciles three snapshots of such a
 * list. `add` puts the newest use in front, while `assign` keeps the order it is given, so the
 * merge sorts by time before it calls `assign`. Lookups are linear scans over the exact path text.
 */
#include "core/settings/RecentLists.h"

#include <algorithm>

namespace qv {

namespace {

// 16 digits, a separator and 32 digits: 16 + 1 + 32 = 49.
constexpr std::size_t kIdTextLength = 49;
constexpr std::size_t kIdSeparatorPosition = 16;
constexpr std::uint32_t kMaxCount = 0xFFFFFFFFu;

int hexValue(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return -1;
}

const RecentItem* findIn(const std::vector<RecentItem>& items, std::u16string_view path) {
  for (const RecentItem& item : items) {
    if (item.path == path) return &item;
  }
  return nullptr;
}

void appendNew(std::vector<RecentItem>& sequence, const RecentItem& item) {
  if (findIn(sequence, item.path) == nullptr) sequence.push_back(item);
}

}  // namespace

const RecentItem* RecentList::find(std::u16string_view path) const {
  return findIn(items_, path);
}

void RecentList::assign(const std::vector<RecentItem>& items) {
  // Cleared before `items` is read, so passing this list's own `items()` would leave it empty.
  items_.clear();
  for (const RecentItem& item : items) {
    if (items_.size() >= limit_) break;
    if (item.path.empty() || find(item.path) != nullptr) continue;
    items_.push_back(item);
  }
}

bool RecentList::add(std::u16string_view path, std::int64_t time, std::optional<FileIdentity> fileId) {
  if (path.empty()) return false;
  // Copied before anything is erased, so `path` may view the text of an item already in this list.
  RecentItem noted{std::u16string(path), time, 1, fileId};
  auto previous =
      std::find_if(items_.begin(), items_.end(), [&](const RecentItem& i) { return i.path == path; });
  if (previous != items_.end()) {
    // Stays at the maximum instead of wrapping to 0.
    noted.count = previous->count == kMaxCount ? kMaxCount : previous->count + 1;
    if (!noted.fileId) noted.fileId = previous->fileId;
    items_.erase(previous);
  }
  items_.insert(items_.begin(), std::move(noted));
  if (items_.size() > limit_) items_.resize(limit_);
  return true;
}

RecentList mergeRecentList(const RecentList& base, const RecentList& ours, const RecentList& disk) {
  std::vector<RecentItem> sequence;
  for (const RecentItem& mine : ours.items()) {
    const RecentItem* before = base.find(mine.path);
    const RecentItem* onDisk = disk.find(mine.path);
    if (before == nullptr || !(*before == mine)) {
      RecentItem changed = mine;
      if (onDisk != nullptr) {
        changed.time = std::max(changed.time, onDisk->time);
        // Counts are not added up: with 3 in base, 4 here and 5 on disk the result is 5.
        changed.count = std::max(changed.count, onDisk->count);
      }
      appendNew(sequence, changed);
    } else if (onDisk != nullptr) {
      appendNew(sequence, *onDisk);
    }
  }
  for (const RecentItem& theirs : disk.items()) {
    // The base check keeps removals: a path in base and on disk but not in ours was removed here.
    if (ours.find(theirs.path) == nullptr && base.find(theirs.path) == nullptr) appendNew(sequence, theirs);
  }
  // Sorting first lets the cut in `assign` drop the oldest; the stable order puts our items ahead
  // of disk additions with the same time.
  std::stable_sort(sequence.begin(), sequence.end(),
                   [](const RecentItem& a, const RecentItem& b) { return a.time > b.time; });
  RecentList merged(ours.limit() == 0 ? 1 : ours.limit());
  merged.assign(sequence);
  return merged;
}

std::optional<FileIdentity> parseIdText(std::u16string_view text) {
  if (text.size() != kIdTextLength || text[kIdSeparatorPosition] != u'-') return std::nullopt;
  FileIdentity identity;
  for (std::size_t i = 0; i < kIdSeparatorPosition; ++i) {
    int digit = hexValue(text[i]);
    if (digit < 0) return std::nullopt;
    identity.volumeSerial = (identity.volumeSerial << 4) | static_cast<std::uint64_t>(digit);
  }
  for (std::size_t byte = 0; byte < identity.fileId.size(); ++byte) {
    // Byte 0 reads positions 17 and 18, byte 15 positions 47 and 48, the last of the text.
    std::size_t at = kIdSeparatorPosition + 1 + 2 * byte;
    int high = hexValue(text[at]);
    int low = hexValue(text[at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    identity.fileId[byte] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return identity;
}

}  // namespace qv
