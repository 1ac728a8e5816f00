/*
 * Keeps a list of terminal entries, each with its own shell session, and shows one at a time on a
 * single drawing surface below a tab strip and an optional find bar. Opening and restarting both
 * go through start, which picks shell, folder and grid size and launches the session; the
 * session's threads then post back to onActivity on the view's thread. Tabs, callbacks and queued
 * calls refer to an entry by id and look it up again, because it may be closed in between. The
 * current id changes in selectTerminal, which updates surface, tabs and header actions together.
 * The surface holds a plain pointer to the shown entry, so it must be given nullptr before that
 * entry or its session goes away.
 */
#include "app/terminal/CTerminalView.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QResizeEvent>

#include <algorithm>

#include "app/terminal/CTerminalFindBar.h"
#include "app/terminal/CTerminalSurface.h"
#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/utf/Utf.h"
#include "terminal/profiles/ShellProfiles.h"
#include "terminal/session/ConsoleProcess.h"
#include "terminal/session/LaunchText.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/tabstrip/CDocTabStrip.h"

namespace qv::app {
namespace {

// Sets the byte limit that start passes beside the line limit: a scrollback of 5,000 lines gives
// 5,000 * 840 = 4,200,000 bytes. The 64-bit type keeps the product from overflowing at large
// settings.
constexpr std::uint64_t kScrollbackBytesPerLine = 840;

// Trailing slashes go first, so "/var/log/" gives "log" and not an empty name. The loop stops at
// one character, which leaves "/" for the root; an empty folder stays empty.
std::u16string lastPart(std::u16string_view folder) {
  while (folder.size() > 1 && folder.back() == u'/') folder.remove_suffix(1);
  const auto slash = folder.rfind(u'/');
  // Without the size test the root would reach the last line, where cutting after its slash leaves
  // nothing.
  if (slash == std::u16string_view::npos || folder.size() == 1) return std::u16string(folder);
  return std::u16string(folder.substr(slash + 1));
}

// Falls back to the root folder when HOME is not set at all.
std::u16string homeFolder() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? utf8ToUtf16(home) : u"/";
}

}  // namespace

CTerminalView::CTerminalView() = default;

CTerminalView::~CTerminalView() {
  // The host that gives the fonts may already be going away.
  if (surface_ != nullptr) surface_->viewFonts = nullptr;
  // Sessions end (and their threads stop posting) before the window they post to goes.
  if (surface_ != nullptr) surface_->showTerminal(nullptr);
  // The entries own what the surface pointed to, so they are destroyed only after
  // showTerminal(nullptr) above. The view is still a live object here, which activity posted by a
  // session that is just ending relies on.
  entries_.clear();
}

std::u16string CTerminalView::description() const {
  return u"A shell next to your logs, started in the folder you choose; several sessions as tabs.";
}

// A count appears from two terminals on, ended ones included; with one or none the badge is empty.
std::u16string CTerminalView::badge() const {
  return entries_.size() >= 2 ? utf8ToUtf16(std::to_string(entries_.size())) : std::u16string();
}

// The view is itself the window: it takes the parent and returns itself. Tab strip, find bar and
// surface must all exist before layoutChildren runs, since that tests only the tab strip for null.
QWidget* CTerminalView::createWindow(QWidget* parent) {
  setParent(parent);
  createTabStrip();
  findBar_ = new CTerminalFindBar(this);
  findBar_->find = [this](bool older) { findInTerminal(older); };
  findBar_->close = [this] { hideFindBar(); };
  surface_ = new CTerminalSurface(this);
  surface_->onNewTerminal = [this] { openTerminal({}, {}, {}); };
  // The current entry is looked up when the callback runs; a pointer captured here would outlive
  // the entry it was taken from.
  surface_->onRestart = [this] {
    if (TerminalEntry* entry = current()) restartTerminal(*entry);
  };
  surface_->onClose = [this] {
    if (currentId_ != 0) closeTerminals({currentId_});
  };
  surface_->onFind = [this] { showFindBar(); };
  // Asks the view's own viewFonts at each call, so the host may set or replace it after the window
  // is made.
  surface_->viewFonts = [this]() -> const RenderContext* { return viewFonts ? viewFonts() : nullptr; };
  surface_->onCycle = [this](int step) { cycleTerminals(step); };
  surface_->onStatus = [this](const std::u16string& text, bool error) {
    if (status) status(text, error);
  };
  surface_->setNotice(u"No terminal - press Enter or + (Ctrl+Shift+`)", false);
  layoutChildren();
  return this;
}

