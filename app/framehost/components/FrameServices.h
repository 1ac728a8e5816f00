#pragma once
// The services the window offers every component, each by its name: a component takes the ones it uses
// from here, so its constructor says which parts of the window it depends on. The references stay valid
// for the window's life; the executors are null until the window has made them.

#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IProblemSink.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"

class QWidget;

namespace qv::app {

struct FrameServices {
  // The status strip's message.
  IStatusSink& status;
  // The status strip shown again after a change.
  IStatusStrip& strip;
  // The Problems list.
  IProblemSink& problems;
  // The tab the user works in.
  IActiveViewSource& activeView;
  // The settings in force, and their deferred save.
  ISettingsSource& settings;
  // The background and the normal executor.
  ITaskExecutors& executors;
  // What the window was started with.
  const WindowStartRequest& start;
  // The top-level window, for dialogs and highlights placed over it.
  QWidget& window;
};

}  // namespace qv::app
