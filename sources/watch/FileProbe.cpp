#include "sources/watch/FileProbe.h"

#include <fcntl.h>

#include <utility>

#include "core/system/FileCalls.h"
#include "core/system/FileFacts.h"
#include "core/system/UniqueHandle.h"

namespace qv {

namespace {

constexpr const char* kProbeContext = "FileProbe: observe";

// O_PATH reads attributes only: it needs no read permission, takes no lock and never blocks the
// writer, a rename or a deletion.
constexpr int kAttributeFlags = O_PATH;

bool isPathNotFound(std::uint32_t code) {
  return code == ENOENT || code == ENOTDIR;
}

// An errno of the root's attributes, or 0 when they could be read.
std::uint32_t rootError(const std::u16string& root) {
  auto facts = sys::factsOfPath(root, true, kProbeContext);
  return facts ? 0 : facts.error().code;
}

// A failure on a network path whose share root cannot be reached becomes kNetworkPathNotFound.
template <typename Reachable>
std::uint32_t networkAware(std::uint32_t code, bool network, Reachable reachable) {
  if (!network || isNetworkError(code) || reachable()) return code;
  return kNetworkPathNotFound;
}

// 0 when `folder` answers.
template <typename Reachable>
std::uint32_t availabilityOf(const std::u16string& folder, bool network, Reachable reachable) {
  auto facts = sys::factsOfPath(folder, true, kProbeContext);
  return facts ? 0 : networkAware(facts.error().code, network, reachable);
}

class Win32Probe final : public FileProbe {
 public:
  Win32Probe(std::u16string_view path, bool network, std::u16string shareRoot)
      : path_(path), folder_(parentPath(path)), network_(network), shareRoot_(std::move(shareRoot)) {}

  PathObservation observe(bool full) override {
    if (!full && handle_.valid()) {
      auto facts = sys::factsOfHandle(handle_.get(), kProbeContext);
      // A file with no name left is gone, whatever the handle still reads.
      if (facts && facts->links > 0) {
        PathObservation observation;
        observation.exists = true;
        observation.identity = handleIdentity_;
        observation.size = facts->size;
        return observation;
      }
      handle_.reset();
    }
    PathObservation observation = fileIdentityOf(path_);
    if (observation.exists) {
      if (!handle_.valid() || !compareIdentity(handleIdentity_, observation.identity)) reopen(observation);
      return observation;
    }
    handle_.reset();
    observation.error = networkAware(observation.error, network_, [this] { return shareRootReachable(); });
    return observation;
  }

  std::uint32_t checkAvailability() override {
    return availabilityOf(folder_, network_, [this] { return shareRootReachable(); });
  }

 private:
  // The name now leads to another file (rotation or replacement) or the handle was lost: the next
  // fast look reads the file that the name names now.
  void reopen(const PathObservation& observation) {
    handle_.reset();
    auto fd = sys::openFile(path_, kAttributeFlags, 0, kProbeContext);
    if (!fd) return;
    handle_ = std::move(*fd);
    handleIdentity_ = observation.identity;
  }

  // For a file only a network error or a missing root says the share is gone; any other failure
  // (a denied folder, say) still shows a server that answers.
  bool shareRootReachable() const {
    if (shareRoot_.empty()) return true;
    std::uint32_t code = rootError(shareRoot_);
    return !(isNetworkError(code) || isPathNotFound(code));
  }

  std::u16string path_;
  std::u16string folder_;
  bool network_;
  std::u16string shareRoot_;
  UniqueHandle handle_;
  FileIdentity handleIdentity_;
};

// A folder probe keeps no descriptor between looks: on Linux an open descriptor keeps a removed
// folder alive, and its inotify watch then hears of the removal only when the descriptor closes.
// Folder looks are rare (every two seconds at most), so looking by name each time costs little.
class FolderProbe final : public FileProbe {
 public:
  FolderProbe(std::u16string_view path, bool network, std::u16string shareRoot)
      : path_(path), network_(network), shareRoot_(std::move(shareRoot)) {}

  PathObservation observe(bool /*full*/) override {
    PathObservation observation = fileIdentityOf(path_);
    if (observation.exists) return observation;
    observation.error = networkAware(observation.error, network_, [this] { return shareRootReachable(); });
    return observation;
  }

  std::uint32_t checkAvailability() override {
    return availabilityOf(path_, network_, [this] { return shareRootReachable(); });
  }

 private:
  // A folder's share counts as gone when its root cannot be read at all.
  bool shareRootReachable() const { return shareRoot_.empty() || rootError(shareRoot_) == 0; }

  std::u16string path_;
  bool network_;
  std::u16string shareRoot_;
};

}  // namespace

std::u16string shareRootOf(std::u16string_view path) {
  return mountPointOf(path);
}

std::unique_ptr<FileProbe> makeFileProbe(std::u16string_view path, bool isFolder, PathLocation location) {
  bool network = location == PathLocation::Network;
  // Only a network probe ever tests its root, so a local one skips reading the mount table.
  return makeFileProbe(path, isFolder, location, network ? shareRootOf(path) : std::u16string());
}

std::unique_ptr<FileProbe> makeFileProbe(std::u16string_view path, bool isFolder, PathLocation location,
                                         std::u16string shareRoot) {
  bool network = location == PathLocation::Network;
  if (isFolder) return std::make_unique<FolderProbe>(path, network, std::move(shareRoot));
  return std::make_unique<Win32Probe>(path, network, std::move(shareRoot));
}

}  // namespace qv
