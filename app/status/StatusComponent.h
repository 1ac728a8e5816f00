#pragma once
// The status strip of a window and its title: one message at a time (a tab's message goes with a switch
// away from it), the fields gathered from the active tab and the window's services, at most one refresh
// per 100 ms, each document's growth meter, and what a click on a field opens.

#include <QRect>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/timers/FeatureTimer.h"
#include "app/livesources/IGrowthMeters.h"
#include "app/status/IStatusText.h"
#include "app/status/IWindowTitle.h"
#include "documents/live/RateMeter.h"

class QMenu;

namespace qv {
class DocumentSession;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class IActiveViewSource;
class IAlertCounts;
class IChromeState;
class IEventFilterEdit;
class IFormatMenu;
class IInspectorRefresh;
class ILinkedTitle;
class IRecordPaneStep;
class IStatusInspector;
class IStatusSeries;
class IForensicField;
class IIncidentCounts;
class IProblemEntries;
class ISourceWatches;
class IStatusHost;
struct MonitorWatchState;
struct StatusStripState;

class StatusComponent : public IFrameComponent,
                        public IWindowTitle,
                        public IStatusText,
                        public IGrowthMeters {
 public:
  // Microseconds of a steady clock; the refresh spacing is measured on it.
  using MicrosClock = std::function<std::uint64_t()>;
  // Without a clock the spacing is measured on the steady clock.
  StatusComponent(const FrameServices& services, IStatusHost& host, MicrosClock nowMicros = {});
  StatusComponent(const StatusComponent&) = delete;
  StatusComponent& operator=(const StatusComponent&) = delete;

  // The peers the window makes after it: the live watches its monitor fields read, the Problems list
  // whose entries it counts, the alerts and incidents whose counts it shows, Forensic Mode, whose
  // menu and report its Forensic field opens, and the dated series whose pattern it names. The
  // toolbar, the Record pane and the Inspector refresh with it; its fields open the formats' menu, the
  // Inspector and an event tab's filter; the title shows the linked window's number and tells the group.
  struct Peers {
    const ISourceWatches& watches;
    const IProblemEntries& problems;
    const IAlertCounts& alerts;
    const IIncidentCounts& incidents;
    IForensicField& forensic;
    const IStatusSeries& series;
    IChromeState& chrome;
    IRecordPaneStep& recordPane;
    IStatusInspector& inspector;
    IInspectorRefresh& inspectorRefresh;
    IFormatMenu& formatMenu;
    IEventFilterEdit& eventFilters;
    ILinkedTitle& linked;
  };
  void offerPeers(PeerDirectory& peers) override;
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }
  // What it does when the window's tab, layout, dpi, activation or settings change.
  void subscribe(FrameEvents& events) override;

  void setStatus(const std::u16string& text, bool problem);
  // The message just set tells of the caret at `caret` in the active tab: it goes when the caret moves.
  void keepStatusAtCaret(std::uint64_t caret) { statusCaret_ = caret; }
  // A tab switch from `previous` to `next` drops the message the previous tab left.
  void dropStatusOfTab(std::uint32_t previous, std::uint32_t next);
  const std::u16string& statusText() const override { return statusMessage_; }
  bool statusIsProblem() const { return statusIsProblem_; }

  void updateStatusStrip();
  void startupContinued() override { updateStatusStrip(); }
  // Between hold and release the strip is refreshed once, at the release, however often the work in
  // between asks: opening a file sets a message, lays the views out and moves the caret, and each would
  // gather the strip's fields and step the Record pane and the Inspector again. Holds nest.
  void holdStripUpdates() { ++stripHolds_; }
  void releaseStripUpdates();
  // At most one refresh per 100 ms; the rest waits on the refresh timer.
  void requestStatusStripRefresh();
  // A click on a clickable field of the status strip; `screen` is the field's rectangle.
  void onStatusFieldClick(std::int32_t fieldId, bool rightButton, QRect screen);
  // Feeds the document's growth meter with its size and complete lines; the status strip shows the
  // rates. The meter starts once the line index has caught up with the end of the file, so that the
  // lines of the first read do not count as growth; an offline share or a new read generation starts
  // it afresh.
  RateReading updateGrowthMeter(DocumentSession& session, std::int64_t now);
  // The document's last tab closed: its meter goes with it.
  void forgetGrowthMeter(std::uint32_t documentId) override { growthMeters_.erase(documentId); }
  void updateWindowTitle() override;
  // Everything the status strip shows, gathered from the active tab and the window's services.
  StatusStripState gatherStatusStripState();
  // The tail monitor's watch of the document, for the live field.
  MonitorWatchState monitorStateOf(const DocumentSession& session) const;

  bool statusStripRefreshWaiting() const { return refreshTimer_.isActive(); }
  void shutdown() override { refreshTimer_.stop(); }

 private:
  // A field's menu opens upward from the field; a chosen command runs.
  void showFieldMenu(QMenu& menu, QRect field);

  IStatusHost& host_;
  IActiveViewSource& active_;
  LaterPeers<Peers> peers_;
  std::u16string statusMessage_;
  bool statusIsProblem_ = false;
  // The tab that was active when the message was set: another tab's message goes with a tab switch.
  std::uint32_t statusView_ = 0;
  std::optional<std::uint64_t> statusCaret_;
  MicrosClock nowMicros_;
  std::optional<std::uint64_t> lastStatusRefresh_;
  int stripHolds_ = 0;
  bool stripUpdateHeld_ = false;
  // The time-range field last shown; a change refreshes the Inspector.
  std::u16string lastTimeRangeText_;
  // Per document: whether its growth meter runs, for which read generation, and the data end it
  // counts complete lines from.
  struct GrowthMeterStart {
    bool started = false;
    std::uint64_t generation = 0;
    std::uint64_t base = 0;
  };
  std::map<std::uint32_t, GrowthMeterStart> growthMeters_;
  FeatureTimer refreshTimer_{FeatureTimer::Kind::OneShot, [this] { updateStatusStrip(); }};
};

}  // namespace qv::app
