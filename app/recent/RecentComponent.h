#pragma once
// The recent files and folders of a window: read from recent.txt before the panes are made, taking each
// opened file and its folder, saved a moment later (timer 5) under the configuration lock, listed,
// opened and cleared from the File menu.

#include <cstddef>
#include <string>

#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/peers/IOwnMenus.h"
#include "app/framehost/timers/FeatureTimer.h"
#include "app/recent/IRecentClearing.h"
#include "app/recent/IRecentEntries.h"
#include "app/recent/RecentListSave.h"

namespace qv {
class IExplorerRequests;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class CommandTable;
class IRecentHost;
class ISettingsSource;
class IStatusSink;

class RecentComponent : public IFrameComponent,
                        public IRecentEntries,
                        public IRecentClearing,
                        public IOwnMenus {
 public:
  RecentComponent(const FrameServices& services, IRecentHost& host);
  RecentComponent(const RecentComponent&) = delete;
  RecentComponent& operator=(const RecentComponent&) = delete;

  // The peer the window makes after it: the Explorer whose groups show the lists.
  struct Peers {
    IExplorerRequests& explorer;
  };
  void offerPeers(PeerDirectory& peers) override;
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // The entries of Recent Files and Recent Folders, and their Clear commands.
  void registerCommands(CommandTable& table) override;
  // What it does when the window's tab, layout, dpi, activation or settings change.
  void subscribe(FrameEvents& events) override;

  // recent.txt, cut to the settings' limits, before the panes: the Explorer's Recent Folders group
  // shows the list as it is made. Nothing is read in Forensic Mode.
  void beforePanes() override { readRecentList(); }
  // Writes only under the configuration lock; without it the lists wait in memory for timer 5, unless
  // `force` (the exit) writes them anyway. False when nothing was written.
  bool saveRecentList(bool force = false) override;
  // One save of the lists in `delayMs`; a later call moves it.
  void scheduleRecentListSave(std::int64_t delayMs) override { saveTimer_.start(delayMs); }
  // The list is written soon after the start, with what the start opened.
  void startupContinued() override { scheduleRecentListSave(kSaveAtStartMs); }
  void shutdown() override { saveTimer_.stop(); }
  // The recent lists take the file and its folder; timer 5 saves them.
  void rememberRecentFile(const std::u16string& path) override;
  void clearRecentList(bool folders) override;
  RecentList& recentFolders() override { return recent_.current.folders; }
  // Recent Files and Recent Folders, filled with their entries as they open.
  bool fillOwnMenu(QMenu& popup) override;

 private:
  static constexpr std::int64_t kSaveAtStartMs = 3000;

  void readRecentList();
  void openRecent(bool folders, std::size_t index);

  const WindowStartRequest& start_;
  IRecentHost& host_;
  LaterPeers<Peers> peers_;
  IStatusSink& status_;
  ISettingsSource& settings_;
  RecentListState recent_;
  FeatureTimer saveTimer_{FeatureTimer::Kind::OneShot, [this] { saveRecentList(); }};
};

}  // namespace qv::app
