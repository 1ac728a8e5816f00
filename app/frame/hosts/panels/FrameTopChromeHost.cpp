#include "app/frame/hosts/panels/FrameTopChromeHost.h"

#include <QMenuBar>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/shell/CShellLayout.h"
#include "app/status/CStatusStrip.h"
#include "app/views/render/RenderContext.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "eventlog/session/EventLogSession.h"
#include "ui/menus/MenuBarStyle.h"
#include "ui/tabgroup/CTabGroupView.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ViewPalette.h"
#include "workspace/model/ViewState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

QWidget& FrameTopChromeHost::window() {
  return frame_;
}

bool FrameTopChromeHost::commandAvailable(std::uint32_t id) const {
  return frame_.commandAvailable(id);
}

void FrameTopChromeHost::dispatchCommand(std::uint16_t id) {
  frame_.dispatchCommand(id);
}

void FrameTopChromeHost::focusActiveView() {
  if (frame_.state().workspaceView_ != nullptr) frame_.state().workspaceView_->focusActiveView();
}

bool FrameTopChromeHost::activeTabIsDocument() const {
  const ViewState* active = frame_.activeView();
  return active != nullptr && frame_.documentKind(active->viewId) != DocumentKind::Metrics;
}

bool FrameTopChromeHost::activeTabLive() const {
  const ViewState* active = frame_.activeView();
  if (active == nullptr || !frame_.tabLive(active->viewId)) return false;
  // An event log follows only while its reader is LIVE: a saved log shows its history, and the button
  // must not say LIVE beside a HISTORY badge.
  const EventLogSession* events = frame_.state().workspace_->findEntry(active->documentId);
  return events == nullptr || events->state() == EventLogState::Live;
}

bool FrameTopChromeHost::hasWorkspace() const {
  return frame_.state().workspace_ != nullptr;
}

SearchService::Started FrameTopChromeHost::startSearch(SearchRequest request) {
  return frame_.state().workspace_->searchService().startRequest(std::move(request));
}

void FrameTopChromeHost::themeWindowParts(bool dark) {
  if (frame_.state().renderContext_) {
    ViewPalette palette;
    if (dark) {
      darkViewPalette(palette);
    } else {
      lightViewPalette(palette);
    }
    // The views see the new generation and drop what they cached of the old colours.
    frame_.state().renderContext_->setPalette(palette);
  }
  ui::currentTheme().apply(dark, frame_.state().dpi_);
  if (frame_.state().workspaceView_ != nullptr && frame_.state().workspace_) {
    frame_.state().workspaceView_->repaintAllViews();
    frame_.state().workspaceView_->refreshTabStrips();
    // New fonts measure the tabs anew; the panes' own parts take the new colours.
    for (CTabGroupView* group : frame_.state().workspaceView_->findChildren<CTabGroupView*>())
      group->refreshAppearance();
  }
}

void FrameTopChromeHost::themeMenuBar() {
  // The menu bar takes the (possibly new) font.
  if (frame_.state().menuBar_ != nullptr) ui::themeMenuBarFont(*frame_.state().menuBar_);
}

void FrameTopChromeHost::refitAfterTheme() {
  // Fonts, the dpi and the status colours may all have changed.
  if (frame_.state().statusStrip_ != nullptr) frame_.state().statusStrip_->refitFields();
  if (frame_.state().shellLayout_ != nullptr) frame_.state().shellLayout_->update();
  frame_.update();
}

}  // namespace qv::app
