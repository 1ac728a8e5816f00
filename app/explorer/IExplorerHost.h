#pragma once
// The window as the Explorer panel sees it: the requests a row opens, the side-panel layout it takes
// part in, and AI access its menus lead to. The searches, the event tabs, the terminals and the file
// hashes it takes as peers.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/aiaccess/AiAccessView.h"
#include "core/base/Result.h"
#include "sources/descriptor/EventLogSource.h"
#include "workspace/open/OpenOptions.h"

class QWidget;

namespace qv {
struct IpcCommand;
}  // namespace qv

namespace qv::app {

class IExplorerHost {
 public:
  virtual ~IExplorerHost() = default;

  // Carries out a request exactly as one received from another process (opening files, folders).
  virtual void handleIpcCommand(const IpcCommand& command) = 0;
  // The window the panel's message boxes and property dialogs belong to.
  virtual QWidget* dialogOwner() = 0;
  // The side panels: their settings applied to the layout, and one of them shown or hidden.
  virtual void applyPanelLayout() = 0;
  virtual void togglePanel(bool inspector) = 0;

  virtual bool isOpen(const std::u16string& path) const = 0;
  // Runs `opener` in a new split to the right of the active pane; nothing without a workspace.
  virtual void openInNewSplit(const std::function<void()>& opener) = 0;
  virtual AiAccessView aiAccessView(const std::u16string& path, bool isFolder) = 0;
  virtual void onAiAccessAction(AiAccessAction action, const std::vector<std::u16string>& paths,
                                bool folders) = 0;
};

}  // namespace qv::app