// Tab keys are entry ids cast to unsigned and cast back in each callback. A key whose entry is
// already closed finds nothing: selecting does nothing and the tooltip is empty.
void CTerminalView::createTabStrip() {
  tabs_ = new CDocTabStrip(this, true);
  tabs_->setObjectName(QStringLiteral("terminalTabs"));
  tabs_->setCompactTooltip(u"New terminal (Ctrl+Shift+`) - the arrow or a right-click picks the shell");
  CDocTabStrip::Callbacks callbacks;
  callbacks.selectTab = [this](std::uint32_t key) {
    if (TerminalEntry* entry = findEntry(static_cast<std::int32_t>(key))) {
      selectTerminal(entry);
      if (surface_ != nullptr) surface_->setFocus();
    }
  };
  callbacks.closeTab = [this](std::uint32_t key) { closeTerminals({static_cast<std::int32_t>(key)}); };
  callbacks.tabMenu = [this](std::uint32_t key, QPoint screen) {
    tabMenu(static_cast<std::int32_t>(key), screen);
  };
  callbacks.tabTooltip = [this](std::uint32_t key) {
    const TerminalEntry* entry = findEntry(static_cast<std::int32_t>(key));
    return entry != nullptr ? tabTooltip(*entry) : std::u16string();
  };
  callbacks.moveTab = [this](std::uint32_t key, std::int64_t index) {
    // A negative index means the front. Cast without the clamp, -1 would become a huge size_t and
    // moveTerminal would put the tab last.
    moveTerminal(static_cast<std::int32_t>(key), static_cast<std::size_t>(std::max<std::int64_t>(index, 0)));
  };
  callbacks.newTab = [this] { openTerminal({}, {}, {}); };
  callbacks.newTabMenu = [this](QPoint screen) { newTerminalMenu(screen); };
  tabs_->setCallbacks(std::move(callbacks));
}

// Stacks strip, find bar and surface from the top. With a strip of 30, an open bar of 28 and a
// view height of 300, the surface starts at 58 and gets 242; the clamp to 0 covers a view shorter
// than its bars.
void CTerminalView::layoutChildren() {
  if (tabs_ == nullptr) return;
  const int tabHeight = tabs_->preferredHeight();
  tabs_->setGeometry(0, 0, width(), tabHeight);
  int top = tabHeight;
  // isVisibleTo asks whether the bar would show if the view did, so the layout is also right while
  // the view itself is hidden.
  if (findBar_->isVisibleTo(this)) {
    findBar_->setGeometry(0, top, width(), findBar_->height());
    top += findBar_->height();
  }
  surface_->setGeometry(0, top, width(), std::max(0, height() - top));
}

void CTerminalView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutChildren();
}

std::vector<HeaderAction> CTerminalView::headerActions() const {
  HeaderAction clear;
  clear.id = kActionClearScrollback;
  clear.glyph = 0xE74D;
  clear.tooltip = u"Clear the scrollback";
  // Depends on the current id, which is why selectTerminal calls notifyActionsChanged after
  // setting it.
  clear.enabled = currentId_ != 0;
  return {clear};
}

void CTerminalView::runHeaderAction(std::int32_t id) {
  if (id == kActionClearScrollback && surface_ != nullptr) surface_->clearScrollback();
}

void CTerminalView::applyTheme() {
  if (findBar_ != nullptr) findBar_->applyTheme();
  // The strip is laid out again before layoutChildren reads its preferred height.
  if (tabs_ != nullptr) tabs_->relayout();
  layoutChildren();
  update();
  if (surface_ != nullptr) surface_->update();
}

