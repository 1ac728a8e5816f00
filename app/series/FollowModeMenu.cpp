// The dated-rotation choice of the active document (the Inspector's Monitoring rows): follow its
// series automatically, always or never, read its name with a chosen pattern, and list so many
// previous files in its rotation history.

#include <QMenu>

#include <algorithm>
#include <array>

#include "app/commands/CommandIds.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/series/ISeriesHost.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "documents/session/DocumentSession.h"
#include "series/readings/NameReading.h"
#include "ui/menus/PopupMenu.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The position in this array is the offset from kFollowDepthFirst: the third entry, 2, is offered
// as kFollowDepthFirst + 2. The menu and the command handler both index it, so its order is part
// of the command ids.
constexpr std::array<std::uint32_t, 6> kOfferedDepths = {0, 1, 2, 3, 5, 10};

void addChoice(QMenu& menu, int id, const std::u16string& text, bool checked) {
  QAction* action = ui::addMenuCommand(menu, id, text);
  action->setCheckable(true);
  action->setChecked(checked);
}

// For display only: a single "&" would be read as a mnemonic. The command takes the pattern's real
// text from menuReadings.
std::u16string patternMenuText(const NamePattern& pattern) {
  std::u16string text = pattern.text();
  std::replace(text.begin(), text.end(), u'&', u'+');
  return text;
}

}  // namespace

// Never returns null; without an active document or series state the menu is just empty. The
// parent owns it.
QMenu* SeriesComponent::buildFollowModeMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  const DocumentSession* session = active_.activeDocument();
  if (session == nullptr || !series_) return menu;
  const SeriesChoice& choice = session->rotationInfo();
  // The offsets 0, 1 and 2 from kFollowModeAuto are cast back to SeriesMode by
  // onDatedRotationCommand, so they have to stay in step with that enum.
  addChoice(*menu, cmd::kFollowModeAuto,
            settings().rotation.followDatedNames
                ? u"&Auto - follow when the name is clearly dated"
                : u"&Auto - automatic following is off (Settings > Monitoring)",
            choice.mode == SeriesMode::Auto);
  addChoice(*menu, cmd::kFollowModeAuto + 1, u"&On - follow this file's series (the newest file now)",
            choice.mode == SeriesMode::On);
  addChoice(*menu, cmd::kFollowModeAuto + 2, u"O&ff - stay on this file", choice.mode == SeriesMode::Off);
  menu->addSeparator();

  // The readings are kept after the menu is built, because a chosen command carries only an index
  // into this list.
  series_->menuReadings.clear();
  if (const FileSeriesTracker::Series* series = seriesOf(session->id()))
    series_->menuReadings = series->readings;
  // A document without tracked readings still gets choices, read from its file name.
  if (series_->menuReadings.empty()) {
    for (const NameReading& reading : readingsOfName(fileNameOfPath(session->path())))
      series_->menuReadings.push_back(reading.pattern);
  }
  if (series_->menuReadings.size() > NameReading::kMaxReadings)
    series_->menuReadings.resize(NameReading::kMaxReadings);
  QMenu* patterns = menu->addMenu(QString::fromUtf16(u"&Pattern"));
  addChoice(*patterns, cmd::kFollowPatternDetected, u"&Detected automatically", !choice.chosenPattern);
  if (!series_->menuReadings.empty()) patterns->addSeparator();
  for (std::size_t i = 0; i < series_->menuReadings.size(); ++i) {
    const NamePattern& pattern = series_->menuReadings[i];
    addChoice(*patterns, cmd::kFollowFirstReading + static_cast<int>(i), patternMenuText(pattern),
              choice.chosenPattern && *choice.chosenPattern == pattern.text());
  }
  QMenu* depths = menu->addMenu(QString::fromUtf16(u"Previous files in the rotation &history"));
  // An unset depth is the default; a chosen depth of 0 is a choice of its own and checks the 0
  // entry instead.
  addChoice(*depths, cmd::kFollowDepthDefault, format(u"&Default ({})", settings().rotation.seriesHistory),
            !choice.historyDepth);
  for (std::size_t i = 0; i < kOfferedDepths.size(); ++i)
    addChoice(*depths, cmd::kFollowDepthFirst + static_cast<int>(i), format(u"{}", kOfferedDepths[i]),
              choice.historyDepth == kOfferedDepths[i]);
  return menu;
}

void SeriesComponent::onDatedRotationCommand(std::uint16_t id) {
  const DocumentSession* session = active_.activeDocument();
  if (session == nullptr || !series_ || id < cmd::kFollowModeAuto || id > cmd::kFollowModeLast) return;
  // One field of a copy is changed, so the other choices of the document survive.
  SeriesChoice choice = session->rotationInfo();
  if (id <= cmd::kFollowModeAuto + 2) {
    choice.mode = static_cast<SeriesMode>(id - cmd::kFollowModeAuto);
  } else if (id == cmd::kFollowPatternDetected) {
    choice.chosenPattern.reset();
  } else if (id < cmd::kFollowDepthDefault) {
    const std::size_t index = id - cmd::kFollowFirstReading;
    // An id below kFollowFirstReading wraps to a huge index and is turned away here too, as is one
    // from a list that has since become shorter.
    if (index >= series_->menuReadings.size()) return;
    choice.chosenPattern = series_->menuReadings[index].text();
  } else if (id == cmd::kFollowDepthDefault) {
    choice.historyDepth.reset();
  } else {
    // This index relies on the entry test against kFollowModeLast, so that id and the length of
    // kOfferedDepths have to change together.
    choice.historyDepth = kOfferedDepths[id - cmd::kFollowDepthFirst];
  }
  applySeriesChoice(session->id(), choice);
}

}  // namespace qv::app
