/*
 * Checks how handleIpcCommand turns one command into calls on the window, and how onIpcRequests
 * drains the queues of waiting commands. A fake window logs a word for each action asked of it,
 * and the tests compare that log, the status text, the settings and the answer sent back. Whether
 * a sender waits matters throughout: with an answer attached, a settings change is saved at once,
 * without one it is saved later. The log is emptied each time it is read, so every check sees only
 * the calls since the previous one.
 */
#include "ipc/dispatch/IpcRequestDispatch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/support/RuntimeFolderFixture.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// Records what the dispatch asked of the frame, one word per call.
class FakeFrame : public IIpcRequestHost,
                  public ILinkedWindowRequests,
                  public ITabTransferRequests,
                  public IToolCallRequests,
                  public ISettingsWindowRequests,
                  public IExplorerRequests {
 public:
  // One object stands behind all six interfaces, so calls made through different ones land in a
  // single log in the order they were made. This is what lets a test expect a sequence such as
  // "front,settings".
  IpcRequestHandlers handlers() { return {*this, *this, *this, *this, *this, *this}; }
  WindowRole role() const override { return windowRole; }
  bool hasTray = true;
  bool closing() const override { return isClosing; }
  // Both coordinators are null unless a test sets them; the tests that pass a command straight to
  // handleIpcCommand leave them so.
  InstanceCoordinator* mainCoordinator() override { return main; }
  InstanceCoordinator* ownCoordinator() override { return own; }
  Settings& settings() override { return windowSettings; }
  void reloadCustomFormats(bool onlyWhenChanged) override {
    note(onlyWhenChanged ? "reload-if-changed" : "reload");
  }
  // Keeps the sources of the last call for the test to look at; the number passed along with them
  // is ignored.
  void spawnLinkedWindow(const std::vector<LinkedSource>& sources, std::uint64_t) override {
    spawned = sources;
    note("spawn");
  }
  void bringToFront() override { note("front"); }
  // Logs the first path only, however many there are, and narrows it character by character.
  // Commands that reach it therefore need at least one path, and that one in ASCII.
  void openFiles(const IpcCommand& c) override {
    note("open " + std::string(c.paths[0].begin(), c.paths[0].end()));
  }
  void showRequestedFolder(const IpcCommand&) override { note("folder"); }
  void openSettingsWindow() override { note("settings"); }
  void showOpenFilesDialog() override { note("open-dialog"); }
  void showOpenFolderDialog() override { note("folder-dialog"); }
  void hideWindow() override { note("hide"); }
  void updateTrayIcon() override { note("tray-icon"); }
  // The attempt is logged in either case; the result tells the dispatch whether the window really
  // went to the tray.
  bool sendToTray() override {
    note("to-tray");
    return hasTray;
  }
  // The two words keep an exit that may ask the user apart from one that may not. With
  // closesOnExit set, closing() answers true from here on; once true it stays so, whatever later
  // exits do.
  void exitApplication(bool interactive) override {
    note(interactive ? "exit-ask" : "exit");
    isClosing = isClosing || closesOnExit;
  }
  void openEventLog(const IpcCommand&) override { note("eventlog"); }
  void linkedCommand(const IpcCommand&) override { note("linked"); }
  // A sender that does not wait leaves the answer null, hence the check. "{}" merely has to be
  // some answer.
  void answerIpcQuery(const IpcCommand& c) override {
    note("tool");
    if (c.answer) c.answer->set("{}");
  }
  void receiveViewTransfer(const IpcCommand&) override { note("transfer"); }
  void answerTransferQuestion(const IpcCommand&) override { note("question"); }
  void adoptLinkedWindowList(const IpcCommand&) override { note("list"); }
  void adoptMainWindowSettings(const IpcCommand&) override { note("notice"); }
  void takeViewDrop(const IpcCommand&) override { note("drop"); }
  void refillExplorerGroups() override { note("refill"); }
  void setStatus(const std::u16string& text) override { status = text; }
  void scheduleSettingsSave() override { note("save-later"); }
  // The failure stays in place for later saves until the test resets it.
  Status saveSettingsNow() override {
    note("save-now");
    return saveFailure ? Status(*saveFailure) : ok();
  }
  void openMonitoredSources() override { note("monitor"); }
  bool forwardToPrimary(const IpcCommand&) override {
    note("forward");
    return forwardWorks;
  }
  void redrawTabStrips() override { note("redraw"); }

  void note(std::string call) { calls.push_back(std::move(call)); }
  // Joins the calls with commas and empties the log. A test also calls it just to discard what
  // earlier steps logged.
  std::string take() {
    std::string joined;
    for (const auto& call : calls) joined += (joined.empty() ? "" : ",") + call;
    calls.clear();
    return joined;
  }

  // What the tests set beforehand and read back afterwards. The defaults describe a main window
  // that is open and whose saves and forwards succeed.
  WindowRole windowRole = WindowRole::Main;
  bool isClosing = false;
  bool closesOnExit = false;
  bool forwardWorks = true;
  std::optional<Error> saveFailure;
  InstanceCoordinator* main = nullptr;
  InstanceCoordinator* own = nullptr;
  Settings windowSettings;
  std::vector<std::string> calls;
  std::vector<LinkedSource> spawned;
  std::u16string status;
};