void CTerminalView::focus() {
  if (surface_ != nullptr) surface_->setFocus();
}

// The flag is kept even before the window exists, as openTerminalHere reads it. Activating with no
// terminals opens one; once unavailable_ is set this is not tried again on each activation.
void CTerminalView::setActive(bool active) {
  active_ = active;
  if (surface_ == nullptr) return;
  surface_->setActive(active);
  if (!active) return;
  surface_->fitSession();
  surface_->update();
  if (entries_.empty() && !unavailable_) {
    // exchange empties the pending folder, so it serves one terminal only.
    const std::u16string folder = std::exchange(pendingFolder_, {});
    openTerminal(folder, {}, {});
  }
}

// Returns null for 0, the id that stands for no terminal, and for entries closed meanwhile.
// openTerminal takes ids from a counter it only raises, so a late call for a closed terminal does
// not hit a newer one.
TerminalEntry* CTerminalView::findEntry(std::int32_t id) const {
  for (const auto& entry : entries_) {
    if (entry->id == id) return entry.get();
  }
  return nullptr;
}

TerminalEntry* CTerminalView::current() const {
  return findEntry(currentId_);
}

// The entry joins the list only after start, and selectTerminal then shows it. Activity posted
// during the launch is queued, so it is handled once the entry can be found. A session that failed
// to launch still gets a tab, marked as an error.
void CTerminalView::openTerminal(const std::u16string& folder, const std::u16string& profileName,
                                 const std::u16string& destination) {
  if (entries_.size() >= kMaxTerminals) {
    if (status) status(format(u"At most {} terminals can be open; close one first.", kMaxTerminals), true);
    // Remembered so that closeTerminals can take the refusal off the status line.
    limitShown_ = true;
    return;
  }
  if (unavailable_) return;
  auto entry = std::make_unique<TerminalEntry>();
  entry->id = nextId_++;
  entry->startFolder = folder;
  entry->profileName = profileName;
  entry->destination = destination;
  start(*entry);
  // Without pseudo terminals or a shell the entry is dropped here, so no tab appears and the
  // surface keeps the notice start has set.
  if (unavailable_) return;
  TerminalEntry* added = entry.get();
  entries_.push_back(std::move(entry));
  selectTerminal(added);
  if (isVisible() && surface_ != nullptr) surface_->setFocus();
}

std::u16string CTerminalView::startFolderForLaunch() const {
  std::u16string folder = currentFolder ? currentFolder() : std::u16string();
  return isUsableWorkingDirectory(folder) ? folder : homeFolder();
}

// While the view is inactive or has no window the folder is only stored, a later call replacing an
// earlier one; setActive uses it when it opens a terminal into an empty list.
void CTerminalView::openTerminalHere(const std::u16string& folder) {
  if (surface_ != nullptr && active_) {
    openTerminal(folder, {}, {});
  } else {
    pendingFolder_ = folder;
  }
}

