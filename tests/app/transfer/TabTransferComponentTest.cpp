// Tabs moving between windows with a fake window: a tab sent here is checked, opened and answered the
// same when it comes again; the windows a tab can move to follow the group and the role; another
// window's answer to a tab drag is taken once for the drag under way; the drag's hint of a new window.

#include "app/transfer/TabTransferComponent.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QPoint>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/livesources/ISourceWatches.h"
#include "app/transfer/ITabDragFeedback.h"
#include "app/transfer/ITabTransferHost.h"
#include "app/transfer/ITransferGroup.h"
#include "app/transfer/ITransferredViews.h"
#include "app/views/drag/ViewDrag.h"
#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "ipc/handover/LinkedPeerList.h"
#include "ipc/message/IpcAnswer.h"
#include "ipc/message/IpcCommand.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"
#include "workspace/drag/ViewDropNotice.h"
#include "workspace/model/Workspace.h"
#include "workspace/transfer/ViewTransferExchange.h"
#include "workspace/transfer/ViewTransferText.h"

namespace qv::app {
namespace {

// Ids are 32 characters long, the length a drag id issued by the component has too. The round
// brackets matter: in braces, the two values would be read as a list of two characters.
const std::u16string kMoveSelf(32, u'1');
const std::u16string kMoveGroup(32, u'2');
const std::u16string kMovePeer(32, u'a');
const std::u16string kMoveMain(32, u'b');

// One object plays every interface the component needs, around a real Workspace, so a tab that
// arrives is really opened from disk and can be looked up afterwards. The public fields are
// switches a test flips between calls and records of what the component asked for.
class FakeTransferWindow : public ITabTransferHost,
                           public ISourceWatches,
                           public ITabDragFeedback,
                           public ITransferGroup,
                           public ITransferredViews,
                           public IStatusSink,
                           public IActiveViewSource,
                           public ITaskExecutors {
 public:
  // The workspace is built from the settings and both executors, so these are declared before it.
  // Members are built in order of declaration, whatever the order written here, and destroyed in
  // reverse, so the workspace goes first.
  FakeTransferWindow() : first_(1, false), second_(1, false), workspace_(settings_, first_, second_, {}) {}

  Workspace* workspace() const override { return &workspace_; }
  WindowRole windowRole() const override { return role; }
  const std::u16string& instanceId() const override { return kMoveSelf; }
  const std::u16string& groupId() const override { return kMoveGroup; }
  const std::u16string& mainPipeName() const override { return pipe_; }
  bool exiting() const override { return closing; }
  std::shared_ptr<const std::atomic<bool>> aliveFlag() const override { return alive_; }
  std::function<void()> transferResultsPoster() const override {
    // A poster that does nothing: no result is carried back to an event loop, so the tests see
    // only what happens during the call itself.
    return [] {};
  }

  std::uint32_t windowNumber() const override { return 2; }
  const std::vector<LinkedWindowInfo>& linkedGroupList() const override { return groupList; }
  const std::vector<LinkedPeer>& linkedPeers() const override { return peers; }
  bool noMainWindow() const override { return mainGone; }
  void scheduleLinkedRefresh() override { ++linkedRefreshes; }
  // No new window can be started here, so the tests cover whether such a move is offered and not
  // the move itself.
  std::optional<TransferWindow> startWindowForMove(std::optional<QPoint>) override { return std::nullopt; }
  void openCopyInNewWindow(std::uint32_t) override {}

  void storeTailState(std::uint32_t) override {}
  void closeView(std::uint32_t) override {}
  void bringToFront() override { ++broughtToFront; }
  // Counts the attempt before opening, so `opens` staying at 0 proves that a refusal came before
  // the file was touched. The real workspace opens the path, so the file has to exist; a failure
  // turns into a refusal, and success gives the id of the new view.
  Checked<std::uint32_t> openTransferredSource(std::uint32_t, const ViewTransferDescriptor& tab) override {
    ++opens;
    auto opened = workspace_.openDocument(tab.file.path, OpenOptions{});
    if (!opened) return Refusal{u"unreadable"};
    return opened->viewId;
  }
  bool applyTransferredPosition(ViewState&, const FileViewState&) override { return true; }
  // Records document ids, not view ids, so a test has to go from the view to its document before
  // comparing.
  void refreshSource(std::uint32_t documentId) override { watched.push_back(documentId); }
  void sourceClosed(std::uint32_t) override {}
  void followWatchPath(std::uint32_t) override {}
  std::optional<std::uint64_t> watchKeyOf(std::uint32_t) const override { return std::nullopt; }
  void forgetPendingRead(std::uint32_t) override {}
  void activateDocument(std::uint32_t) override {}
  void refreshWorkspaceView() override {}
  void focusActiveView() override {}

  std::optional<WorkspaceDropTarget> dropTargetAt(QPoint) override { return std::nullopt; }
  void hideDropFeedback() override {}
  bool tabDragActive() const override { return dragging; }
  // The window has no edge to the right or below: a point with both coordinates at 0 or more is
  // inside. So (10, 10) is over the window and (-20000, -20000) is not.
  bool windowContains(QPoint screen) const override { return screen.x() >= 0 && screen.y() >= 0; }
  // Keeps empty texts too, since an empty hint is how the component clears the one shown before.
  void showDragGhost(QPoint, std::u16string_view hint) override { hints.emplace_back(hint); }
  void showNewWindowCursor(bool shown) override { cursors.push_back(shown); }

  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  ViewState* activeView() const override { return workspace_.activeView(); }
  DocumentSession* activeDocument() const override { return nullptr; }
  TaskExecutor* backgroundExecutor() const override { return nullptr; }
  TaskExecutor* normalExecutor() const override { return nullptr; }

  WindowRole role = WindowRole::Main;
  bool closing = false;
  bool mainGone = false;
  bool dragging = false;
  std::vector<LinkedWindowInfo> groupList;
  std::vector<LinkedPeer> peers;
  std::u16string status;
  bool statusIsProblem = false;
  int linkedRefreshes = 0;
  int broughtToFront = 0;
  int opens = 0;
  std::vector<std::uint32_t> watched;
  std::vector<std::u16string> hints;
  std::vector<bool> cursors;

 private:
  std::u16string pipe_ = u"main-pipe";
  // Shared because aliveFlag() hands out a share of it. It stays true here, even when a test sets
  // `closing`.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  Settings settings_;
  TaskExecutor first_;
  TaskExecutor second_;
  // Mutable because workspace() is const but returns a pointer through which the workspace can be
  // changed.
  mutable Workspace workspace_;
};

class TabTransferComponentTest : public ::testing::Test {
 protected:
  // The component takes the window under three interfaces here and under two more as offered
  // peers, so all five lead to the same fake.
  TabTransferComponentTest()
      : transfers_(standIn_.servicesOf(window_, &start_), {window_, window_, window_}) {
    transfers_.takePeers(test::offeredPeers<ISourceWatches, ITabDragFeedback>(window_, window_));
  }