// Leaves the answer unset, which means that nobody waits for the outcome. Tests that want a reply
// attach an IpcAnswer themselves.
IpcCommand command(IpcKind kind, std::uint32_t flags = 0, std::vector<std::u16string> paths = {}) {
  IpcCommand c;
  c.kind = kind;
  c.flags = flags;
  c.paths = std::move(paths);
  return c;
}

// The order within a row counts: files and folders are opened before the window comes to the
// front, whereas settings and dialogs appear after it. A new window leaves this one where it is,
// NoActivate drops the "front", and an exit asked for by another process must not ask the user, so
// it logs "exit" and not "exit-ask".
TEST(IpcRequestDispatch, EachKindReachesItsFrameOperation) {
  struct Case {
    IpcCommand command;
    const char* calls;
  };
  const Case cases[] = {
      {command(IpcKind::Activate), "front"},
      {command(IpcKind::Activate, IpcFlag::Tray), "front"},
      {command(IpcKind::Activate, IpcFlag::NewWindow), "spawn"},
      {command(IpcKind::OpenFiles, 0, {u"/a"}), "open /a,front"},
      {command(IpcKind::OpenFiles, IpcFlag::NoActivate, {u"/a"}), "open /a"},
      {command(IpcKind::ShowFolder, IpcFlag::Recursive, {u"/d"}), "folder,front"},
      {command(IpcKind::OpenEventLog, IpcFlag::Tray), "eventlog"},
      {command(IpcKind::OpenSettings), "front,settings"},
      {command(IpcKind::OpenFileDialog), "front,open-dialog"},
      {command(IpcKind::OpenFolderDialog), "front,folder-dialog"},
      {command(IpcKind::Hide), "hide,tray-icon"},
      {command(IpcKind::SendToTray), "to-tray"},
      {command(IpcKind::Exit), "exit"},
      {command(IpcKind::LinkedWindowReport), "linked"},
      {command(IpcKind::LinkedWindowClosed), "linked"},
      {command(IpcKind::ToolCall), "tool"},
      {command(IpcKind::ViewTransfer), "transfer"},
      {command(IpcKind::TransferQuestion), "question"},
      {command(IpcKind::LinkedWindowList), "list"},
      {command(IpcKind::SettingsNotice), "notice"},
      {command(IpcKind::ViewDrop), "drop"},
  };
  // One frame serves all rows, which works because take() empties the log after each and no row
  // changes its role or closes it.
  FakeFrame frame;
  for (const Case& c : cases) {
    handleIpcCommand(frame.handlers(), c.command);
    EXPECT_EQ(frame.take(), c.calls) << static_cast<int>(c.command.kind);
  }
}

