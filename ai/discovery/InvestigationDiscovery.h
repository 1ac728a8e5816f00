#pragma once
// The folder walk behind an AI client's file discovery: below one folder the AI access rules allow, the
// files whose names fit the client's masks, kept up to a limit and counted beyond it, walked in slices so
// that one worker serves other tasks between them and the caller can cancel between slices.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/FolderWalk.h"

namespace qv {

struct DiscoveryRequest {
  std::u16string folder;
  bool recursive = true;
  std::u16string include;  // ";" or "," separated; empty: every file
  std::u16string exclude;
  std::uint64_t maxFiles = 200;
  std::uint64_t maxDirectories = 5'000;
  // May this file be read for AI clients? Unset: no filtering. A plain callable rather than the access
  // filter class: the search engine declares a class of that name too, and tool code sees both.
  std::function<bool(std::u16string_view path)> accessFilter;
};

struct DiscoveredFile {
  std::u16string path;
  std::u16string relativePath;  // below the listed folder
  std::uint64_t sizeBytes = 0;
  std::int64_t modified = 0;  // 100-ns ticks since 1601 UTC; 0 when unknown
};

class InvestigationDiscovery {
 public:
  static constexpr std::size_t kFoldersPerStep = 64;

  explicit InvestigationDiscovery(DiscoveryRequest request);

  // One slice of the walk: true while there is more to do, false once done (and from then on).
  bool step();
  void requestCancel() { cancelRequested_ = true; }

  bool done() const { return done_; }
  const std::vector<DiscoveredFile>& files() const { return files_; }
  std::uint64_t matched() const { return matched_; }
  std::uint64_t directoriesListed() const { return directoriesListed_; }
  std::uint64_t skippedDirectories() const { return skippedDirectories_; }
  std::uint64_t skippedLinks() const { return skippedLinks_; }
  bool truncated() const { return truncated_; }
  bool stopped() const { return stopped_; }
  // Empty, "cancelled", "maxDirectories" or "maxFiles".
  std::u16string_view stopReason() const { return stopReason_; }

 private:
  void offerFile(const std::u16string& path, const FileEntry& entry);
  bool masksAccept(std::u16string_view relativePath, std::u16string_view name) const;

  DiscoveryRequest request_;
  std::vector<std::u16string> include_;
  std::vector<std::u16string> exclude_;
  std::unique_ptr<FolderWalk> walk_;
  std::vector<DiscoveredFile> files_;
  std::uint64_t matched_ = 0;
  std::uint64_t directoriesListed_ = 0;
  std::uint64_t skippedDirectories_ = 0;
  std::uint64_t skippedLinks_ = 0;
  bool truncated_ = false;
  bool stopped_ = false;
  bool done_ = false;
  bool cancelRequested_ = false;
  std::u16string_view stopReason_;
};

}  // namespace qv