  // Writes a real file whose content follows from its name. The stream is a temporary, closed at
  // the end of its statement, so the content is written out before the path is returned.
  std::u16string file(const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(folder_.path()) / name;
    std::ofstream(path, std::ios::binary) << name << " line\n";
    return utf8ToUtf16(path.string());
  }

  // Builds a transfer this window should accept: known group, source equal to the default sender,
  // a deadline still ahead and an existing file. A test then spoils one thing. The digit, repeated
  // 32 times, is the transfer's id; reusing it means the same transfer sent again, so different
  // transfers need different digits.
  ViewTransferDescriptor transferOf(const std::string& name, char16_t idDigit) {
    ViewTransferDescriptor transfer;
    transfer.transferId = std::u16string(32, idDigit);
    transfer.group = kMoveGroup;
    transfer.sourceInstance = kMovePeer;
    transfer.sourceView = 3;
    transfer.caption = utf8ToUtf16(name);
    transfer.expires = transferTickNow() + 8000;
    transfer.file.path = file(name);
    return transfer;
  }

  // The reply this window gives the peer that sent the transfer.
  ViewTransferReply receive(const ViewTransferDescriptor& transfer, const std::u16string& group = kMoveGroup,
                            const std::u16string& sender = kMovePeer) {
    IpcCommand command;
    command.kind = IpcKind::ViewTransfer;
    // Sender and group are set on the command apart from those written inside the transfer, so a
    // test can make the two disagree.
    command.instanceId = sender;
    command.groupId = group;
    command.queryArguments = writeViewTransfer(transfer);
    command.answer = std::make_shared<IpcAnswer>();
    transfers_.receiveViewTransfer(command);
    std::string text;
    // Waits zero milliseconds, so the answer must be there by the time receiveViewTransfer
    // returns.
    EXPECT_TRUE(command.answer->waitFor(std::chrono::milliseconds(0), text));
    const auto reply = readViewTransferReply(text);
    // A reply that cannot be read becomes a refusal with its own reason, so the caller's check
    // fails with a clear text and no empty result is dereferenced.
    return reply ? *reply : ViewTransferReply{false, {}, 0, false, u"unreadable"};
  }

