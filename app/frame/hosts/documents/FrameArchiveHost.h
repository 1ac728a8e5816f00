#pragma once
// The main frame as the host of the archive member jobs: their entries in the window's job list, their
// outcome in the status strip, and the tab of an entry once it is ready. The Explorer an archive is
// browsed in, the watches of an opened entry and the placing of its view it takes from the peers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "sources/archive/ArchiveJobHost.h"

namespace qv::app {

class CMainFrame;
class IExplorerReveal;
class IFileOpening;
class ISourceWatches;
class PeerDirectory;

class FrameArchiveHost final : public IArchiveJobHost {
 public:
  // Made once every component is: it takes its peers from them.
  FrameArchiveHost(CMainFrame& frame, const PeerDirectory& peers);

  std::uint64_t addJob(const ArchiveJobEntry& entry, std::function<void()> cancel) override;
  void setJobResultTarget(std::uint64_t jobId, const std::u16string& displayPath,
                          const std::u16string& displayName) override;
  void finishJob(std::uint64_t jobId, ArchiveJobState state, const std::u16string& text) override;
  void refreshJobs() override;
  void setStatus(const std::u16string& text, bool isError) override;
  void recordOpenFailure(const std::u16string& displayPath, const std::u16string& reason) override;
  bool browseArchive(const std::u16string& archivePath) override;
  bool showOpenDocument(std::u16string_view displayPath, const MemberOpenRequest& request) override;
  Status openVirtualDocument(std::unique_ptr<ArchiveEntrySource> source, const CompressedMemberRef& member,
                             const MemberOpenRequest& request) override;
  void copyText(const std::u16string& text, const std::u16string& what) override;
  void showReadOnlyText(const std::u16string& title, const std::u16string& text, std::uint64_t selectionStart,
                        std::uint64_t selectionEnd) override;
  void postArchiveMemberRead() override;

 private:
  // Places the view as the request asks, shows the document and gives its view the focus.
  void applyRequest(std::uint32_t viewId, const MemberOpenRequest& request);

  CMainFrame& frame_;
  IExplorerReveal& explorer_;
  ISourceWatches& watches_;
  IFileOpening& opening_;
};

}  // namespace qv::app
