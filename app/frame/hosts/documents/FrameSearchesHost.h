#pragma once
// The window as the searches see it: each request goes to the window's own member.

#include "app/searches/ISearchesHost.h"

namespace qv::app {

class CMainFrame;

class FrameSearchesHost final : public ISearchesHost {
 public:
  explicit FrameSearchesHost(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() const override;
  bool exiting() const override;
  WindowRole role() const override;
  QWidget* dialogOwner() override;
  SavedSearchStore* savedSearchStore() const override;
  bool keepsPinnedSearches() const override;
  std::u16string dataFolder() const override;
  void openRequest(const IpcCommand& command) override;
  void copyResultFromMember(const CompressedMemberRef& member, std::uint64_t offset, std::uint64_t length,
                            bool wholeLine) override;
  void exportTable(TableExportRequest request) override;

 private:
  CMainFrame& frame_;
};

}  // namespace qv::app
