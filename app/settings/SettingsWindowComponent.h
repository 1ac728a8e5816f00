#pragma once
// The settings window's side of a window: opening it (or asking the main window to), taking the record
// it applied, the actions of its pages that act on the window (clearing the search history, MCP over
// HTTP's state), and Clean Now, whose removal runs in the background and reports in the status bar.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/cleanup/CleanNow.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "core/settings/Settings.h"
#include "ipc/dispatch/ISettingsWindowRequests.h"

namespace qv::app {

struct FrameServices;

class CommandTable;
class IAiAccessRulesEditor;
class IFavoriteFormats;
class IFindHistory;
class IHelpTopics;
class IManageAlertsWindow;
class IMcpHttpAccess;
class INodeIdentity;
class IPrimaryWindow;
class IRecentClearing;
class IRecentEntries;
class ISettingsSource;
class ISettingsWindowHost;
class IStatusSink;
class ITaskExecutors;
class ITitleSearchHistory;
class IToolViews;
struct WindowStartRequest;

class SettingsWindowComponent : public IFrameComponent, public ISettingsWindowRequests {
 public:
  SettingsWindowComponent(const FrameServices& services, ISettingsWindowHost& host,
                          IRecentEntries& recentLists, IPrimaryWindow& primary);
  SettingsWindowComponent(const SettingsWindowComponent&) = delete;
  SettingsWindowComponent& operator=(const SettingsWindowComponent&) = delete;

  // The parts of the window its items act on, handed over once every component is made.
  struct Peers {
    IHelpTopics& help;
    IFavoriteFormats& formats;
    IManageAlertsWindow& manageAlerts;
    IAiAccessRulesEditor& aiAccess;
    IMcpHttpAccess& mcpHttp;
    INodeIdentity& node;
    IRecentClearing& recent;
    IToolViews& toolViews;
    IFindHistory& findBar;
    ITitleSearchHistory& titleSearch;
  };
  void offerPeers(PeerDirectory& peers) override;
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // Tools > Settings...
  void registerCommands(CommandTable& table) override;

  // Opens the settings window at the page of `pageId` (empty: the page shown last); a linked window
  // asks the main window, and an open settings window comes to the front instead.
  void showSettings(std::u16string_view pageId);
  // Another process's request: the page shown last.
  void openSettingsWindow() override { showSettings({}); }
  // The record the settings window applied: its changes take effect, are logged, saved and announced
  // to the linked windows.
  void commitSettings(const Settings& settings);
  // Empties both remembered search-term lists and the boxes that offer them.
  void clearSearchHistory();
  // What the AI Access page says of MCP over HTTP.
  std::u16string mcpHttpStatusText();
  // Clean Now: the temporary items nothing uses are removed in the background; the status bar shows
  // what was removed. Never in a linked window or in safe mode.
  void cleanTemporaryFilesNow();
  // The messages posted for its work (FrameEvents::messages).
  void subscribe(FrameEvents& events) override;
  // FrameMessage::CleanNowDone.
  void OnCleanupOutcome();

 private:
  const WindowStartRequest& start_;
  ISettingsWindowHost& host_;
  IRecentEntries& recentLists_;
  IPrimaryWindow& primary_;
  IStatusSink& status_;
  ISettingsSource& settings_;
  ITaskExecutors& executors_;
  // Shared between the Clean Now task and the window: the outcome's text under its lock.
  std::shared_ptr<CleanupOutcome> cleanupOutcome_;
  LaterPeers<Peers> peers_;
};

}  // namespace qv::app
