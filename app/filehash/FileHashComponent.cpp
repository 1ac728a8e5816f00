// File fingerprints in the window: the hash service, its commands and window, and its job-list entries.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

#include "app/commands/CommandIds.h"
#include "app/filehash/CFileHashDlg.h"
#include "app/filehash/FileHashComponent.h"
#include "app/filehash/FileHashJobFeed.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "core/base/Format.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "evidence/filehash/FileHashExport.h"
#include "evidence/filehash/FileHashService.h"
#include "jobs/joblist/JobList.h"

namespace qv::app {

FileHashComponent::FileHashComponent(const FrameServices& services, IFileHashHost& host, BuildIdentity build,
                                     std::function<void()> postServices)
    : host_(host),
      status_(services.status),
      activeView_(services.activeView),
      executors_(services.executors),
      build_(std::move(build)),
      postServices_(std::move(postServices)) {}

void FileHashComponent::startFileHashes() {
  // A second call must not replace the service, since its batches and the jobs that cancel through
  // it belong to the first one.
  if (fileHashService_) return;
  fileHashService_ = std::make_shared<FileHashService>(executors_.backgroundExecutor(), postServices_);
  // What was asked before the service existed runs now, as batches of the job list; a results window
  // does not open in the middle of the window's start.
  bool added = false;
  // The held list is emptied before the first request is submitted, so no entry can run twice.
  // submit() stands left of the || on purpose: with the operands swapped, the first success would
  // short-circuit and the later requests would be dropped.
  for (const std::vector<std::u16string>& paths : std::exchange(heldRequests_, {}))
    added = submit(paths).has_value() || added;
  if (added) host_.refreshJobProgress();
}

void FileHashComponent::shutdownFileHashes() {
  if (fileHashService_) fileHashService_->shutdown();
}

void FileHashComponent::registerCommands(CommandTable& table) {
  // The hash service starts after the first frame: until then its commands wait, grayed.
  table.add(
      cmd::kCalculateSha256, [this](std::uint16_t) { hashThisFile(); },
      [this](std::uint16_t) {
        // Grayed without a document as well as without the service, while the last callback below
        // asks for the service alone; hashThisFile() therefore has to cope with a null document
        // itself.
        return CommandItemState{fileHashService_ != nullptr && activeView_.activeDocument() != nullptr};
      },
      // Without a tab the command says what to open first.
      [this](std::uint16_t) { return fileHashService_ != nullptr; });
  table.add(
      cmd::kFileHashResults, [this](std::uint16_t) { showFileHashResults(0); },
      [this](std::uint16_t) { return CommandItemState{fileHashService_ != nullptr}; });
}

void FileHashComponent::hashThisFile() {
  const DocumentSession* document = activeView_.activeDocument();
  if (document == nullptr) {
    status_.setStatus(
        u"Open a file first - or select files in the File Explorer and choose Calculate SHA-256.", true);
    return;
  }
  requestFileHashes({document->filePathOnDisk()});
}

void FileHashComponent::requestFileHashes(const std::vector<std::u16string>& paths) {
  if (paths.empty()) return;
  // Each early call is held as its own list, so two calls with 2 and 3 files later become two
  // batches, not one of 5. The results window is not opened for them.
  if (!fileHashService_) {
    heldRequests_.push_back(paths);
    status_.setStatus(u"SHA-256 will be calculated once the window has started.", false);
    return;
  }
  const std::optional<std::uint64_t> id = submit(paths);
  if (!id) return;
  host_.refreshJobProgress();
  showFileHashResults(*id);
}

// Needs the service to exist: both callers, requestFileHashes() and startFileHashes(), make sure
// of that first. It neither refreshes the job views nor opens the window, so that
// startFileHashes() can submit several requests and refresh once.
std::optional<std::uint64_t> FileHashComponent::submit(const std::vector<std::u16string>& paths) {
  FileHashRequest request;
  request.paths = paths;
  // Paths and sizes are matched by position, so an unreadable size is entered as 0 rather than
  // left out.
  for (const std::u16string& path : paths) {
    std::error_code failed;
    const auto size = std::filesystem::file_size(toUtf8(path), failed);
    request.expectedSizes.push_back(failed ? 0 : static_cast<std::uint64_t>(size));
  }
  const auto id = fileHashService_->request(std::move(request));
  // The refusal is shown here, so callers that get nothing back need no message of their own.
  if (!id) {
    status_.setStatus(u"SHA-256 not calculated: " + id.problem(), true);
    return std::nullopt;
  }
  return *id;
}

void FileHashComponent::showFileHashResults(std::uint64_t batchId) {
  if (!fileHashService_) return;
  FileHashResultsContext context;
  context.service = fileHashService_.get();
  context.batchId = batchId;
  // The time is read when the export is asked for, not when the window opens, so two exports from
  // one window carry their own times.
  context.exportResults = [this](QWidget* owner, const std::vector<FileHashResult>& results) {
    host_.exportFileHashes(owner, HashExportRequest{results, {build_.version, preciseNow(), build_.commit}});
  };
  showFileHashDialog(host_.dialogOwner(), context);
  host_.refreshJobProgress();
}

bool FileHashComponent::syncJobFeed() {
  // sync() uses the service without a null check, so the test on the left must come first; before
  // the start there is simply nothing to report.
  return fileHashService_ && fileHashJobFeed_.sync(fileHashService_, host_.jobList(), preciseNow());
}

// The directory receives this object under both interfaces, so whoever takes them calls straight
// into the component and its one service.
void FileHashComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IFileHashes>(*this);
  peers.offer<IJobFeed>(*this);
}

}  // namespace qv::app