// `varnek app tray` is told whether the window went into the notification area or was only minimised.
TEST(IpcRequestDispatch, SendingToTheTrayAnswersWhetherTheWindowHidThere) {
  for (const bool tray : {true, false}) {
    FakeFrame frame;
    frame.hasTray = tray;
    IpcCommand send = command(IpcKind::SendToTray);
    send.answer = std::make_shared<IpcAnswer>();
    handleIpcCommand(frame.handlers(), send);
    EXPECT_EQ(frame.take(), "to-tray");
    std::string answer;
    // A wait of zero milliseconds succeeds only if the answer was already set when
    // handleIpcCommand returned. Without a tray the sender is answered as well, but with another
    // text than kIpcCarriedOut.
    ASSERT_TRUE(send.answer->waitFor(std::chrono::milliseconds(0), answer));
    EXPECT_EQ(answer == kIpcCarriedOut, tray) << answer;
  }
}

TEST(IpcRequestDispatch, ANewWindowGetsTheFirst64PathsOnlyFromTheMainWindow) {
  std::vector<std::u16string> paths;
  // The letters repeat after 26, so the 70 paths have only 26 different names: number 63 is "/fL"
  // (63 % 26 = 11), as are 11 and 37. Since 64 sources are still expected, equal paths are not
  // merged before the limit applies.
  for (int i = 0; i < 70; ++i)
    paths.push_back(u"/f" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
  // The format and the paused flag belong to the command as a whole and have to reach the sources
  // made from its paths.
  IpcCommand open = command(IpcKind::OpenFiles, IpcFlag::NewWindow | IpcFlag::Paused, paths);
  open.formatKey = u"syslog";
  FakeFrame frame;
  handleIpcCommand(frame.handlers(), open);
  EXPECT_EQ(frame.take(), "spawn");
  ASSERT_EQ(frame.spawned.size(), 64u);
  EXPECT_EQ(frame.spawned[63].path, paths[63]);
  EXPECT_EQ(frame.spawned[0].format, u"syslog");
  EXPECT_TRUE(frame.spawned[0].paused);

  // A linked window ignores the NewWindow flag: it opens the files itself and comes to the front,
  // and a plain Activate with the flag brings it forward too.
  frame.windowRole = WindowRole::Linked;
  handleIpcCommand(frame.handlers(), open);
  EXPECT_EQ(frame.take(), "open /fA,front");
  handleIpcCommand(frame.handlers(), command(IpcKind::Activate, IpcFlag::NewWindow));
  EXPECT_EQ(frame.take(), "front");
}

// Paths are compared with regard to case: "logs" is already kept and is not added again, while
// "Logs" counts as a folder of its own. New entries go to the end in the order given.
TEST(IpcRequestDispatch, FavoritesAreAddedOnceAndRemoved) {
  test::TempFolder folder;
  // The folders have to exist, as adding a favorite checks for them.
  for (const char* name : {"logs", "new", "Logs"}) std::filesystem::create_directory(folder.path(name));
  const std::u16string logs = folder.wide("logs");
  const std::u16string added = folder.wide("new");
  const std::u16string upper = folder.wide("Logs");
  FakeFrame frame;
  frame.windowSettings.favoriteFolders = {logs};
  handleIpcCommand(frame.handlers(), command(IpcKind::AddFavorites, 0, {logs, added, upper}));
  EXPECT_EQ(frame.windowSettings.favoriteFolders, (std::vector<std::u16string>{logs, added, upper}));
  EXPECT_EQ(frame.status, u"Added to Favorites");
  EXPECT_EQ(frame.take(), "refill,save-later");
  // Removing makes no such check: "/absent" is not in the list and is passed over without an
  // error.
  handleIpcCommand(frame.handlers(), command(IpcKind::RemoveFavorites, 0, {logs, u"/absent"}));
  EXPECT_EQ(frame.windowSettings.favoriteFolders, (std::vector<std::u16string>{added, upper}));
  EXPECT_EQ(frame.status, u"Removed from Favorites");

  // The settings file keeps 1000: a folder past that is refused, not dropped at the next start.
  std::vector<std::u16string> full;
  for (int i = 0; i < 1000; ++i) full.push_back(u"/kept/" + utf8ToUtf16(std::to_string(i)));
  frame.windowSettings.favoriteFolders = full;
  // Discards the calls logged by the removal, so that the empty log at the end speaks for the
  // refused change alone.
  frame.take();
  // The folder exists and is not in the list, so only the count can refuse it: 1000 + 1 = 1001.
  handleIpcCommand(frame.handlers(), command(IpcKind::AddFavorites, 0, {logs}));
  EXPECT_EQ(frame.windowSettings.favoriteFolders, full);
  EXPECT_EQ(frame.status,
            u"Varnek keeps at most 1000 favorite folders: 1000 are kept, and these would make 1001");
  EXPECT_EQ(frame.take(), "");
}

// The window checks what the command line checks: a missing folder or a file is no favourite folder,
// a folder, FIFO or device no monitored file. A refused change touches nothing; a sender that waits hears
// why, and a carried out change is saved before the sender hears of it.
TEST(IpcRequestDispatch, PlaceChangesAreCheckedAndAnsweredOnceSaved) {
  test::TempFolder folder;
  const std::u16string file = utf8ToUtf16(folder.write("app.log", "x\n"));
  const std::u16string missing = folder.wide("missing");
  const std::u16string fifo = folder.wide("pipe.log");
  // Nothing ever writes to this FIFO, so a plain blocking open of it would hang the test; its type
  // has to be found out without one.
  ASSERT_EQ(::mkfifo(toUtf8(fifo).c_str(), 0600), 0);
  struct Case {
    IpcKind kind;
    std::u16string path;
    std::u16string refusal;
  };
  // A file offered as a favorite gets the same words as a missing folder. For monitoring, a folder
  // has its own message, while a FIFO and a device share one.
  const Case refused[] = {
      {IpcKind::AddFavorites, missing, u"folder not found: " + missing},
      {IpcKind::AddFavorites, file, u"folder not found: " + file},
      {IpcKind::MonitorFiles, folder.wide(), u"'" + folder.wide() + u"' is a folder; monitor files"},
      {IpcKind::MonitorFiles, fifo, fifo + u": not a regular file"},
      {IpcKind::MonitorFiles, u"/dev/null", u"/dev/null: not a regular file"},
  };
  for (const Case& c : refused) {
    // A new frame for each row keeps the settings empty, so any entry found afterwards comes from
    // the refused change.
    FakeFrame frame;
    IpcCommand change = command(c.kind, 0, {c.path});
    change.answer = std::make_shared<IpcAnswer>();
    handleIpcCommand(frame.handlers(), change);
    EXPECT_TRUE(frame.windowSettings.favoriteFolders.empty());
    EXPECT_TRUE(frame.windowSettings.monitoredSources.empty());
    EXPECT_EQ(frame.take(), "");
    EXPECT_EQ(frame.status, c.refusal);
    std::string answer;
    ASSERT_TRUE(change.answer->waitFor(std::chrono::milliseconds(0), answer));
    // Status line and sender get the same text, so the reason is seen in the window as well as by
    // the process that asked.
    EXPECT_EQ(utf8ToUtf16(answer), c.refusal);
  }

  FakeFrame frame;
  IpcCommand monitor = command(IpcKind::MonitorFiles, 0, {file, missing});
  monitor.answer = std::make_shared<IpcAnswer>();
  handleIpcCommand(frame.handlers(), monitor);
  EXPECT_EQ(frame.windowSettings.monitoredSources.size(), 2u);  // a file yet to come is waited for
  // The sender waits, so the save happens at once and not later; its outcome is needed before the
  // answer can be given.
  EXPECT_EQ(frame.take(), "monitor,tray-icon,save-now");
  std::string answer;
  ASSERT_TRUE(monitor.answer->waitFor(std::chrono::milliseconds(0), answer));
  EXPECT_EQ(answer, kIpcCarriedOut);

  // A change the file could not keep is answered as such, with the reason the write failed.
  frame.saveFailure = errorFromCode(ENOSPC, "writeFileAtomic: write");
  IpcCommand unsaved = command(IpcKind::AddFavorites, 0, {folder.wide()});
  unsaved.answer = std::make_shared<IpcAnswer>();
  handleIpcCommand(frame.handlers(), unsaved);
  // After the failed save another one is scheduled, so the change gets a second chance to reach
  // the file. The sender is not kept waiting for that: its answer carries the error code, which
  // ipcNotSavedCode reads back.
  EXPECT_EQ(frame.take(), "refill,save-now,save-later");
  ASSERT_TRUE(unsaved.answer->waitFor(std::chrono::milliseconds(0), answer));
  EXPECT_EQ(ipcNotSavedCode(answer), std::optional<std::uint32_t>(ENOSPC)) << answer;
  frame.saveFailure.reset();

  // The sender gave up before the window came to it: it was told "refused", so nothing is done.
  IpcCommand late = command(IpcKind::UnmonitorFiles, 0, {file});
  late.answer = std::make_shared<IpcAnswer>();
  EXPECT_TRUE(late.answer->abandon());
  handleIpcCommand(frame.handlers(), late);
  EXPECT_EQ(frame.windowSettings.monitoredSources.size(), 2u);
  EXPECT_EQ(frame.take(), "");
}

TEST(IpcRequestDispatch, MonitoringReplacesAppendsAndRemovesEntries) {
  FakeFrame frame;
  // The command sets no rotation at first, so this policy decides and the entries follow the
  // original file.
  frame.windowSettings.rotation.policy = 1;
  MonitoredSource existing;
  existing.path = u"/a.log";
  existing.format = u"old";
  frame.windowSettings.monitoredSources = {existing};
  IpcCommand monitor = command(IpcKind::MonitorFiles, 0, {u"/a.log", u"/b.log"});
  monitor.formatKey = u"jsonl";
  monitor.encoding = 1;
  handleIpcCommand(frame.handlers(), monitor);
  // A reference to the list inside the settings, not a copy: the checks further down see what each
  // later command does to it.
  auto& list = frame.windowSettings.monitoredSources;
  ASSERT_EQ(list.size(), 2u);
  // "/a.log" was monitored already, so its entry is replaced where it stands, with the new format
  // and encoding, and only "/b.log" is appended.
  EXPECT_EQ(list[0].format, u"jsonl");
  EXPECT_EQ(list[0].encoding, 1);
  EXPECT_TRUE(list[0].followOriginal);  // the default rotation policy
  EXPECT_EQ(list[1].path, u"/b.log");
  EXPECT_EQ(frame.status, u"Monitored files: 2");
  EXPECT_EQ(frame.take(), "monitor,tray-icon,save-later");

  // A rotation given in the command wins over the policy of the settings: 0 turns followOriginal
  // off although the policy is still 1. The entry for "/b.log" is replaced in place, at index 1.
  monitor.rotation = 0;
  monitor.paths = {u"/b.log"};
  handleIpcCommand(frame.handlers(), monitor);
  EXPECT_FALSE(list[1].followOriginal);
  frame.take();
  handleIpcCommand(frame.handlers(), command(IpcKind::UnmonitorFiles, 0, {u"/a.log"}));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].path, u"/b.log");
  EXPECT_EQ(frame.status, u"Monitored files: 1");

  // The settings file keeps 500: a change past that is refused whole, and the sender hears why.
  std::vector<std::u16string> many;
  for (int i = 0; i < 500; ++i) many.push_back(u"/many/" + utf8ToUtf16(std::to_string(i)) + u".log");
  IpcCommand tooMany = command(IpcKind::MonitorFiles, 0, many);
  tooMany.answer = std::make_shared<IpcAnswer>();
  frame.take();
  // None of the 500 paths is in the list yet, so they would make 1 + 500 = 501. The one entry has
  // to survive alone: the list is not filled up to the limit first.
  handleIpcCommand(frame.handlers(), tooMany);
  ASSERT_EQ(list.size(), 1u);
  const std::u16string refusal =
      u"Varnek monitors at most 500 files: 1 are monitored, and these would make 501";
  EXPECT_EQ(frame.status, refusal);
  EXPECT_EQ(frame.take(), "");
  std::string answer;
  ASSERT_TRUE(tooMany.answer->waitFor(std::chrono::milliseconds(0), answer));
  EXPECT_EQ(utf8ToUtf16(answer), refusal);
  many.back() = u"/b.log";  // already monitored: it replaces its entry
  // The limit applies to the list as it would end up, not to the number of paths sent: 499 new
  // ones and the replaced "/b.log" make exactly 500, which is allowed.
  handleIpcCommand(frame.handlers(), command(IpcKind::MonitorFiles, 0, many));
  EXPECT_EQ(list.size(), 500u);
}