// Serves new and restarted entries alike. It writes the folder and shell it settled on back into
// the entry, so a restart uses the same ones even if the current folder or the shell setting has
// changed since.
void CTerminalView::start(TerminalEntry& entry) {
  static const Settings::Terminal kDefaults;
  const Settings::Terminal& options = settings ? settings() : kDefaults;
  if (pseudoTerminalsDisabled()) {
    unavailable_ = true;
    if (surface_ != nullptr) {
      surface_->setNotice(
          u"The integrated terminal needs pseudo terminals (/dev/ptmx), which this system does not offer.",
          true);
    }
    return;
  }
  // Detected anew at each start, so changed custom shells count from the next terminal on. The
  // pointers in usable and chosen point into this vector, which must stay unchanged until the
  // launch is done.
  const std::vector<ShellProfile> profiles = detectShells(options.custom);
  std::vector<const ShellProfile*> usable;
  for (const auto& profile : profiles) {
    // Profiles with ownWindow cannot be chosen here even by name; such a request falls back like
    // any unknown one.
    if (!profile.ownWindow) usable.push_back(&profile);
  }
  if (usable.empty()) {
    unavailable_ = true;
    if (surface_ != nullptr)
      surface_->setNotice(u"No shell was found (neither $SHELL nor /etc/shells names one).", true);
    return;
  }
  // The entry's own profile name goes before the setting, and the first usable shell serves when
  // neither names one that is found.
  const std::u16string requested =
      entry.profileName.empty() ? shellForSetting(options.profile) : entry.profileName;
  const ShellProfile* chosen = usable.front();
  if (!requested.empty()) {
    const auto found = std::find_if(usable.begin(), usable.end(),
                                    [&](const ShellProfile* p) { return p->name == requested; });
    if (found != usable.end()) {
      chosen = *found;
    } else if (status) {
      status(format(u"{} is not available; the terminal uses {}.", requested, chosen->name), false);
    }
  }
  // A missing or malformed destination does not stop the launch: the first usable shell starts
  // instead.
  if (chosen->needsDestination && !isValidSshDestination(entry.destination)) {
    if (status) status(u"SSH needs a destination (user@host).", true);
    chosen = usable.front();
  }
  // The entry's folder wins, then the current one, then home. An entry without a folder opened
  // while /var/log is current starts there; if /var/log is gone at a restart, the shell starts in
  // the home folder.
  std::u16string folder = entry.startFolder.empty() && currentFolder ? currentFolder() : entry.startFolder;
  if (!isUsableWorkingDirectory(folder)) folder.clear();
  if (folder.empty()) folder = homeFolder();
  entry.startFolder = folder;
  entry.profileName = chosen->name;
  // Scroll position and selection refer to lines of the previous session, which the new one does
  // not have.
  entry.scrollOffset = 0;
  entry.selection = {};

  TerminalLaunchRequest request;
  request.launch = chosen->launch;
  request.launch.workingDirectory = folder;
  if (chosen->needsDestination && !entry.destination.empty()) {
    // The "--" ends ssh's options, so the argument after it is read as the destination even if it
    // begins with a dash.
    request.launch.arguments.push_back(u"--");
    request.launch.arguments.push_back(entry.destination);
  }
  request.profileName = chosen->name;
  request.scrollback = ScrollbackLimits{options.scrollback, kScrollbackBytesPerLine * options.scrollback};
  if (surface_ != nullptr) {
    // The fonts come first because the cell size decides how many columns and rows terminalSize
    // reports.
    surface_->applyViewFonts();
    const CTerminalSurface::GridSize size = surface_->terminalSize();
    request.columns = size.columns;
    request.rows = size.rows;
  }
  // The callback captures the id and not the entry, which may be closed before the queued call
  // runs; onActivity then finds nothing and returns.
  const std::int32_t id = entry.id;
  // Runs on the session's threads: it only posts, and the view's queue drops it once the view is gone.
  auto activity = [this, id] {
    QMetaObject::invokeMethod(
        this, [this, id] { onActivity(id); }, Qt::QueuedConnection);
  };
  // On a restart the surface lets go before the assignment below replaces the session it is
  // painting. The new session is launched before the old one is replaced.
  if (surface_ != nullptr && surface_->entry() == &entry) surface_->showTerminal(nullptr);
  entry.session = TerminalSession::launch(request, std::move(activity));
  // Tests the current id because the surface may just have been emptied. A new entry is not
  // current yet; selectTerminal shows it later.
  if (surface_ != nullptr && currentId_ == entry.id) surface_->showTerminal(&entry);
}

// The exit is polled before the titles are compared, since a shell's end changes the default
// title, as from "… log" to "… log (exited)". The strip is rebuilt only when the title differs,
// not for each piece of output.
void CTerminalView::onActivity(std::int32_t id) {
  TerminalEntry* entry = findEntry(id);
  if (entry == nullptr || !entry->session) return;
  entry->session->clearActivityPending();
  entry->session->pollExit();
  if (id == currentId_ && surface_ != nullptr) surface_->followOutput();
  if (tabTitle(*entry) != entry->title) refreshTabs();
}

