#pragma once
// The recently used files and folders: the list records, their order and limit, and the merge with
// the lists another process wrote to the shared data folder since this one last read them.
//
// Paths name the same item when they are equal exactly: Linux names are case-sensitive.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/FileIdentity.h"

namespace qv {

struct RecentItem {
  std::u16string path;
  std::int64_t time = 0;  // last use, 100-ns ticks since 1601 UTC
  std::uint32_t count = 1;
  std::optional<FileIdentity> fileId;

  // Equal in every field: the merge uses it to tell whether this process changed an item.
  friend bool operator==(const RecentItem&, const RecentItem&) = default;
};

// Newest first, at most `limit` items, no two with the same path.
class RecentList {
 public:
  RecentList() = default;
  explicit RecentList(std::uint64_t limit) : limit_(limit) {}

  std::uint64_t limit() const { return limit_; }
  const std::vector<RecentItem>& items() const { return items_; }

  const RecentItem* find(std::u16string_view path) const;
  // Rebuilds the list from `items` in their order, skipping empty paths, repeated paths and
  // whatever lies beyond the limit.
  void assign(const std::vector<RecentItem>& items);
  // Records one use of `path` at `time`: the item moves to the front with its count raised by one
  // (keeping its file identity when none is given) and the list is cut to its limit. An empty path
  // notes nothing and gives false.
  bool add(std::u16string_view path, std::int64_t time, std::optional<FileIdentity> fileId = std::nullopt);

  friend bool operator==(const RecentList&, const RecentList&) = default;

 private:
  std::uint64_t limit_ = 1;
  std::vector<RecentItem> items_;
};

// The lists as this process has them (`ours`), merged with those on disk: what this process added
// or changed since `base` wins (with the later time and larger count of the two), what it left
// alone follows the disk, what it removed stays removed, and what another process added comes in.
// The result has ours' limit (1 for a limit of 0), newest first.
RecentList mergeRecentList(const RecentList& base, const RecentList& ours, const RecentList& disk);

// Reads "<16 hex digits>-<32 hex digits>", as the recent file's "fid" member and the alert history
// write an identity; none for any other text.
std::optional<FileIdentity> parseIdText(std::u16string_view text);

}  // namespace qv