// The linked window forwards the change first and touches its own list only once that has worked.
// A failed forward thus leaves the list as the main window still has it.
TEST(IpcRequestDispatch, ALinkedWindowHandsMonitoringToTheMainWindow) {
  FakeFrame frame;
  frame.windowRole = WindowRole::Linked;
  MonitoredSource existing;
  existing.path = u"/a.log";
  existing.format = u"fmt";
  frame.windowSettings.monitoredSources = {existing};
  frame.forwardWorks = false;
  handleIpcCommand(frame.handlers(), command(IpcKind::UnmonitorFiles, 0, {u"/a.log"}));
  EXPECT_EQ(frame.take(), "forward");
  EXPECT_EQ(frame.windowSettings.monitoredSources.size(), 1u);  // nothing changes here

  frame.forwardWorks = true;
  handleIpcCommand(frame.handlers(), command(IpcKind::MonitorFiles, 0, {u"/a.log"}));
  // The tabs are redrawn, but no save is asked for here: the linked window only brings its own
  // list into line with what it forwarded.
  EXPECT_EQ(frame.take(), "forward,redraw");
  ASSERT_EQ(frame.windowSettings.monitoredSources.size(), 1u);
  EXPECT_TRUE(frame.windowSettings.monitoredSources[0].format.empty());  // the bare path again
  EXPECT_EQ(frame.status, u"The main window monitors it in the background now");
  handleIpcCommand(frame.handlers(), command(IpcKind::UnmonitorFiles, 0, {u"/a.log"}));
  EXPECT_TRUE(frame.windowSettings.monitoredSources.empty());
  EXPECT_EQ(frame.status, u"The main window stopped monitoring it in the background");
}