void CTerminalView::cycleTerminals(int step) {
  const auto count = static_cast<std::int64_t>(entries_.size());
  if (count < 2) return;
  const auto at = std::find_if(entries_.begin(), entries_.end(),
                               [this](const auto& entry) { return entry->id == currentId_; });
  // A current id that is not in the list counts as the first place.
  const std::int64_t from = at == entries_.end() ? 0 : at - entries_.begin();
  // The remainder of a negative number is negative in C++, hence the added count: from 0 with step
  // -1 among 3 gives (-1 + 3) % 3 = 2, the last tab.
  const std::int64_t to = ((from + step) % count + count) % count;
  selectTerminal(entries_[static_cast<std::size_t>(to)].get());
  if (surface_ != nullptr) surface_->setFocus();
}

// Null means no terminal and sets the id to 0. The id is set first because refreshTabs and the
// header actions read it.
void CTerminalView::selectTerminal(TerminalEntry* entry) {
  currentId_ = entry != nullptr ? entry->id : 0;
  if (surface_ != nullptr) surface_->showTerminal(entry);
  refreshTabs();
  notifyActionsChanged();
}

// A custom title is used alone, without folder or state. Otherwise the shell's short name is
// followed by the destination, or by the last part of the start folder, and by a suffix once the
// session has failed or ended.
std::u16string CTerminalView::tabTitle(const TerminalEntry& entry) const {
  if (!entry.customTitle.empty()) return entry.customTitle;
  std::u16string title = shellShortName(entry.session ? entry.session->profileName() : entry.profileName);
  const std::u16string where = entry.destination.empty() ? lastPart(entry.startFolder) : entry.destination;
  if (!where.empty()) title += u" \u2014 " + where;
  if (!entry.session || entry.session->state() == TerminalSession::State::failed) {
    title += u" (error)";
  } else if (entry.session->state() == TerminalSession::State::exited) {
    title += u" (exited)";
  }
  return title;
}

std::u16string CTerminalView::tabTooltip(const TerminalEntry& entry) const {
  std::u16string text = u"Profile: " + (entry.session ? entry.session->profileName() : entry.profileName);
  if (entry.session && entry.session->processId() != 0)
    text += format(u"\nPID: {}", entry.session->processId());
  text += entry.destination.empty() ? u"\nStarted in: " + entry.startFolder
                                    : u"\nDestination: " + entry.destination;
  if (!entry.session) {
    text += u"\nState: could not start";
  } else if (entry.session->state() == TerminalSession::State::running) {
    text += u"\nState: running";
  } else if (entry.session->state() == TerminalSession::State::exited) {
    // A session can end without an exit code; it is then reported as ended, with no number.
    text += entry.session->exitCode() ? format(u"\nState: exited with code {}", *entry.session->exitCode())
                                      : std::u16string(u"\nState: ended");
  } else {
    text += u"\nState: could not start - " + entry.session->errorText();
  }
  if (entry.session) {
    std::u16string title = entry.session->title();
    const std::u16string& executable = entry.session->executable();
    const std::u16string name = lastPart(executable);
    // Removes the shell's own path or name from the front of the title. With the executable
    // /bin/bash, "/bin/bash - build" becomes "build", and a bare "/bin/bash" becomes empty and
    // adds no line. The full path is tried first, and one match ends the loop.
    for (const std::u16string& prefix : {executable, name}) {
      if (!prefix.empty() && title.rfind(prefix, 0) == 0) {
        title = title.substr(prefix.size());
        title.erase(0, title.find_first_not_of(u" -"));
        if (title.find_first_not_of(u" -") == std::u16string::npos) title.clear();
        break;
      }
    }
    if (!title.empty()) text += u"\nTitle: " + title;
  }
  return text;
}

