#pragma once
// Moving through the active document: the Go To dialog (a line, an offset or a time), Go To Time with
// its answer from the document's time job, Previous and Next Record, the two background indexes a user
// can ask for (every line, the file's times), and the Regular Expression Tester's opening. It answers
// its commands and follows the documents' change reports (FrameEvents::documentChanged) for a pending
// Go To Time.

#include <cstdint>

#include "app/framehost/components/IFrameComponent.h"
#include "app/session/IRestoredTimes.h"
#include "core/time/TimeValue.h"

namespace qv {
class DocumentSession;
}  // namespace qv

namespace qv::app {

struct FrameEvents;
struct FrameServices;

class CommandTable;
class IActiveViewSource;
class IGoToHost;
class IInspectorRefresh;
class IJobViews;
class IFileOpening;
class IOwnTabCommands;
class IStatusSink;
class IStatusStrip;

class GoToComponent : public IFrameComponent, public IRestoredTimes {
 public:
  GoToComponent(const FrameServices& services, IGoToHost& host, IOwnTabCommands& ownTabs, IFileOpening& lines,
                IJobViews& jobs, IInspectorRefresh& inspector);
  GoToComponent(const GoToComponent&) = delete;
  GoToComponent& operator=(const GoToComponent&) = delete;
  void offerPeers(PeerDirectory& peers) override;

  // Go To Line and Time, Previous and Next Record, Build Full Line Index, Read File Times and the
  // Regular Expression Tester.
  void registerCommands(CommandTable& table) override;
  void subscribe(FrameEvents& events) override;
  // Starts Go To Time on the active document; the answer comes with the document's change reports.
  void goToTime(const RecordTime& typed) override;

 private:
  void showGoToDialog(bool startWithTime);
  // Tools > Regular Expression Tester: the tester over the window, starting from the last pattern.
  void showRegexWorkbench();
  // After a change report of the document: finishes a pending Go To Time or shows its progress.
  void onTimeJobProgress(DocumentSession& session);
  // Previous (false) or Next (true) Record of the active view.
  void stepRecord(bool forward);
  // The navigation commands; false for any other id.
  bool dispatchNavigationCommand(std::uint16_t id);

  // The one Go To Time waiting for its answer from a document's time job.
  struct PendingGoToTime {
    bool active = false;
    std::uint32_t documentId = 0;
    std::uint32_t viewId = 0;
    RecordTime typed;
  };

  IGoToHost& host_;
  IStatusStrip& strip_;
  IOwnTabCommands& ownTabs_;
  IFileOpening& lines_;
  IJobViews& jobs_;
  IInspectorRefresh& inspector_;
  IStatusSink& status_;
  IActiveViewSource& active_;
  PendingGoToTime pendingGoToTime_;
};

}  // namespace qv::app