  // What the window a tab of this one was dropped on sends back.
  std::string answerOfDrop(const std::u16string& drag) {
    IpcCommand command;
    command.kind = IpcKind::ViewDrop;
    command.instanceId = kMovePeer;
    command.groupId = kMoveGroup;
    // The ticket names the peer and window 3, the values the drag test expects to get back from
    // takeTabDropReply().
    command.queryArguments = writeViewDropNotice(
        ViewDropNotice{drag, ViewDropTicket{std::u16string(32, u'c'), kMovePeer, false, 3}});
    command.answer = std::make_shared<IpcAnswer>();
    transfers_.takeViewDrop(command);
    std::string text;
    // The result of the wait is not checked here because callers compare the text itself.
    command.answer->waitFor(std::chrono::milliseconds(0), text);
    return text;
  }

  // The component is declared last because it is built from the start request, the window and the
  // services, and is destroyed before them.
  test::TempFolder folder_;
  WindowStartRequest start_;
  FakeTransferWindow window_;
  test::FrameServicesStandIn standIn_;
  TabTransferComponent transfers_;
};

TEST_F(TabTransferComponentTest, ATabSentHereIsCheckedOpenedAndAnsweredTheSameWhenSentAgain) {
  struct Case {
    const char* name;
    // Gets the transfer and also the command's group and sender, all by reference, since some
    // refusals depend on how the command and the transfer disagree.
    std::function<void(ViewTransferDescriptor&, std::u16string& group, std::u16string& sender)> change;
    WindowRole role;
    std::u16string reason;
  };
  // Each case spoils one thing. "stranger" changes only the command's group. "own" sets source and
  // sender together, so that the two still agree, while "relayed" changes only the source, so that
  // they do not.
  const std::vector<Case> refused = {
      {"late", [](auto& t, auto&, auto&) { t.expires = 1; }, WindowRole::Main,
       u"it arrived too late (the window was busy) - nothing was moved"},
      {"standalone", [](auto&, auto&, auto&) {}, WindowRole::Standalone,
       u"the window is not linked to the others (it was started separately)"},
      {"stranger", [](auto&, auto& group, auto&) { group = std::u16string(32, u'e'); }, WindowRole::Main,
       u"it comes from a Varnek window that is not linked to this one"},
      {"own", [](auto& t, auto&, auto& sender) { t.sourceInstance = sender = kMoveSelf; }, WindowRole::Main,
       u"it is this window's own view"},
      {"relayed", [](auto& t, auto&, auto&) { t.sourceInstance = kMoveMain; }, WindowRole::Main,
       u"the transfer names another window than the one that sent it"},
  };
  // Goes up by one for each case, giving '3' to '7'. The later transfers use '9' and '8', so none
  // of them can pass for a repeat of an earlier one.
  char16_t id = u'3';
  for (const Case& c : refused) {
    // Set again in each round, so the Standalone role of the second case does not carry over to
    // the third.
    window_.role = c.role;
    ViewTransferDescriptor transfer = transferOf(std::string(c.name) + ".log", id++);
    std::u16string group = kMoveGroup;
    std::u16string sender = kMovePeer;
    c.change(transfer, group, sender);
    const ViewTransferReply reply = receive(transfer, group, sender);
    EXPECT_FALSE(reply.ok) << c.name;
    EXPECT_EQ(reply.reason, c.reason) << c.name;
  }
  // None of the five refusals got as far as opening the file.
  EXPECT_EQ(window_.opens, 0);

  // The refusals ran mostly in the Main role; a linked window has to accept a good transfer too.
  window_.role = WindowRole::Linked;
  const ViewTransferDescriptor transfer = transferOf("a.log", u'9');
  const ViewTransferReply taken = receive(transfer);
  EXPECT_TRUE(taken.ok);
  EXPECT_NE(taken.view, 0u);
  EXPECT_FALSE(taken.alreadyOpen);
  EXPECT_EQ(window_.status, u"Moved a.log here");
  EXPECT_EQ(window_.broughtToFront, 1);
  EXPECT_EQ(window_.linkedRefreshes, 1);
  // The file tab that arrived is watched like one opened here.
  ASSERT_NE(window_.workspace()->findView(taken.view), nullptr);
  // The list holds exactly one document id, found through the view the reply named, so a watch on
  // another document or a second watch would fail.
  EXPECT_EQ(window_.watched,
            std::vector<std::uint32_t>{window_.workspace()->findView(taken.view)->documentId});
  // A repeated transfer (its first answer was lost) gets the same answer and opens nothing again.
  const ViewTransferReply again = receive(transfer);
  EXPECT_TRUE(again.ok);
  EXPECT_EQ(again.view, taken.view);
  // Both counts are unchanged, so the second reply was given from what the window remembers of
  // this transfer id.
  EXPECT_EQ(window_.opens, 1);
  EXPECT_EQ(window_.watched.size(), 1u);

  window_.closing = true;
  // Uses an id not seen before, so a remembered answer cannot hide the check for closing.
  EXPECT_EQ(receive(transferOf("b.log", u'8')).reason, u"the window is closing");
}

// The windows Move to Window offers on a tab's menu, by their items' text.
QStringList offeredWindows(TabTransferComponent& transfers) {
  QMenu menu;
  transfers.addTabMenuItems(menu, TabMenuPlace::Moves, 1);
  // Only entries that open a submenu are followed, and the texts are copied out before the menu
  // goes away at the end of the function.
  QStringList windows;
  for (const QAction* action : menu.actions())
    if (action->menu() != nullptr)
      for (const QAction* window : action->menu()->actions()) windows.push_back(window->text());
  return windows;
}

TEST_F(TabTransferComponentTest, TheWindowsATabCanMoveToFollowTheGroupAndTheRole) {
  window_.role = WindowRole::Linked;
  // The group list names this window too, and the expected items leave it out. In the other
  // window's title the "&" must be doubled, because Qt menus read a single one as the mark of a
  // shortcut letter.
  window_.groupList = {{kMoveSelf, 2, u"me", false}, {kMovePeer, 4, u"Build & Test", false}};
  // The main window not listed yet still takes tabs, by the main socket.
  EXPECT_EQ(offeredWindows(transfers_),
            (QStringList{QStringLiteral("The main window"), QStringLiteral("Window 4 - Build && Test")}));
  // Window 4 stays on offer, so losing the main window takes away that one entry and not the whole
  // submenu.
  window_.mainGone = true;
  EXPECT_EQ(offeredWindows(transfers_), QStringList{QStringLiteral("Window 4 - Build && Test")})
      << "no main window to move to";

  // In the Main role the windows come from the linked peers. The group list still holds window 4,
  // yet only window 3 is expected.
  window_.role = WindowRole::Main;
  LinkedPeer starting;
  // This peer has an id but no window number or title yet, which is what marks it as still
  // starting.
  starting.instance = kMoveMain;
  LinkedPeer running;
  running.instance = kMovePeer;
  running.window = 3;
  running.title = u"peer";
  window_.peers = {starting, running};
  EXPECT_EQ(offeredWindows(transfers_), QStringList{QStringLiteral("Window 3 - peer")})
      << "a window still starting takes no tab";

  window_.role = WindowRole::Standalone;
  // Both lists are still filled, so it is the role alone that empties the offer.
  EXPECT_TRUE(offeredWindows(transfers_).empty());
  // Only the moves of the menu are the transfer's.
  QMenu keeps;
  transfers_.addTabMenuItems(keeps, TabMenuPlace::Keeps, 1);
  EXPECT_TRUE(keeps.actions().empty());
}

TEST_F(TabTransferComponentTest, MoveTabToNewWindowIsEnabledForATabOfALinkedGroup) {
  CommandTable table;
  transfers_.registerCommands(table);
  constexpr std::uint16_t kMoveTabToNewWindow = 40748;
  // Nothing has been opened in the workspace yet, so there is no active view to move.
  EXPECT_FALSE(table.state(kMoveTabToNewWindow)->enabled) << "no tab";
  EXPECT_EQ(table.available(kMoveTabToNewWindow), false);
  // Opening a file gives the workspace an active view, and that is enough to enable the command,
  // with no other window listed.
  ASSERT_TRUE(window_.workspace()->openDocument(file("a.log"), OpenOptions{}));
  EXPECT_TRUE(table.state(kMoveTabToNewWindow)->enabled);
  EXPECT_EQ(table.available(kMoveTabToNewWindow), true);
  window_.role = WindowRole::Standalone;
  EXPECT_FALSE(table.state(kMoveTabToNewWindow)->enabled);
  EXPECT_EQ(table.available(kMoveTabToNewWindow), false);
  // Running the command is still handled while it is disabled: run() returns true and the status
  // tells the user why nothing moves.
  EXPECT_TRUE(table.run(kMoveTabToNewWindow));
  EXPECT_EQ(window_.status,
            u"This window was started separately (--new-instance) - it cannot open linked windows");
}

TEST_F(TabTransferComponentTest, AnotherWindowsAnswerIsTakenOnceForTheDragUnderWay) {
  // No id has been issued yet, so any answer must be refused.
  EXPECT_EQ(answerOfDrop(std::u16string(32, u'f')), "refused: no such drag under way");
  const std::u16string drag = transfers_.issueTabDragId(7);
  ASSERT_EQ(drag.size(), 32u);
  window_.dragging = true;
  // A drag is under way now, but the id is another one. The wrong answer must not use up the real
  // drag either: the right id is still taken next.
  EXPECT_EQ(answerOfDrop(std::u16string(32, u'f')), "refused: no such drag under way");
  EXPECT_EQ(answerOfDrop(drag), "taken");
  // The same id a second time is refused even though the first reply has not been collected yet,
  // so a later answer cannot replace it.
  EXPECT_EQ(answerOfDrop(drag), "refused: no such drag under way");
  // The reply waits in the component until it is asked for, and asking removes it, as the second
  // call below shows.
  const std::optional<ViewDropTicket> reply = transfers_.takeTabDropReply();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->instance, kMovePeer);
  EXPECT_EQ(reply->window, 3u);
  EXPECT_FALSE(transfers_.takeTabDropReply()) << "taken once";