// Rebuilds the whole strip from the entries and stores each title, which onActivity compares with
// later. Call it after a change to the list, the current id or a session's state.
void CTerminalView::refreshTabs() {
  if (tabs_ == nullptr) return;
  std::vector<DocTabItem> items;
  std::size_t active = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    TerminalEntry& entry = *entries_[i];
    entry.title = tabTitle(entry);
    DocTabItem item;
    item.key = static_cast<std::uint32_t>(entry.id);
    item.title = entry.title;
    // An ended terminal's tab is drawn muted.
    item.dimmed = !entry.session || entry.session->state() != TerminalSession::State::running;
    items.push_back(std::move(item));
    if (entry.id == currentId_) active = i;
  }
  tabs_->setTabs(std::move(items), active);
  if (surface_ != nullptr && entries_.empty()) surface_->update();
  if (tabChanged) tabChanged();
}

void CTerminalView::moveTerminal(std::int32_t id, std::size_t index) {
  // The entry is taken out before it is inserted, so the index counts places among the others:
  // moving A to 2 in A, B, C leaves B, C and gives B, C, A. Larger indexes also end up last. The
  // selection follows, being kept by id.
  const auto it =
      std::find_if(entries_.begin(), entries_.end(), [id](const auto& entry) { return entry->id == id; });
  if (it == entries_.end()) return;
  auto moved = std::move(*it);
  entries_.erase(it);
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(std::min(index, entries_.size())),
                  std::move(moved));
  refreshTabs();
}

// A host that sets ask answers in place of the dialog. In the dialog only the kIdOk button counts
// as consent.
bool CTerminalView::confirm(const std::u16string& heading, const std::u16string& text,
                            const std::u16string& button) {
  if (ask) return ask(heading, text, button);
  ui::MessageDlgOptions options;
  options.title = u"Terminal";
  options.heading = heading;
  options.text = text;
  options.icon = 2;
  options.buttons = {ui::MessageDlgButton{ui::kIdOk, button}};
  options.defaultButton = ui::kIdOk;
  return ui::showMessageDlg(this, options).button == ui::kIdOk;
}

// Ids without an entry are skipped. The question comes before anything is changed, so declining
// leaves all terminals as they were.
void CTerminalView::closeTerminals(const std::vector<std::int32_t>& ids) {
  std::vector<TerminalEntry*> closing;
  std::size_t busy = 0;
  for (std::int32_t id : ids) {
    TerminalEntry* entry = findEntry(id);
    if (entry == nullptr) continue;
    closing.push_back(entry);
    // The shell itself counts as one process, so only a count above 1 means that something else is
    // running.
    if (entry->session && entry->session->state() == TerminalSession::State::running &&
        entry->session->activeProcessCount() > 1)
      ++busy;
  }
  if (closing.empty()) return;
  if (busy > 0) {
    const bool confirmed =
        closing.size() == 1
            ? confirm(u"Close the terminal?",
                      u"Programs are running in this terminal (the shell and what it started). Closing it "
                      u"ends all "
                      u"of them.",
                      u"Close Terminal")
            : confirm(
                  format(u"Close {} terminals?", closing.size()),
                  format(
                      u"{} of them have programs running besides the shell. Closing ends everything started "
                      u"in them.",
                      busy),
                  u"Close Terminals");
    if (!confirmed) return;
  }
  const auto currentIt = std::find_if(entries_.begin(), entries_.end(),
                                      [this](const auto& entry) { return entry->id == currentId_; });
  // Taken before the erase, so that the neighbour can be found afterwards: closing the current B
  // in A, B, C leaves A, C and position 1 selects C. Closing C instead gives position 2, limited
  // to 1, which selects B. Without a current entry the position is the list's size, so the last
  // one is chosen.
  const std::size_t position = static_cast<std::size_t>(currentIt - entries_.begin());
  const bool currentClosed = std::find(closing.begin(), closing.end(), current()) != closing.end();
  // Must precede the erase, which destroys the entry the surface points to.
  if (currentClosed && surface_ != nullptr) surface_->showTerminal(nullptr);
  std::erase_if(entries_, [&](const auto& entry) {
    return std::find(closing.begin(), closing.end(), entry.get()) != closing.end();
  });
  // Room for another terminal again: the refusal on the status line no longer holds.
  if (limitShown_ && status) status(std::u16string(), false);
  limitShown_ = false;
  TerminalEntry* next = currentClosed ? nullptr : current();
  if (next == nullptr && !entries_.empty()) next = entries_[std::min(position, entries_.size() - 1)].get();
  // With the list empty this passes null, which clears the surface and the current id.
  selectTerminal(next);
}

