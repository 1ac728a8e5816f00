#pragma once
// The window's components and the adapters they reach the window through. Only app/frame/ sees this: a
// component's header changing recompiles its own folder and app/frame/ alone. They are made in the
// window's constructor. A component that no other code of the window calls by name has no member here:
// it joins the owned list with add(), offers its peers the interfaces they call (PeerDirectory) and is
// released first, in the reverse of the order it was made in. The members below are released after it,
// in the reverse of the order declared here.

#include <memory>
#include <vector>

#include "app/frame/CMainFrame.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/PeerDirectory.h"

namespace qv {
struct IpcRequestHandlers;
}  // namespace qv

namespace qv::app {

class FrameAlertsHost;
class FrameIpcHost;
class FrameJobsHost;
class FrameMonitoringHost;
class FrameProblemsHost;
class FrameSessionHost;
class FrameStatusHost;
class FrameToolPanelHost;

class FrameComponents {
  // Declared first, so released after every component: the adapters of the components joined by add().
  std::vector<std::shared_ptr<void>> keptHosts_;

 public:
  FrameComponents();
  ~FrameComponents();
  FrameComponents(const FrameComponents&) = delete;
  FrameComponents& operator=(const FrameComponents&) = delete;

  // Each component joins the list as it is made; the window's steps (IFrameComponent) go through the
  // list in that order, which is the order the window's constructor declares.
  template <class Component>
  std::unique_ptr<Component> made(std::unique_ptr<Component> component) {
    join(*component);
    return component;
  }
  // A component the window reaches only through its steps (IFrameComponent), the events it follows and
  // the interfaces it offers its peers.
  void add(std::unique_ptr<IFrameComponent> component) {
    join(*component);
    owned_.push_back(std::move(component));
  }
  // An adapter that components reach the window through, kept until every component is released: that
  // of a component joined by add(), or one that several components share.
  template <class Host>
  Host& keep(std::unique_ptr<Host> host) {
    Host& kept = *host;
    keptHosts_.emplace_back(std::move(host));
    return kept;
  }
  // What the components made so far offer: a component made later may take them as it is made.
  const PeerDirectory& peers() const { return peers_; }
  // Once every component is made, before the first step: each component that calls a peer made after
  // it takes that peer now.
  void peersReady();
  // Before any component is released: each component that took peers lets go of them, so
  // that none of its calls reaches a peer released before it. The destructor runs it first.
  void peersGone();
  // The evidence and the file hashes are made with the window's panes, after the handover, and offer
  // their interfaces as they join: the components that call them take them now (takePanePeers).
  void evidenceReady();
  // Who carries out the requests of other processes: the window, and, for their own kinds, the peers
  // that offer to (the linked windows, the tab transfer, the tool calls, the settings window, the
  // Explorer).
  IpcRequestHandlers ipcHandlers() const;
  template <class Step>
  void forEach(Step step) {
    for (IFrameComponent* component : inOrder_) step(*component);
  }

  // Requests from other processes and the start request's own.
  std::unique_ptr<FrameIpcHost> ipcHost_;
  // Every other component may report to the Problems list up to its end.
  std::unique_ptr<FrameProblemsHost> problemsHost_;
  std::unique_ptr<ProblemsComponent> problems_;  // app/problems/
  std::unique_ptr<FrameSessionHost> sessionHost_;
  std::unique_ptr<SessionComponent> session_;
  std::unique_ptr<FrameStatusHost> statusHost_;
  std::unique_ptr<StatusComponent> status_;  // app/status/
  std::unique_ptr<FrameJobsHost> jobsHost_;
  std::unique_ptr<JobsComponent> jobs_;
  std::unique_ptr<FrameToolPanelHost> bottomPanelHost_;
  std::unique_ptr<ToolPanelComponent> bottomPanel_;
  std::unique_ptr<FrameAlertsHost> alertsHost_;
  std::unique_ptr<AlertsComponent> alerts_;
  std::unique_ptr<FrameMonitoringHost> monitoringHost_;
  std::unique_ptr<MonitoringComponent> monitoring_;

 private:
  void join(IFrameComponent& component) {
    inOrder_.push_back(&component);
    component.offerPeers(peers_);
  }

  PeerDirectory peers_;
  std::vector<IFrameComponent*> inOrder_;
  std::vector<std::unique_ptr<IFrameComponent>> owned_;
  bool peersHandedOver_ = false;
};

}  // namespace qv::app
