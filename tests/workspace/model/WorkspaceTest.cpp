/*
 * Exercises a workspace with real files in a temporary folder: opening and reuse, captions, panes
 * and tabs, view state, snapshots, limits and folder configurations. The fixture builds the
 * workspace on first use, and its helpers write files, open them and print the layout as text. In
 * a text such as H(0.50)[G1{1},G2{2}], H or V is a split with its ratio, G a pane with its id, and
 * the braces hold view ids in tab order. Ids count up from 1 in a new workspace, so tests name
 * them as plain numbers.
 */
#include "workspace/model/Workspace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/folderconfig/LocalConfigStore.h"
#include "support/files/TempFolder.h"
#include "workspace/file/WorkspaceFile.h"

namespace qv {
namespace {

// workspace_ is declared last and is therefore destroyed first, before the executors, the settings
// and the folder it works with. A new member that the workspace uses belongs above it.
class WorkspaceTest : public ::testing::Test {
 protected:
  WorkspaceTest() : first_(1, false), second_(1, false) {}

  // Writes a file below the test's folder, making its parent folders, and returns the full path.
  // An existing file is overwritten, which tests use to change a configuration in place. Binary
  // mode keeps the byte counts exact, so "0123456789" is 10 bytes.
  std::u16string file(const std::string& relative, std::string_view content = "line 1\nline 2\n") {
    const std::filesystem::path path = std::filesystem::path(folder_.path()) / relative;
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // content is on disk before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return utf8ToUtf16(path.string());
  }

  // Creates the workspace on the first call, so callbacks passed later are dropped. A test with
  // callbacks of its own must pass them before it uses open(), describe() or caption(), which all
  // come through here.
  Workspace& workspace(Workspace::Callbacks callbacks = {}) {
    if (!workspace_)
      workspace_ = std::make_unique<Workspace>(settings_, first_, second_, std::move(callbacks));
    return *workspace_;
  }

  // Records a failure with its path and then gives a default result. Tests that expect a refusal
  // call openDocument themselves, where the error can be read.
  WorkspaceOpenResult open(std::u16string_view path, OpenOptions options = {}) {
    auto result = workspace().openDocument(path, options);
    EXPECT_TRUE(result) << toUtf8(path);
    return result ? *result : WorkspaceOpenResult{};
  }

  std::string describe() { return utf16ToUtf8(workspace().layout().describe()); }
  // Gives an empty text for a view that is gone.
  std::string caption(std::uint32_t viewId) { return utf16ToUtf8(workspace().displayNameOf(viewId)); }

