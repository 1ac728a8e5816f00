#pragma once
// The application log of a window and its Output view: the log file in the data folder's "logs" folder
// (attached once, never in Forensic Mode), the trace file beside it when VARNEK_TRACE asks for one, and
// the view of the bottom panel that reads the new entries while it is shown.

#include <string>

#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/timers/FeatureTimer.h"
#include "app/output/IAppLogFile.h"
#include "app/output/IOutputViews.h"
#include "cli/run/DataPaths.h"

namespace qv::app {

struct FrameServices;

class COutputView;
class CToolPanel;
class IOutputHost;
class IToolViews;
class IProblemsList;
class IProblemSink;
class ISettingsSource;

class OutputComponent : public IFrameComponent, public IOutputViews, public IAppLogFile {
 public:
  OutputComponent(const FrameServices& services, IOutputHost& host, IProblemsList& reveal);
  OutputComponent(const OutputComponent&) = delete;
  OutputComponent& operator=(const OutputComponent&) = delete;
  void offerPeers(PeerDirectory& peers) override;

  // The application log file of the data folder, attached once; false when it is not (attached
  // already, Forensic Mode, a data folder that cannot be written, a file that cannot be opened).
  // Unless `quiet`, a failure is listed as a problem and a success starts the trace session.
  bool startAppLogFile(bool quiet) override;

  // Adds the Output view to the host's panel and has the log announce its new entries to the window.
  void addOutputView() override;
  // The messages posted for its work (FrameEvents::messages).
  void subscribe(FrameEvents& events) override;
  // The tool panel its view lives in; the log may report before the handover and after the let-go,
  // when no panel is refreshed.
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { toolViews_ = nullptr; }
  void setWindowRole(WindowRole role) override { role_ = role; }
  // The log file is attached soon after the start, not in its way; a linked window writes none.
  void startupContinued() override;
  void shutdown() override { appLogFileTimer_.stop(); }
  // WM_APP + 11: the application log took new entries; the Output view reads them while it is shown.
  void OnAppLogLines();

 private:
  // The data folder's "logs" folder.
  std::u16string logsFolder() const;
  // With VARNEK_TRACE set, the trace events go to the trace file in the logs folder from now on.
  void startTraceSession();
  void reportLogProblem(const std::u16string& text, const std::u16string& path);
  // Null until the panel is made.
  CToolPanel* shownPanel() const;

  const DataPaths& paths_;
  IOutputHost& host_;
  IToolViews* toolViews_ = nullptr;
  IProblemsList& reveal_;
  ISettingsSource& settings_;
  IProblemSink& problems_;
  COutputView* outputView_ = nullptr;  // owned by the panel
  bool appLogFileAttached_ = false;
  std::u16string appLogFilePath_;
  WindowRole role_ = WindowRole::Standalone;
  FeatureTimer appLogFileTimer_{FeatureTimer::Kind::OneShot, [this] { startAppLogFile(false); }};
};

}  // namespace qv::app
