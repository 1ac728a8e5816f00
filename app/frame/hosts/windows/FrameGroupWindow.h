#pragma once
// The window's identity and tabs as a member of its group, answered once for every host interface that
// asks for them (`Host` derives from IGroupWindow).

#include <cstdint>
#include <string>

#include "app/framehost/peers/IGroupWindow.h"

namespace qv::app {

class CMainFrame;

template <class Host>
class FrameGroupWindow : public Host {
 public:
  explicit FrameGroupWindow(CMainFrame& frame) : frame_(frame) {}

  Workspace* workspace() const override;
  WindowRole windowRole() const override;
  const std::u16string& instanceId() const override;
  const std::u16string& groupId() const override;
  const std::u16string& mainPipeName() const override;
  bool exiting() const override;

  void storeTailState(std::uint32_t viewId) override;
  void activateDocument(std::uint32_t viewId) override;
  void refreshWorkspaceView() override;

 protected:
  CMainFrame& frame_;
};

}  // namespace qv::app
