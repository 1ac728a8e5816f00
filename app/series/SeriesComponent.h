#pragma once
// Following logs through rotation in one window: the dated-series tracker and its bindings, the
// rotation histories of the open logs, the previous files closed once read, the tabs of older files,
// the rotation menu of a tab and the Inspector's dated-rotation menu, and what AI clients are told of
// a log's rotation. The window makes it with what it needs of the window and routes its commands,
// messages and tick to it.

#include <QPoint>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/peers/ITabFacts.h"
#include "app/inspector/IInspectedSeries.h"
#include "app/livesources/ILiveSeries.h"
#include "app/series/IFollowedSeries.h"
#include "app/series/ISeriesRecords.h"
#include "app/status/IStatusSeries.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "series/patterns/NamePattern.h"
#include "series/tracker/FileSeriesTracker.h"

class QMenu;
class QWidget;

namespace qv {
struct SeriesChoice;
struct SeriesSwitch;
class SeriesLineage;
struct Settings;
class Workspace;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class CommandTable;
class IActiveViewSource;
class IInspectorRefresh;
class ISeriesAlerts;
class ISeriesHost;
class ISeriesMonitoring;
class INetworkPathProbes;
class ISeriesSearches;
class ISettingsSource;
class ISourceWatches;
class IStatusSink;
class IStatusStrip;
class ITaskExecutors;
struct RotationResult;
struct SeriesBinding;
struct SeriesFrameState;

class SeriesComponent final : public IFollowedSeries,
                              public IStatusSeries,
                              public ILiveSeries,
                              public IInspectedSeries,
                              public ISeriesRecords,
                              public ITabFacts,
                              public IFrameComponent {
 public:
  SeriesComponent(const FrameServices& services, ISeriesHost& host);
  ~SeriesComponent() override;
  SeriesComponent(const SeriesComponent&) = delete;
  SeriesComponent& operator=(const SeriesComponent&) = delete;
  // The peers' interfaces it implements: IStatusSeries.
  void offerPeers(PeerDirectory& peers) override;

  // The peers released before it, all but the alerts made after it: the background
  // monitoring that follows series without a tab, the live sources' watches of the followed files, the
  // Inspector, the live alerts of a followed file, the network probes of a next file and Advanced Search. The
  // window has it let go of them (releasePeers) before it releases any component.
  struct Peers {
    ISeriesMonitoring& monitoring;
    ISourceWatches& sources;
    IInspectorRefresh& inspector;
    ISeriesAlerts& alerts;
    INetworkPathProbes& probes;
    ISeriesSearches& searches;
  };
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // The follow-mode (cmd::kFollowPathname, cmd::kFollowOriginalFile), dated-rotation and previous-files
  // commands.
  void registerCommands(CommandTable& table) override;
  // What it does when the window's tab, layout, dpi, activation or settings change.
  void subscribe(FrameEvents& events) override;
  SeriesFrameState* state() const override { return series_.get(); }
  std::shared_ptr<SeriesLineage> lineage() override;

  // (RotationFollowMode.cpp) cmd::kFollowPathname, cmd::kFollowOriginalFile: the active document follows its
  // pathname (0) or its original file (1) through a rotation.
  void setRotationFollowMode(std::uint8_t mode);

  // (SeriesComponent.cpp) A tab's file whose name reads as dated is followed to the newest file of its
  // series: registered when its source is attached, switched when the tracker's scan finds a newer file.
  void createSeriesTracker();
  void servicesStarted() override { createSeriesTracker(); }
  void backgroundWorkStops() override;
  FileSeriesTracker* seriesTracker() const override;
  // A document shown in a tab is followed as a dated series when its name reads as dated (or the user
  // chose a pattern); `force` follows it even while a newer file of the series exists.
  void followDocumentSeries(std::uint32_t documentId, bool force);
  void followDocumentSeries(std::uint32_t documentId) override { followDocumentSeries(documentId, false); }
  // WM_APP + 1 for a series folder's watch: the series is scanned again. False for any other watch.
  bool onSeriesFolderWatch(std::uint64_t watchKey) override;
  // WM_APP + 24: finished scans are applied, their switches made and their notes logged.
  void OnSeriesResults();
  void applySeriesSwitch(const SeriesSwitch& next);
  // A series followed without a tab: its document's alerts take the series pattern once it is known.
  void followedWithoutTab(SeriesBinding& binding, const FileSeriesTracker::Series& series, bool following);
  void detachSeries(std::uint32_t documentId) override;
  // Asks the file-series tracker to look at the series the document follows, when it follows one.
  void requestSeriesScanOf(std::uint32_t documentId) override;
  void forgetSeriesDocument(std::uint32_t documentId) override;
  const FileSeriesTracker::Series* seriesOf(std::uint32_t documentId) const override;
  std::optional<NamePattern> seriesPatternOf(std::uint32_t documentId) const override;
  std::uint32_t seriesViewOf(SeriesBinding& binding);
  // The view shows the document in place of the one it showed, LIVE at its end or paused at its start.
  void retargetView(std::uint32_t viewId, std::uint32_t documentId, bool keepAtEnd);
  // Closes a tab the workspace made while opening a file for another tab; the document stays open when
  // `keepDocument`, or while another view shows it.
  void closeHelperView(std::uint32_t viewId, bool keepDocument);
  void closePreviousFileLater(std::uint32_t documentId);
  // (SeriesOlderViews.cpp) A tab opened on an older file of a series a tab follows: its views are
  // marked and wait for the series, which adopts them and closes each once its file is read.
  bool markOlderFileViews(std::uint32_t documentId);
  void adoptOlderViews(std::uint32_t seriesId, SeriesBinding& binding,
                       const FileSeriesTracker::Series& series);
  void queueOlderViews(std::uint32_t seriesId);
  // The rotation tick's step: older-file views whose file is read are closed. True when one closed.
  bool closeReadOlderViews(std::int64_t now);
  // (RotationTick.cpp) Timer 1: retries, the 15-second history refresh, previous files closed.
  void onRotationTick();
  std::uint32_t historyDepthOf(const SeriesChoice& choice) const;
  void requestRotationHistory(std::uint32_t documentId) override;
  // WM_APP + 26: the rotation histories computed in the background.
  void OnRotation();
  // A document's file was replaced by a new one of the same name: said once its history arrives.
  void announceSameNameRotation(std::uint32_t documentId);
  void noteReplacements(std::uint32_t documentId, std::uint64_t replacements) override;
  const RotationResult* rotationHistoryOf(std::uint32_t documentId) const;
  // (InspectedSeriesOf.cpp)
  InspectedSeries inspectedSeriesOf(std::uint32_t documentId, std::uint32_t viewId) const override;
  // (RotationMenu.cpp) cmd::kGoToCurrentGeneration-kPreviousFilesBand.last.
  void showRotationMenu(std::uint32_t viewId, QPoint screen);
  void onRotationCommand(std::uint16_t id);
  bool rotationCommandAvailable(std::uint32_t id) const;
  // 0 none, 1 follows and shows the current file, 2 follows but shows another file, 3 pinned.
  std::uint8_t rotationStateOf(std::uint32_t viewId) const;
  std::u16string rotationTooltip(std::uint32_t viewId) const;
  // A file tab's rotation marker and tooltip, and its previous files' menu.
  std::uint8_t tabMarkerOf(std::uint32_t viewId) const override { return rotationStateOf(viewId); }
  std::u16string tabTooltipOf(std::uint32_t viewId) const override { return rotationTooltip(viewId); }
  bool showOwnTabMenu(std::uint32_t viewId, QPoint screen) override;
  std::u16string currentGenerationPathOf(std::uint32_t viewId) const;
  void goToCurrentGeneration(std::uint32_t viewId);
  void showPreviousFile(std::uint32_t viewId, const std::u16string& path);
  void openPreviousFileInNewTab(std::uint32_t viewId, const std::u16string& path);
  void pinThisGeneration(std::uint32_t viewId);
  void toggleFollowRotation(std::uint32_t viewId);
  // cmd::kSearchRotationHistory: the log of the tab, with its earlier generations, as the one source of
  // Advanced Search.
  void searchRotationHistory(std::uint32_t viewId);
  void applySeriesChoice(std::uint32_t documentId, const SeriesChoice& choice);
  // (FollowModeMenu.cpp) The Inspector's dated-rotation menu of the active document and its
  // commands cmd::kFollowModeAuto-cmd::kFollowModeLast.
  QMenu* buildFollowModeMenu(QWidget* parent) override;
  void onDatedRotationCommand(std::uint16_t id);
  std::optional<std::uint32_t> openGenerationDocument(std::uint32_t viewId, const std::u16string& path);
  void placeTabAfter(std::uint32_t viewId, std::uint32_t afterViewId);
  // (SeriesInfo.cpp)
  std::optional<mcp::InvestigationEnvironment::SeriesInfo> seriesInfoForMcp(
      std::uint32_t documentId) const override;
  void fillSeriesHistoryInfo(std::uint32_t documentId, mcp::InvestigationEnvironment::SeriesInfo& info,
                             std::uint32_t viewId) const;

 private:
  Workspace* workspace() const;
  const Settings& settings() const;
  Settings& settings();
  void setStatus(const std::u16string& text, bool problem = false);

  ISeriesHost& host_;
  LaterPeers<Peers> peers_;
  IStatusStrip& strip_;
  IStatusSink& status_;
  IActiveViewSource& active_;
  ISettingsSource& settingsSource_;
  ITaskExecutors& executors_;
  std::unique_ptr<SeriesFrameState> series_;
};

}  // namespace qv::app