void CTerminalView::restartTerminal(TerminalEntry& entry) {
  if (entry.session && entry.session->state() == TerminalSession::State::running) {
    // Read once, so that the test and the number in the question agree. Sessions that have ended
    // or failed restart without a question.
    const std::uint32_t count = entry.session->activeProcessCount();
    if (count >= 2 &&
        !confirm(
            u"Restart the terminal?",
            format(
                u"{} programs are running in this terminal (the shell and what it started). Restarting ends "
                u"all of them.",
                count),
            u"Restart"))
      return;
  }
  // The entry keeps its id, place and custom title; only its session is replaced. The tabs are
  // refreshed because start does not touch them.
  start(entry);
  refreshTabs();
}

// Keys that reach the program's own shortcuts even while the terminal has the focus: next and previous
// document tab, the bottom panel, and the next or previous pane.
bool CTerminalView::isApplicationKey(const QKeyEvent& event) {
  const auto mods = event.modifiers();
  const bool ctrl = (mods & Qt::ControlModifier) != 0;
  const bool alt = (mods & Qt::AltModifier) != 0;
  const bool shift = (mods & Qt::ShiftModifier) != 0;
  const int key = event.key();
  // Qt reports Shift+Tab as Key_Backtab, so both keys are tested and Shift is left open.
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && ctrl && !alt) return true;
  // Shift is excluded here, so Ctrl+Shift+J still goes to the terminal.
  if (key == Qt::Key_J && ctrl && !alt && !shift) return true;
  if (key == Qt::Key_F6 && !ctrl && !alt) return true;
  return key == Qt::Key_F4 && alt;  // Alt+F4 still closes the program
}

// The find bar is asked first and may claim even the program's own keys. The surface claims all
// others, but only while it has the focus itself.
bool CTerminalView::claimsKey(const QWidget* focus, const QKeyEvent& event) const {
  if (findBar_ != nullptr && findBar_->ownsKey(focus, event)) return true;
  return surface_ != nullptr && focus == surface_ && !isApplicationKey(event);
}

void CTerminalView::showFindBar() {
  if (findBar_ == nullptr) return;
  findBar_->open();
  // The open bar takes its height from the surface, so the children are laid out again.
  layoutChildren();
}

void CTerminalView::hideFindBar() {
  if (findBar_ == nullptr) return;
  // Hidden before the layout, which gives the bar's space back to the surface only if the bar no
  // longer shows.
  findBar_->hide();
  layoutChildren();
  if (surface_ != nullptr) surface_->setFocus();
}

// The entry's selection goes into the search and the match is stored as the new selection, so the
// next search is given the last match. When nothing is found the selection stays as it was.
void CTerminalView::findInTerminal(bool older) {
  if (findBar_ == nullptr) return;
  const std::u16string text = findBar_->text();
  TerminalEntry* entry = current();
  if (text.empty() || entry == nullptr || !entry->session) return;
  const TerminalFindResult match = entry->session->find(text, older, findBar_->matchCase(), entry->selection);
  if (!match.found) {
    if (!status) return;
    static const Settings::Terminal kDefaults;
    const Settings::Terminal& options = settings ? settings() : kDefaults;
    status(older ? format(u"\"{}\" was not found further back (a terminal keeps its last {} lines)", text,
                          formatThousands(options.scrollback))
                 : format(u"\"{}\" was not found further down", text),
           false);
    return;
  }
  entry->selection = TerminalSelection{match.from, match.to, false, true, true};
  if (surface_ != nullptr) surface_->scrollIntoView(match.from.line);
}

// Failed and ended sessions do not count, so this can be lower than the number on the badge.
std::uint32_t CTerminalView::runningSessionCount() const {
  std::uint32_t count = 0;
  for (const auto& entry : entries_) {
    if (entry->session && entry->session->state() == TerminalSession::State::running) ++count;
  }
  return count;
}

}  // namespace qv::app