  // A drag that ended where no answer can follow takes none.
  const std::u16string next = transfers_.issueTabDragId(7);
  // Ending the drag this way drops its id, so a late answer is refused although the id was issued
  // correctly.
  transfers_.tabDragEnded(false);
  EXPECT_EQ(answerOfDrop(next), "refused: no such drag under way");

  window_.role = WindowRole::Standalone;
  // A standalone window gets an empty id, and a drag with an empty id is one that takesGroupTab()
  // turns down.
  EXPECT_TRUE(transfers_.issueTabDragId(7).empty());
}

TEST_F(TabTransferComponentTest, AGroupTabIsTakenFromTheWindowsThisOneKnows) {
  DragRequest request;
  request.dragId = std::u16string(32, u'd');
  request.view = ViewDragTicket{};
  request.view->group = kMoveGroup;
  request.view->instance = kMovePeer;
  // The main window takes tabs of its linked windows only; a linked window any of its group's.
  EXPECT_FALSE(transfers_.takesGroupTab(request));
  // Only the id is filled in. That is enough to take a tab from this peer, while the Move to
  // Window menu passes over a peer that is still starting.
  LinkedPeer peer;
  peer.instance = kMovePeer;
  window_.peers = {peer};
  EXPECT_TRUE(transfers_.takesGroupTab(request));
  window_.peers.clear();
  // With the peer list empty again, the linked role accepts on the group alone.
  window_.role = WindowRole::Linked;
  EXPECT_TRUE(transfers_.takesGroupTab(request));
  request.view->group = std::u16string(32, u'e');
  EXPECT_FALSE(transfers_.takesGroupTab(request));
  // The right group is put back first, so that the missing drag id is the only reason left for the
  // refusal.
  request.view->group = kMoveGroup;
  request.dragId.clear();
  EXPECT_FALSE(transfers_.takesGroupTab(request)) << "a drag whose window cannot hear the answer";
}

TEST_F(TabTransferComponentTest, TheDragsHintShowsANewWindowWhereNoWindowTakesTheTab) {
  // Negative on both axes, which the fake window counts as outside itself.
  const QPoint outside(-20000, -20000);
  EXPECT_FALSE(transfers_.tabDragFeedback(outside, false)) << "no drag of this window";
  // With no drag under way the call leaves the hint alone; it does not even clear it.
  EXPECT_TRUE(window_.hints.empty());
  window_.dragging = true;
  EXPECT_TRUE(transfers_.tabDragFeedback(outside, false));
  EXPECT_FALSE(transfers_.tabDragFeedback(QPoint(10, 10), false)) << "over this window";
  EXPECT_FALSE(transfers_.tabDragFeedback(outside, true)) << "a window takes it";
  window_.role = WindowRole::Standalone;
  EXPECT_FALSE(transfers_.tabDragFeedback(outside, false)) << "no linked windows to open";
  // Four calls were made during the drag, so there are four entries. The three that offer no new
  // window each send an empty text, and without it the earlier hint would stay on screen.
  EXPECT_EQ(window_.hints, (std::vector<std::u16string>{u"Release: in a new window", u"", u"", u""}));
  // Follows the hints one for one: the cursor is switched on for the first call and explicitly off
  // for the other three.
  EXPECT_EQ(window_.cursors, (std::vector<bool>{true, false, false, false}));
}

}  // namespace
}  // namespace qv::app
