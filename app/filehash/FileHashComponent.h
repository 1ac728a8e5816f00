#pragma once
// File fingerprints in the window: the hash service, the commands that ask for the SHA-256 of files
// (this file, the Explorer's selection), the "File SHA-256" window, its export and the job-list entries
// of hash batches.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/filehash/FileHashJobFeed.h"
#include "app/filehash/IFileHashHost.h"
#include "app/filehash/IFileHashes.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/peers/IJobFeed.h"
#include "core/base/BuildIdentity.h"

namespace qv {
class FileHashService;
}

namespace qv::app {

struct FrameServices;

class CommandTable;
class IActiveViewSource;
class IStatusSink;
class ITaskExecutors;

class FileHashComponent : public IFrameComponent, public IFileHashes, public IJobFeed {
 public:
  // `postServices` posts the window's services message: safe from any thread, a no-op once the
  // window is gone.
  FileHashComponent(const FrameServices& services, IFileHashHost& host, BuildIdentity build,
                    std::function<void()> postServices);
  FileHashComponent(const FileHashComponent&) = delete;
  FileHashComponent& operator=(const FileHashComponent&) = delete;
  void offerPeers(PeerDirectory& peers) override;

  // Calculate SHA-256 of This File and File SHA-256 Results; both wait, grayed, for the service.
  void registerCommands(CommandTable& table) override;

  // The service starts after the window's first frame.
  void startFileHashes();
  void firstFrame() override { startFileHashes(); }
  // Asked before the service starts, the files wait and are hashed once it does.
  void requestFileHashes(const std::vector<std::u16string>& paths) override;
  // The "File SHA-256" window, with the batch's rows selected (0: none).
  void showFileHashResults(std::uint64_t batchId);
  void shutdownFileHashes();
  void backgroundWorkStops() override { shutdownFileHashes(); }
  // True when a batch's job-list entry was added, updated or ended.
  bool syncJobFeed() override;

  const std::shared_ptr<FileHashService>& fileHashService() const override { return fileHashService_; }

 private:
  void hashThisFile();
  // The new batch's id, or nothing once the refusal is on the status line.
  std::optional<std::uint64_t> submit(const std::vector<std::u16string>& paths);

  IFileHashHost& host_;
  IStatusSink& status_;
  IActiveViewSource& activeView_;
  ITaskExecutors& executors_;
  BuildIdentity build_;
  std::function<void()> postServices_;

  std::shared_ptr<FileHashService> fileHashService_;
  FileHashJobFeed fileHashJobFeed_;
  std::vector<std::vector<std::u16string>> heldRequests_;
};

}  // namespace qv::app
