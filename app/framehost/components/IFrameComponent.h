#pragma once
// What the window asks of each of its components, in the steps of the window's life. The window calls
// the steps on FrameComponents' list, in the order the components were made; a component overrides
// the steps it takes part in.

#include "ipc/dispatch/IIpcRequestHost.h"

namespace qv::app {

class CommandTable;
class PeerDirectory;
struct FrameEvents;

class IFrameComponent {
 public:
  virtual ~IFrameComponent() = default;

  // As it joins the window's list: the narrow interfaces it implements that its peers call.
  virtual void offerPeers(PeerDirectory& /*peers*/) {}
  // Once every component is made, before the first step: the peers it calls, of those offered.
  virtual void takePeers(const PeerDirectory& /*peers*/) {}
  // Once the components made with the window's panes joined (the evidence, the file hashes): the peers
  // it calls of those, with any others it takes at the same time.
  virtual void takePanePeers(const PeerDirectory& /*peers*/) {}
  // Before any component is released: it lets go of what it took in takePeers and takePanePeers, and
  // calls no peer after.
  virtual void releasePeers() {}

  // Once every component is made: the command ids it answers.
  virtual void registerCommands(CommandTable& /*table*/) {}
  // Once every component is made: the window's events it follows.
  virtual void subscribe(FrameEvents& /*events*/) {}
  // The window's role is known (main, linked or standalone); until then a component keeps to standalone.
  virtual void setWindowRole(WindowRole /*role*/) {}
  // The window's engine services exist (workspace, executors, stores; the tail monitor comes after): the
  // component starts its own on them.
  virtual void servicesStarted() {}
  // The window's menu bar and status strip exist and its panes are made next: what the panes take
  // from their start (the theme's colours and fonts) is set now.
  virtual void beforePanes() {}
  // The window's panes and chrome exist.
  virtual void windowCreated() {}
  // The window painted its first frame: the services the first frame does not need start now.
  virtual void firstFrame() {}
  // The window's start requests were handed on (the files of the command line opened, or the session's
  // restore scheduled), before startupContinued: what a start opens besides them opens now.
  virtual void startRequestsRun() {}
  // The window's start-up continuation ran: its event loop runs and the start requests are handed on;
  // what waits for a window that is up is scheduled now.
  virtual void startupContinued() {}
  // The exit is asked for (`interactive`: by the user, who may be asked a question): false holds it
  // back, when the component's question was cancelled or it carries out the exit itself later.
  virtual bool exitMayBegin(bool /*interactive*/) { return true; }
  // The exit was decided: what waits on the component is answered or ended, before the window saves
  // and closes.
  virtual void exitBegins() {}
  // The window closes: nothing of the component waits on a timer any more.
  virtual void shutdown() {}
  // The window closes, its AI clients answered and its requests from other processes ended: the
  // component ends its records and tells its peers, before the background work stops.
  virtual void windowClosing() {}
  // The window stops its background work, before its executors stop: the component stops what of its
  // own still runs on them.
  virtual void backgroundWorkStops() {}
  // The window is about to let go of its workspace and executors: the component drops what still
  // posts to them.
  virtual void servicesReleasing() {}
  // The window let go of its workspace and executors: what the component would have written on them
  // is written now, on the window thread.
  virtual void servicesReleased() {}
};

}  // namespace qv::app