  test::TempFolder folder_;
  Settings settings_;
  TaskExecutor first_;
  TaskExecutor second_;
  std::unique_ptr<Workspace> workspace_;
};

// Files read outside a tab (searches, evidence, incidents) are read as a tab opened with no choices of
// its own: the settings' encoding and user-defined formats, the workspace's custom formats.
TEST_F(WorkspaceTest, ScanReadOptionsAreThoseOfATabOpenedWithoutChoices) {
  // The settings get values that can be recognised in both results below: the flat read options
  // and the nested probe options have to agree on them.
  settings_.viewer.encoding = 3;
  settings_.format.customDelimiter = u'|';
  settings_.format.customHeader = false;
  settings_.format.customPattern = u"%d %m";
  auto formats = std::make_shared<CustomFormatStore>(folder_.wide("formats"));
  workspace().setCustomFormats(formats);

  const ScanReadOptions read = workspace().scanReadOptions();
  EXPECT_EQ(read.encoding, 3u);
  EXPECT_EQ(read.customFormats, formats);
  EXPECT_EQ(read.customDelimiter, u'|');
  EXPECT_FALSE(read.customHeader);
  EXPECT_EQ(read.customPattern, u"%d %m");
  // The line limit comes from the default document options and not from the settings; the folder
  // options must carry the same one.
  EXPECT_EQ(read.lineLimit, DocumentOptions{}.lineLimit);

  const scan::FolderOpenOptions scan = workspace().defaultOpenOptions();
  EXPECT_EQ(static_cast<std::uint8_t>(scan.probe.encoding), 3u);
  EXPECT_EQ(scan.probe.contextOptions.delimiter, u'|');
  EXPECT_FALSE(scan.probe.contextOptions.header);
  EXPECT_EQ(scan.probe.contextOptions.pattern, u"%d %m");
  EXPECT_EQ(scan.lineLimit, read.lineLimit);
}

// Opens one file by its path twice, by a hard link and with alwaysNew, with another file in
// between. Three of the five opens make a tab, as the final layout shows.
TEST_F(WorkspaceTest, OpeningTheSameFileReusesItsDocument) {
  const std::u16string path = file("logs/app.log");
  const WorkspaceOpenResult a = open(path);
  EXPECT_FALSE(a.reused);
  EXPECT_EQ(a.paneId, 1u);
  const WorkspaceOpenResult other = open(file("other.log"));
  // The second file has the focus now, so the reuse that follows can show that it brings the first
  // tab to the front.
  EXPECT_EQ(workspace().activeView()->viewId, other.viewId);

  const WorkspaceOpenResult again = open(path);
  EXPECT_TRUE(again.reused);
  EXPECT_EQ(again.documentId, a.documentId);
  EXPECT_EQ(again.viewId, a.viewId);
  EXPECT_EQ(workspace().activeView()->viewId, a.viewId) << "its tab is activated";

  const std::u16string linked = utf8ToUtf16(folder_.path() + "/linked.log");
  // The link's path differs from the open one, so comparing paths cannot find the document.
  std::filesystem::create_hard_link(utf16ToUtf8(path), utf16ToUtf8(linked));
  EXPECT_EQ(open(linked).documentId, a.documentId) << "the same file by another name is found by identity";

  OpenOptions alwaysNew;
  alwaysNew.alwaysNew = true;
  const WorkspaceOpenResult second = open(path, alwaysNew);
  EXPECT_FALSE(second.reused);
  EXPECT_NE(second.documentId, a.documentId);
  EXPECT_EQ(workspace().fileDocumentIds().size(), 3u);
  EXPECT_EQ(describe(), "G1{1,2,3}");
}

TEST_F(WorkspaceTest, FailedOpenChangesNothingButTheIdCounter) {
  const WorkspaceOpenResult a = open(file("a.log"));
  auto missing = workspace().openDocument(utf8ToUtf16(folder_.path() + "/missing.log"), {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
  EXPECT_EQ(describe(), "G1{1}");
  // The failed open used up an id: a.log has 1, the missing file took 2, and b.log gets 3.
  EXPECT_EQ(open(file("b.log")).documentId, a.documentId + 2);
}

// Two files are named app.log, so their captions add the folder right above them. A name that
// occurs once stays bare, and so does the remaining app.log when the other closes.
TEST_F(WorkspaceTest, CaptionsTellSameNamesApart) {
  const auto a = open(file("a/logs/app.log"));
  const auto b = open(file("b/old/app.log"));
  const auto other = open(file("c/other.log"));
  EXPECT_EQ(caption(a.viewId), "app.log — logs");
  EXPECT_EQ(caption(b.viewId), "app.log — old");
  EXPECT_EQ(caption(other.viewId), "other.log");
  workspace().closeView(b.viewId);
  EXPECT_EQ(caption(a.viewId), "app.log") << "captions are rebuilt after a close";
  EXPECT_EQ(caption(b.viewId), "");
}

TEST_F(WorkspaceTest, ViewsTakeTheSettingsAndStartPausedAtTheEnd) {
  // Set before the file is opened, since a view takes these switches when it is made.
  settings_.viewer.lineNumbers = false;
  settings_.viewer.wordWrap = true;
  settings_.search.regex = true;
  OpenOptions paused;
  paused.startPaused = true;
  const auto opened = open(file("a.log", "0123456789"), paused);
  const ViewState& view = *workspace().findView(opened.viewId);
  EXPECT_FALSE(view.lineNumbers);
  EXPECT_TRUE(view.wordWrap);
  EXPECT_TRUE(view.findQuery.regex);
  EXPECT_EQ(view.paused, FollowState::Paused);
  // The file has 10 bytes, so the end, where the view is held and placed, is offset 10.
  EXPECT_EQ(view.pausePoint, 10u);
  EXPECT_EQ(view.top, 10u);
}

// Takes one layout through split, add, move and close. View 1 is the original, 2 its split copy,
// and 3 a view made for a pane that does not exist.
TEST_F(WorkspaceTest, SplitMoveAndCloseKeepPanesAndFocus) {
  const auto a = open(file("a.log"));
  ViewState& original = *workspace().findView(a.viewId);
  original.caret = 5;
  // Anchor and caret differ, so the original has a selection from 2 to 5. The copy keeps the caret
  // at 5 and gets its anchor there too.
  original.anchor = 2;
  original.findQuery.text = u"needle";
  const auto copy = workspace().splitView(a.viewId, 0);
  ASSERT_TRUE(copy);
  EXPECT_EQ(describe(), "H(0.50)[G1{1},G2{2}]");
  const ViewState& split = *workspace().findView(*copy);
  EXPECT_EQ(split.documentId, a.documentId);
  EXPECT_EQ(split.caret, 5u);
  EXPECT_EQ(split.anchor, 5u) << "the copy starts without a selection";
  EXPECT_TRUE(split.findQuery.text.empty()) << "the find is not copied";
  EXPECT_EQ(workspace().activePaneId(), 2u);

  // addView refuses an unknown pane as well as an unknown document, whereas createViewState falls
  // back to the first pane.
  EXPECT_FALSE(workspace().addView(a.documentId, 99));
  EXPECT_FALSE(workspace().addView(999, 1));
  // The id 3 also shows that the two refused calls took no view id.
  EXPECT_EQ(workspace().createViewState(a.documentId, 77, false), 3u);
  EXPECT_EQ(describe(), "H(0.50)[G1{1,3},G2{2}]") << "an unknown pane gives the first pane";
  EXPECT_EQ(workspace().activePaneId(), 1u);

  // View 2 goes to the front of pane 1. It was the last tab of pane 2, so that pane collapses and
  // the split goes with it.
  EXPECT_EQ(workspace().moveTab(2, {1, TabPlacement::Into, 0, true}), TabMoveResult::Moved);
  EXPECT_EQ(describe(), "G1{2,1,3}");
  EXPECT_EQ(workspace().activeView()->viewId, 2u);
  // The tab already stands at that place, so the same move again changes nothing and says so.
  EXPECT_EQ(workspace().moveTab(2, {1, TabPlacement::Into, 0, true}), TabMoveResult::NothingToDo);

  EXPECT_EQ(workspace().moveTab(3, {1, TabPlacement::Below, 0, false}), TabMoveResult::Moved);
  // The new pane is number 3 although pane 2 is gone: its id was not given out again.
  ASSERT_EQ(workspace().activePaneId(), 3u);
  workspace().closeView(3);
  EXPECT_EQ(describe(), "G1{2,1}");
  EXPECT_EQ(workspace().activePaneId(), 1u) << "a collapsed active pane hands the focus to the first pane";
  EXPECT_EQ(workspace().fileDocumentIds().size(), 1u);
  workspace().closeAll();
  EXPECT_EQ(describe(), "G1{}");
  EXPECT_TRUE(workspace().fileDocumentIds().empty()) << "the last view took the document with it";
  EXPECT_EQ(workspace().activeView(), nullptr);
}

TEST_F(WorkspaceTest, ResetAfterTruncationClampsPositions) {
  const auto a = open(file("a.log", "0123456789"));
  ViewState& view = *workspace().findView(a.viewId);
  view.caret = 8;
  view.anchor = 1;
  // The second argument tells whether the document was read again from its start; with false the
  // positions stay.
  workspace().resetViewsOfDocument(a.documentId, false);
  EXPECT_EQ(view.anchor, 1u) << "only a document read again from its start resets its views";
  // 50 and 60 lie past the 10 bytes and are lowered to 10. The anchor of 1 would still fit, but it
  // follows the caret to 10, so no selection is left.
  view.caret = 50;
  view.paused = FollowState::Paused;
  view.pausePoint = 60;
  workspace().resetViewsOfDocument(a.documentId, true);
  EXPECT_EQ(view.caret, 10u);
  EXPECT_EQ(view.anchor, 10u);
  EXPECT_EQ(view.pausePoint, 10u);
  EXPECT_TRUE(view.stale);
}

TEST_F(WorkspaceTest, StopSilencesCallbacksAndRefusesOpens) {
  int notified = 0;
  Workspace::Callbacks callbacks;
  callbacks.documentChanged = [&](std::uint32_t) { ++notified; };
  workspace(std::move(callbacks));
  open(file("a.log"));
  workspace().stop();
  // A second stop is allowed and leaves the state at Stopping; shutdown() is what moves it on to
  // Stopped.
  workspace().stop();
  EXPECT_EQ(workspace().state(), Workspace::State::Stopping);
  auto refused = workspace().openDocument(file("b.log"), {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::Cancelled);
  EXPECT_STREQ(refused.error().context, "workspace stopping");
  SourceDescriptor metrics;
  metrics.kind = DocumentKind::Metrics;
  // This source has no counters, which a running workspace refuses as an invalid argument. The
  // answer shows that stopping is checked before the source is.
  EXPECT_STREQ(workspace().attachSource(metrics, {}).error().context, "workspace stopping");
  workspace().shutdown();
  EXPECT_EQ(workspace().state(), Workspace::State::Stopped);
}

// Describes one view three times: live, paused, and with a generation path set.
TEST_F(WorkspaceTest, DescribesLiveAndPausedViews) {
  const auto live = open(file("a.log", "0123456789"));
  workspace().findView(live.viewId)->caret = 4;
  auto described = workspace().describeView(live.viewId);
  ASSERT_TRUE(described);
  EXPECT_EQ(described->kind, ViewKind::File);
  EXPECT_EQ(described->sourceView, live.viewId);
  EXPECT_EQ(described->caption, u"a.log");
  EXPECT_EQ(described->file.caret, 0u) << "a live view keeps its positions at their defaults";
  // The identity goes with the kept positions: it is left out while the view is live and present
  // once it is paused.
  EXPECT_FALSE(described->file.identity);

  ViewState& view = *workspace().findView(live.viewId);
  view.paused = FollowState::Paused;
  // The file has 10 bytes, so 99 is described as 10, while the anchor 3 lies within the data and
  // is kept.
  view.caret = 99;
  view.anchor = 3;
  described = workspace().describeView(live.viewId);
  EXPECT_TRUE(described->file.paused);
  EXPECT_EQ(described->file.size, 10u);
  EXPECT_EQ(described->file.caret, 10u) << "a caret beyond the size is lowered to it";
  EXPECT_EQ(described->file.anchor, 3u);
  EXPECT_TRUE(described->file.identity);

  // This path takes the place of the document's own path and caption. The view's paused field is
  // still set, yet the description reports following the series and no pause.
  view.generationPath = u"/var/log/app.log.1";
  described = workspace().describeView(live.viewId);
  EXPECT_EQ(described->file.path, u"/var/log/app.log.1");
  EXPECT_EQ(described->caption, u"app.log.1");
  EXPECT_TRUE(described->file.seriesFollowing);
  EXPECT_FALSE(described->file.paused);

  auto unknown = workspace().describeView(42);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().kind, ErrorKind::NotFound);
  EXPECT_STREQ(unknown.error().context, "view");
}

// Builds two panes, takes a snapshot and sends it through the file's text. The rebuilt tree has
// the same shape but empty panes: buildFromSnapshot makes panes and reports their ids, and puts no
// tabs in them.
TEST_F(WorkspaceTest, SnapshotSavesAndRestoresTheLayout) {
  const auto a = open(file("a.log"));
  const auto b = open(file("b.log"));
  EXPECT_EQ(workspace().moveTab(b.viewId, {1, TabPlacement::Below, 0, false}), TabMoveResult::Moved);
  const auto c = open(file("c.log"));
  EXPECT_EQ(c.paneId, 2u) << "files open into the active pane";
  // The focus moves to a.log in the first pane. The second pane keeps its own current tab, c.log,
  // which is index 1 in the snapshot.
  workspace().activateDocument(a.viewId);
  EXPECT_EQ(describe(), "V(0.50)[G1{1},G2{2,3}]");

  const LayoutSnapshotNode snapshot = workspace().layoutSnapshot();
  // The snapshot counts panes from 0, so this is pane 1 of the live layout.
  EXPECT_EQ(snapshot.activePane, 0u);
  ASSERT_TRUE(snapshot.isSplit());
  EXPECT_EQ(snapshot.second->tabs.size(), 2u);
  EXPECT_EQ(snapshot.second->active, 1u);
  EXPECT_EQ(snapshot.second->tabs[1].file.path, workspace().findEntryById(c.documentId)->path());
  EXPECT_EQ(snapshot.second->tabs[1].sourceView, 0u) << "snapshots keep no view ids";

  auto read = readWorkspaceFile(writeWorkspaceFile(snapshot));
  ASSERT_TRUE(read);
  LayoutTree rebuilt;
  std::vector<std::uint32_t> panes;
  // The new pane ids are put into panes in the order of the layout, which lets saved panes be
  // matched with the new ones.
  rebuilt.buildFromSnapshot(*read, rebuilt.firstPaneId(), panes);
  EXPECT_EQ(utf16ToUtf8(rebuilt.describe()), "V(0.50)[G1{},G2{}]");
  EXPECT_EQ(panes, (std::vector<std::uint32_t>{1, 2}));
}

// Drives a live layout to the three limits of the workspace file, split depth, pane count and tab
// count, and checks at the end that such a layout can still be read back.
TEST_F(WorkspaceTest, LiveSplitsAndTabsStopWhereTheWorkspaceFileStops) {
  // Splitting the newest pane again and again nests deeper; past the file's depth the split is refused.
  const auto a = open(file("a.log"));
  std::uint32_t view = a.viewId;
  std::size_t splits = 0;
  // Each turn splits the view made by the turn before, so the depth grows by one, with the
  // direction alternating between 0 and 1. The first refused split gives an empty result and ends
  // the loop.
  while (auto copy = workspace().splitView(view, static_cast<std::uint8_t>(splits % 2))) {
    view = *copy;
    ++splits;
  }
  EXPECT_EQ(splits, kMaxWorkspaceSplitDepth);
  // checkSplit and splitPane take a pane, so the pane that holds the last view is looked up first.
  const std::uint32_t deepest = workspace().layout().findLeafOf(view).paneId;
  ASSERT_FALSE(workspace().checkSplit(deepest));
  EXPECT_NE(workspace().checkSplit(deepest).problem().find(u"16 splits deep"), std::u16string::npos);
  // A refused split is reported as 0, which is not the id of a pane, as these start at 1.
  EXPECT_EQ(workspace().splitPane(deepest, 0, 0.5), 0u);
  EXPECT_TRUE(workspace().checkSplit(workspace().layout().firstPaneId())) << "a shallow pane still splits";

  // Shallow splits until the pane count reaches the file's limit.
  while (workspace().layout().paneIds().size() < kMaxWorkspacePanes) {
    // Splitting the pane nearest the root keeps clear of the depth limit, so the pane count is
    // what ends the loop. On a tie the first pane in the list is taken, because the comparison is
    // strict.
    std::uint32_t shallowest = 0;
    std::size_t least = SIZE_MAX;
    for (std::uint32_t pane : workspace().layout().paneIds()) {
      if (const auto depth = workspace().layout().splitDepthOf(pane); depth && *depth < least) {
        least = *depth;
        shallowest = pane;
      }
    }
    ASSERT_TRUE(workspace().checkSplit(shallowest));
    // This also keeps the loop finite: if a split failed, the number of panes would not grow.
    ASSERT_NE(workspace().splitPane(shallowest, 1, 0.5), 0u);
  }
  // The first pane could still be split a moment ago. It is refused now because the pane limit
  // holds for the whole layout, whatever the depth of a pane.
  ASSERT_FALSE(workspace().checkSplit(workspace().layout().firstPaneId()));
  EXPECT_NE(workspace().checkSplit(workspace().layout().firstPaneId()).problem().find(u"at most 64 panes"),
            std::u16string::npos);

  // Tabs up to the file's limit, then opening another file is refused; an open file is still shown.
  for (std::size_t i = 0; workspace().addView(a.documentId, workspace().activePaneId()); ++i) {
    // The tabs made so far count towards the limit, so addView has to fail before this many
    // additions. The assertion ends the loop if it does not.
    ASSERT_LT(i, kMaxWorkspaceTabs);
  }
  ASSERT_FALSE(workspace().checkNewTab());
  const auto refused = workspace().openDocument(file("b.log"), OpenOptions{});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::LimitExceeded);
  // file() writes a.log again with the same content, which leaves it the same file on disk, so the
  // open finds the existing document.
  EXPECT_TRUE(workspace().openDocument(file("a.log"), OpenOptions{})) << "reuse needs no tab";

  // What the limits allowed reads back.
  EXPECT_TRUE(readWorkspaceFile(writeWorkspaceFile(workspace().layoutSnapshot())));
}

// Each document's configuration paths are listed nearest first, and a path that two documents share
// is listed once, where it first appears.
TEST_F(WorkspaceTest, FolderConfigPathsAreListedOnceInDocumentOrder) {
  // The root flag ends the search upwards here, so no folder above the test's own appears in the
  // list.
  file(".varnek", R"({"root": true})");
  workspace().setFolderConfigurations(makeLocalConfigStore());
  open(file("a/x.log"));
  open(file("b/z.log"));
  open(file("a/y.log"));
  const std::string root = folder_.path();
  std::vector<std::string> paths;
  for (const std::u16string& path : workspace().folderConfigPaths()) paths.push_back(utf16ToUtf8(path));
  // x.log gives the path in a and then the one at the root. z.log adds the path in b, the root
  // being listed already, and y.log adds nothing. The files in a and b do not exist: a path is
  // listed because a configuration could appear there.
  EXPECT_EQ(paths, (std::vector<std::string>{root + "/a/.varnek", root + "/.varnek", root + "/b/.varnek"}));
}

// A configuration file that appears, changes or goes away has exactly the documents that read it choose
// their format again; a stamp that did not change, or a path the check did not name, leaves them be.
TEST_F(WorkspaceTest, ChangedFolderConfigsReapplyOnlyTheirDocuments) {
  file(".varnek", R"({"root": true})");
  workspace().setFolderConfigurations(makeLocalConfigStore());
  const auto app = open(file("a/app.log"));
  const auto other = open(file("b/other.log"));
  const DocumentSession& appDoc = *workspace().findEntryById(app.documentId);
  const DocumentSession& otherDoc = *workspace().findEntryById(other.documentId);
  const std::u16string detectedFormat = appDoc.formatIdText();
  // The rule written later sets this format, so its effect could not be seen if detection had
  // already chosen it.
  ASSERT_NE(detectedFormat, u"builtin:jsonl");
  // Probes the listed paths as they are at the time of the call and keeps their order. A path
  // without a file gets a stamp too, which is how a file that appears later is noticed.
  const auto freshStamps = [&] {
    std::vector<LocalConfigStamp> stamps;
    for (const std::u16string& path : workspace().folderConfigPaths())
      stamps.push_back(probeConfigFile(path));
    return stamps;
  };
  EXPECT_TRUE(workspace().reapplyFolderConfigs(freshStamps()).empty()) << "nothing changed yet";

  const std::u16string rule =
      file("a/.varnek", R"({"rules": [{"match": "app.log", "format": "builtin:jsonl"}]})");
  std::vector<LocalConfigStamp> stamps = freshStamps();
  const std::uint64_t otherRevision = otherDoc.formatRevision();
  // The stamps follow the order of the paths, and app.log was opened first, so the first stamp is
  // that of a/.varnek. Without it the list is silent about the one file that changed.
  const std::vector<LocalConfigStamp> withoutTheRule(stamps.begin() + 1, stamps.end());
  ASSERT_EQ(stamps.front().path, rule);
  EXPECT_TRUE(workspace().reapplyFolderConfigs(withoutTheRule).empty()) << "an unnamed path is unchanged";
  // The new file lies on the path of app.log and not on that of other.log, so one id comes back.
  EXPECT_EQ(workspace().reapplyFolderConfigs(stamps), std::vector<std::uint32_t>{app.documentId});
  EXPECT_EQ(appDoc.formatIdText(), u"builtin:jsonl");
  EXPECT_EQ(appDoc.detected().source, FormatSource::FileRule);
  EXPECT_EQ(otherDoc.formatRevision(), otherRevision) << "a document that does not read the file stays";
  EXPECT_TRUE(workspace().reapplyFolderConfigs(stamps).empty()) << "the new stamps were kept";

  // Another rule of the same size: only the write time tells it changed. The clock that stamps files
  // is coarse, so the time is moved on by hand.
  const auto written = std::filesystem::last_write_time(utf16ToUtf8(rule));
  file("a/.varnek", R"({"rules": [{"match": "app.log", "format": "builtin:nginx"}]})");
  std::filesystem::last_write_time(utf16ToUtf8(rule), written + std::chrono::seconds(1));
  // "jsonl" and "nginx" have five letters each, so the two rules are equally long. With another
  // size this step would no longer depend on the write time.
  ASSERT_EQ(probeConfigFile(rule).size, stamps.front().size);
  EXPECT_EQ(workspace().reapplyFolderConfigs(freshStamps()), std::vector<std::uint32_t>{app.documentId});
  EXPECT_EQ(appDoc.formatIdText(), u"builtin:nginx");

  std::filesystem::remove(utf16ToUtf8(rule));
  // The root file grows here, so its size gives the change away even if the clock has not moved
  // on.
  file(".varnek", R"({"root": true, "defaults": {"format": "builtin:jsonl"}})");
  // Both documents read the root file, so both ids come back, in the order the documents were
  // opened.
  EXPECT_EQ(workspace().reapplyFolderConfigs(freshStamps()),
            (std::vector<std::uint32_t>{app.documentId, other.documentId}));
  EXPECT_EQ(appDoc.detected().source, FormatSource::Inherited) << "the rule's file is gone";
  EXPECT_EQ(otherDoc.formatIdText(), u"builtin:jsonl");
}

// goToPosition stores the target, selects from its start, pauses the view, keeps the page while the
// target shows on it, and brings the tab to the front; a view or document that is gone gets nothing.
TEST_F(WorkspaceTest, GoToPositionSelectsPausesAndPlacesTheView) {
  std::string lines;
  // Numbers from 100 to 199 have three digits throughout, so line n, counted from 0, starts at
  // byte 9n and the data ends at 900.
  for (int i = 0; i < 100; ++i) lines += "line " + std::to_string(100 + i) + "\n";  // 9 bytes a line
  const auto log = open(file("long.log", lines));
  const auto other = open(file("other.log"));
  ASSERT_EQ(workspace().activeView()->viewId, other.viewId);

  const ViewState* view = workspace().goToPosition(log.viewId, {455, 452}, 5, 77, 10);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->hasTarget);
  EXPECT_EQ(view->target, (ByteRange{452, 455}));
  EXPECT_EQ(view->targetMode, 5);
  EXPECT_EQ(view->targetData, 77u);
  EXPECT_EQ(view->caret, 452u);
  EXPECT_EQ(view->anchor, 452u);
  EXPECT_EQ(view->paused, FollowState::Paused);
  EXPECT_EQ(view->pausePoint, 900u);
  EXPECT_EQ(view->top, 450u) << "the target's line comes to the top";
  EXPECT_EQ(workspace().activeView()->viewId, log.viewId);

  struct Case {
    std::uint64_t start;
    std::uint64_t top;
  };
  const Case cases[] = {
      {530, 450},  // the page's last line: the page stays
      {540, 540},  // one line further: the line comes to the top
      {100, 99},   // above the page
      {5000, 891}  // past the data: held to its end, whose line comes to the top
  };
  for (const Case& c : cases) {
    view = workspace().goToPosition(log.viewId, {c.start, c.start + 1}, 3, 0, 10);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->top, c.top) << c.start;
    EXPECT_EQ(view->caret, std::min<std::uint64_t>(c.start, 900)) << c.start;
  }

  workspace().closeView(other.viewId);
  // A view that was closed and an id that was not given out get the same answer, so callers have
  // to check for null before they use the state.
  EXPECT_EQ(workspace().goToPosition(other.viewId, {0, 1}, 5, 0, 10), nullptr);
  EXPECT_EQ(workspace().goToPosition(999, {0, 1}, 5, 0, 10), nullptr);
}

}  // namespace
}  // namespace qv
