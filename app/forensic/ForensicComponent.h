#pragma once
// Forensic Mode's parts of a window: the Session Report, the launch-command builder, the Forensic
// field's menu, and the refusal of evidence files in a memory-only session.

#include <string_view>

#include "app/forensic/IMemoryOnlyRefusals.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/status/IForensicField.h"

class QRect;

namespace qv::app {

struct FrameServices;

class CommandTable;
class IForensicHost;
class IHelpTopics;
class IReportedEvidence;
class IReportedInvestigations;
class ISettingsSource;
class IStatusSink;
struct WindowStartRequest;

class ForensicComponent : public IFrameComponent, public IMemoryOnlyRefusals, public IForensicField {
 public:
  ForensicComponent(const FrameServices& services, IForensicHost& host, IHelpTopics& help);
  ForensicComponent(const ForensicComponent&) = delete;
  ForensicComponent& operator=(const ForensicComponent&) = delete;

  // What the session report lists of its peers: the investigations (made after it) and the evidence
  // (made with the window's panes), both released before it. It takes them once the evidence
  // is offered (takePanePeers), and lets go of them (releasePeers) before the window releases any component.
  struct Peers {
    const IReportedInvestigations& investigations;
    const IReportedEvidence& evidence;
  };
  void takePanePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // Tools > Forensic Session Report... and Tools > Generate Forensic Launch Command...
  void offerPeers(PeerDirectory& peers) override;
  void registerCommands(CommandTable& table) override;

  // The Forensic field's menu, opening upward from the field: the report, the output root, the launch
  // command and the help page.
  void forensicMenu(QRect field) override;
  // The report of the running session (outside Forensic Mode, why there is none).
  void showForensicReport() override;
  void showForensicLaunchBuilder();
  bool refuseEvidenceInMemoryOnly(std::u16string_view what) override;

 private:
  const WindowStartRequest& start_;
  IForensicHost& host_;
  LaterPeers<Peers> peers_;
  IHelpTopics& help_;
  IStatusSink& status_;
  ISettingsSource& settings_;
};

}  // namespace qv::app