// For the tests that put commands through real InstanceCoordinator queues instead of handing them
// over directly.
class QueuedRequests : public test::RuntimeFolderFixture {};

TEST_F(QueuedRequests, TakesBothQueuesInOrderAndRereadsFormatsOnlyWhenSomethingOpens) {
  InstanceCoordinator main(u"Varnek");
  InstanceCoordinator own(u"Varnek.w.test");
  ASSERT_TRUE(main.enqueue(command(IpcKind::OpenFiles, 0, {u"/main"})));
  ASSERT_TRUE(own.enqueue(command(IpcKind::OpenFiles, IpcFlag::NoActivate, {u"/own"})));
  FakeFrame frame;
  frame.main = &main;
  frame.own = &own;
  // Closing is tried first, while both queues are full. The commands have to be still there
  // afterwards, since the next call is expected to carry them out.
  frame.isClosing = true;
  onIpcRequests(frame.handlers());
  EXPECT_EQ(frame.take(), "");  // a closing window leaves the queues alone
  frame.isClosing = false;
  onIpcRequests(frame.handlers());
  // The main queue is emptied before the window's own. The formats are looked at once for both
  // opens, and ahead of the first, so that files are opened with the current ones.
  EXPECT_EQ(frame.take(), "reload-if-changed,open /main,front,open /own");
  EXPECT_TRUE(main.takeRequests().empty());

  // A tool call opens nothing, so no reload may show up in the log.
  IpcCommand tool = command(IpcKind::ToolCall);
  tool.answer = std::make_shared<IpcAnswer>();
  ASSERT_TRUE(main.enqueue(tool));
  onIpcRequests(frame.handlers());
  EXPECT_EQ(frame.take(), "tool");
  std::string answer;
  EXPECT_TRUE(tool.answer->waitFor(std::chrono::milliseconds(0), answer));
}

