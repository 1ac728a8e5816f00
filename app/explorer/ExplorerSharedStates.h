#pragma once
// The states the Explorer panel shares with its archive walk and its event-log discovery: each is
// guarded by its own mutex, and the window pointer is cleared when the panel stops listening.

#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/explorer/CExplorerPanel.h"
#include "core/base/Error.h"
#include "sources/archive/ArchiveEntryListing.h"
#include "sources/archive/ArchiveFailure.h"

namespace qv::app {

struct CExplorerPanel::ArchiveWalk {
  std::mutex mutex;
  QObject* window = nullptr;
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::atomic<std::uint64_t> bytesRead{0};
  std::vector<ArchiveEntryInfo> pending;
  bool messagePending = false;
  bool done = false;
  bool truncated = false;
  ArchiveFailure failure = ArchiveFailure::None;
  std::uint64_t archiveSize = 0;
};

struct CExplorerPanel::EventDiscovery {
  std::mutex mutex;
  QObject* window = nullptr;
  bool done = false;
  std::vector<EventChannelInfo> channels;
  std::vector<std::u16string> denied;
  std::optional<Error> error;
};

}  // namespace qv::app
