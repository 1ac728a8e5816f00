#pragma once
// The window's events that several components follow. A component subscribes what it does on each
// in its subscribe(FrameEvents&); the window only says that the event happened.

#include <cstdint>
#include <string>
#include <vector>

#include "app/framehost/events/FrameEvent.h"
#include "app/framehost/events/PostedMessages.h"
#include "core/settings/Settings.h"

class QEvent;
class QWidget;

namespace qv {
class DocumentSession;
}  // namespace qv

namespace qv::app {

struct DragAnswer;
struct FrameFonts;

// The settings the window took on: what they were, what they are, and the keys whose lines differ.
struct SettingsChange {
  const Settings& before;
  const Settings& after;
  const std::vector<std::string>& keys;
};

struct FrameEvents {
  // Another tab became the active one: the one before (0 for none) and the new one.
  FrameEvent<std::uint32_t, std::uint32_t> activeViewChanged;
  // The user came back to the window.
  FrameEvent<> windowActivated;
  // The window's fonts were made: when it is created and again for a new dpi, before dpiChanged.
  FrameEvent<const FrameFonts&> fontsChanged;
  // The window's dpi changed to the value given; its fonts were made again for it.
  FrameEvent<std::uint32_t> dpiChanged;
  FrameEvent<const SettingsChange&> settingsApplied;
  // The desktop's colour scheme changed.
  FrameEvent<> desktopThemeChanged;
  // A widget of the program is shown (QEvent::Show) or polished before it is first shown
  // (QEvent::Polish), whichever window it belongs to.
  FrameEvent<QWidget&, const QEvent&> widgetAppears;
  // A document of the workspace reported that its background work moved on (its data read further, an
  // index grown, a time lookup answered, live alert matches found): the document, and whether its data,
  // indexes or times changed since its last report. Told before the window repaints its views.
  FrameEvent<DocumentSession&, bool> documentChanged;
  // The metric service took new samples: told after the metric alerts were decided on them and the
  // Metrics Views repainted.
  FrameEvent<> metricsSampled;
  // The custom formats were read again and the open documents took the new set.
  FrameEvent<> customFormatsReloaded;
  // Panes or tabs were added, removed or moved: the workspace's layout is new.
  FrameEvent<> layoutChanged;
  // The last tab of a document closed: the workspace no longer holds the document of that id.
  FrameEvent<std::uint32_t> documentClosed;
  // The workspace is about to close every document at once (Close All), which tells no documentClosed.
  FrameEvent<> everyDocumentClosing;
  // The window was restored, minimised or maximised and stays on the taskbar (a window hidden to the
  // notification area tells nothing).
  FrameEvent<> windowStateChanged;
  // A drag over the window (a tab or files) was answered: where it would land, if anywhere.
  FrameEvent<const DragAnswer&> dropAnswered;
  // The drag left the window, dropped or was given up: nothing shows where it would land.
  FrameEvent<> dropEnded;
  // The window's one-second tick, in every window, shown or not.
  FrameEvent<> secondTicked;
  // The same tick in a window that is shown (neither hidden nor minimised), told after secondTicked:
  // what only a shown window shows.
  FrameEvent<> shownSecondTicked;
  // The numbered messages background work and other windows posted, by number.
  PostedMessages messages;
};

}  // namespace qv::app