// What a start handed over is answered once the window takes it; behind an exit, or from a sender that
// gave up waiting, it is not carried out, and the sender hears why.
TEST_F(QueuedRequests, AHandOverIsAnsweredWhenTakenAndRefusedBehindAnExit) {
  InstanceCoordinator main(u"Varnek");
  FakeFrame frame;
  frame.main = &main;
  // Makes the fake exit take effect: closing() is true by the time the command behind the exit
  // comes up.
  frame.closesOnExit = true;
  // NoActivate keeps "front" out of the log, so only the actions themselves have to be compared.
  const auto answered = [](IpcKind kind, std::vector<std::u16string> paths = {}) {
    IpcCommand c = command(kind, IpcFlag::NoActivate, std::move(paths));
    c.answer = std::make_shared<IpcAnswer>();
    return c;
  };
  // "none" stands for a command that has not been answered; the zero wait keeps a missing answer
  // from blocking the test.
  const auto answerOf = [](const IpcCommand& c) {
    std::string text;
    return c.answer->waitFor(std::chrono::milliseconds(0), text) ? text : std::string("none");
  };
  const IpcCommand gaveUp = answered(IpcKind::OpenFiles, {u"/gave-up"});
  ASSERT_TRUE(gaveUp.answer->abandon());
  const IpcCommand first = answered(IpcKind::OpenFiles, {u"/a"});
  const IpcCommand exit = answered(IpcKind::Exit);
  const IpcCommand behind = answered(IpcKind::OpenFiles, {u"/b"});
  // The order is the point: "/gave-up" is skipped without a trace in the log, "/a" is opened, the
  // exit is carried out, and "/b" behind it is answered "closing" without being opened.
  for (const IpcCommand& c : {gaveUp, first, exit, behind}) ASSERT_TRUE(main.enqueue(c));
  onIpcRequests(frame.handlers());
  EXPECT_EQ(frame.take(), "reload-if-changed,open /a,exit");
  EXPECT_EQ((std::vector<std::string>{answerOf(first), answerOf(exit), answerOf(behind)}),
            (std::vector<std::string>{"done", "done", "closing"}));

  // Kept for later (the previous session is still coming back): taken now, unless an exit is kept first.
  const IpcCommand kept = answered(IpcKind::OpenFiles, {u"/kept"});
  const IpcCommand late = answered(IpcKind::OpenFiles, {u"/late"});
  // Returns the commands to keep and answers "done" to a waiting sender right away, before its
  // files are opened. The exit made here has no answer and is kept just the same.
  std::vector<IpcCommand> keeping = keepHandOvers({kept, command(IpcKind::Exit)}, {});
  EXPECT_EQ(keeping.size(), 2u);
  // The list kept so far already holds an exit, so "/late" would never be opened: it is not kept,
  // and its sender is told "closing".
  EXPECT_TRUE(keepHandOvers({late}, keeping).empty());
  EXPECT_EQ(answerOf(kept), "done");
  EXPECT_EQ(answerOf(late), "closing");
}

}  // namespace
}  // namespace qv
