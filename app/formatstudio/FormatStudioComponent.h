#pragma once
// The Custom Format Studio of a window: which profile and sample it opens with, and the callbacks through
// which it reaches the custom formats store, the clipboard, the active view, the favourites and the
// folder configuration. The studio window is made on first use and lives as long as the window.

#include <memory>
#include <optional>
#include <string>

#include "app/closing/IRunningWork.h"
#include "app/formatstudio/IFormatStudio.h"
#include "app/formatstudio/StudioOpen.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/peers/IOwnedWindows.h"
#include "formats/samples/FormatSample.h"

namespace qv::app {

struct FrameServices;

class CFormatStudio;
class IActiveViewSource;
class IFormatStudioHost;
class IStudioAlerts;
class IStudioAssociations;
class ISettingsSource;
class IStatusSink;
class ITaskExecutors;

class FormatStudioComponent : public IFrameComponent,
                              public IFormatStudio,
                              public IOwnedWindows,
                              public IRunningWork {
 public:
  FormatStudioComponent(const FrameServices& services, IFormatStudioHost& host);
  ~FormatStudioComponent();
  FormatStudioComponent(const FormatStudioComponent&) = delete;
  FormatStudioComponent& operator=(const FormatStudioComponent&) = delete;

  // The peers the window releases before it: the alerts whose rules test a field, and the folder
  // configuration the Use For menu writes.
  struct Peers {
    const IStudioAlerts& alerts;
    IStudioAssociations& associations;
  };
  void offerPeers(PeerDirectory& peers) override;
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  void openFormatStudio(StudioOpen how, const std::u16string& profileId) override;
  // The line, record or selection at the active view's caret as a sample; none without one.
  std::optional<FormatSample> currentSample(SampleSource source);
  void applyStudioTheme() override;
  // The studio's window, made on first use, is the main window's though it has no parent.
  bool ownsWindow(const QWidget* window) const override;
  // A draft not saved counts while the studio's window is open.
  void addRunningWork(RunningWork& work) const override;

 private:
  void createFormatStudio();

  IFormatStudioHost& host_;
  LaterPeers<Peers> peers_;
  IStatusSink& status_;
  IActiveViewSource& active_;
  ISettingsSource& settings_;
  ITaskExecutors& executors_;
  std::unique_ptr<CFormatStudio> formatStudio_;
};

}  // namespace qv::app
