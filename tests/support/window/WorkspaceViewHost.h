/*
 * Stands between a view under test and the rest of the application. The test fills in the public
 * fields before the view runs; the getters hand those values to the view, and its reports land in
 * counters and lists that the test reads afterwards. Questions with no field behind them get an
 * empty or default answer, and the remaining notifications are dropped.
 */
#pragma once
// A view host over a workspace for the tests of views that read everything from it (event logs,
// metrics): it counts what the view reports and does nothing else.

#include <QPoint>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/views/logview/IViewHost.h"
#include "core/settings/Settings.h"

namespace qv::test {

class WorkspaceViewHost : public app::IViewHost {
 public:
  Workspace* workspace() override { return workspacePtr; }
  const RenderContext* renderContext() const override { return contextPtr; }
  // Returns a reference to the field itself, so a test's change to `hostSettings` shows at the
  // view's next call.
  const Settings& settings() const override { return hostSettings; }
  void onViewActivated(std::uint32_t) override { ++activations; }
  void onViewStateChanged(std::uint32_t) override { ++stateChanges; }
  void onCaretMoved(std::uint32_t) override {}
  void onPaneActivated(std::uint32_t) override {}
  void showViewMenu(std::uint32_t, QPoint screen) override {
    ++menus;
    menuAt = screen;
  }
  void runViewCommand(std::uint16_t id) override { viewCommands.push_back(id); }
  void showTabMenu(std::uint32_t, QPoint) override {}
  void closeView(std::uint32_t) override {}
  // Adds up signed steps: 1, 1 and -1 leave 1, the net zoom and not the number of calls.
  void zoomFont(int step) override { zoom += step; }
  std::array<std::uint8_t, 3> tabMarkers(std::uint32_t) const override { return {}; }
  std::u16string tabTooltip(std::uint32_t) const override { return {}; }
  void moveTab(std::uint32_t, std::int64_t) override {}
  void beginTabDrag(std::uint32_t) override {}
  void showPreviousFilesMenu(std::uint32_t, QPoint) override {}
  app::TailViewTarget currentDocument(std::uint32_t) override { return {}; }
  app::ViewerOptions viewerOptions() const override { return {}; }

  // Null until the test assigns them; the host never deletes what they point to.
  Workspace* workspacePtr = nullptr;
  const RenderContext* contextPtr = nullptr;
  Settings hostSettings;
  int activations = 0;
  int stateChanges = 0;
  int menus = 0;
  std::vector<std::uint16_t> viewCommands;
  int zoom = 0;
  // Empty until a menu is asked for, then the position of the latest request only.
  std::optional<QPoint> menuAt;
};

}  // namespace qv::test
