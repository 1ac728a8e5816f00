// The Problems list with a stand-in window: entries kept per key, what the window hears when the list
// changes, where opening an entry leads, and the entries that follow a source's live state.

#include "app/problems/ProblemsComponent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/framehost/peers/IExplorerReveal.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/problems/IProblemsHost.h"
#include "app/problems/ProblemKey.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "ipc/dispatch/ISettingsWindowRequests.h"
#include "sources/file/FileIdentity.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"

namespace qv::app {
namespace {

// Requests to go somewhere all end up in asked, as a word for the route followed by its argument.
// One comparison thus checks that the right route was taken and that no other was.
class FakeProblemsWindow : public IProblemsHost,
                           public IStatusSink,
                           public IStatusStrip,
                           public ISettingsWindowRequests,
                           public IExplorerReveal,
                           public IToolViews {
 public:
  // No panel is made here: the list refreshes none.
  CToolPanel* toolPanel() const override { return nullptr; }
  void ensureToolPanel() override {}
  void showToolView(std::u16string_view, bool) override {}
  void addToolView(std::unique_ptr<IToolView>) override {}
  void makeRoomFor(int) override {}
  void goToRange(std::uint64_t, std::uint64_t) override {}
  void updateStatusStrip() override { ++stripRefreshes; }
  void requestStatusStripRefresh() override {}
  void openFile(const std::u16string& path, std::optional<std::uint64_t> line) override {
    asked.push_back(u"open " + path + (line ? u":" + asciiToUtf16(std::to_string(*line)) : u""));
  }
  void openSettingsWindow() override { asked.push_back(u"settings"); }
  void runCommand(std::uint16_t id) override {
    asked.push_back(u"command " + asciiToUtf16(std::to_string(id)));
  }
  void revealPathInExplorer(const std::u16string& path) override { asked.push_back(u"explorer " + path); }
  bool browseArchiveInExplorer(const std::u16string&) override { return false; }
  void exportTable(TableExportRequest) override {}
  Workspace* workspace() const override { return nullptr; }
  LocalConfigStore* localConfig() const override { return nullptr; }
  void setStatus(const std::u16string& text, bool problem) override { statuses.emplace_back(text, problem); }

  int stripRefreshes = 0;
  std::vector<std::u16string> asked;
  std::vector<std::pair<std::u16string, bool>> statuses;
};

class ProblemsComponentTest : public ::testing::Test {
 protected:
  ProblemsComponentTest() {
    // Set after problems_ has been constructed, because members are initialised before this body
    // runs. The component has to look the path up when an entry is opened, not keep a copy from
    // its constructor.
    start_.paths.settingsFile = u"/data/settings.ini";
    // The window is passed once for each interface in the template list.
    problems_.takePeers(
        test::offeredPeers<ISettingsWindowRequests, IExplorerReveal, IToolViews>(window_, window_, window_));
    // Replaces the step that would show a folder on the desktop. It reports success, so a false
    // from revealPath comes from the component itself.
    problems_.setRevealRunner([this](const std::u16string& path) {
      window_.asked.push_back(u"reveal " + path);
      return true;
    });
  }

  WindowStartRequest start_;
  FakeProblemsWindow window_;
  test::FrameServicesStandIn standIn_;
  ProblemsComponent problems_{standIn_.servicesOf(window_, &start_), window_};
};

TEST_F(ProblemsComponentTest, AnEntryPerKeyAndTheStripHearsOnlyOfChanges) {
  problems_.setProblem(FrameProblem{u"k1", u"first text", u"/a.log"});
  EXPECT_EQ(window_.stripRefreshes, 1);
  // A listed key keeps its entry when only absent keys may be listed.
  problems_.setProblem(FrameProblem{u"k1", u"second text", u"/a.log"}, true);
  EXPECT_EQ(problems_.problems().find(u"k1")->description, u"first text");
  // Without the flag the entry is replaced in place, severity included: the list still has one
  // entry for k1, and it now counts as an error.
  problems_.setProblem(FrameProblem{u"k1", u"second text", u"/a.log", kProblemError});
  EXPECT_EQ(problems_.problems().find(u"k1")->description, u"second text");
  EXPECT_EQ(problems_.problems().errorCount(), 1u);
  // The count so far is taken as a base, so the checks below depend only on the changes that
  // follow.
  const int refreshes = window_.stripRefreshes;

  // Clearing a key that isn't listed changes nothing and must not refresh the strip.
  problems_.clearProblem(u"not listed");
  EXPECT_EQ(window_.stripRefreshes, refreshes);
  problems_.setProblem(FrameProblem{u"k2", u"other", u"/b.log"});
  problems_.clearProblem(u"k1");
  EXPECT_FALSE(problems_.problems().contains(u"k1"));
  // One refresh for adding k2 and one for removing k1.
  EXPECT_EQ(window_.stripRefreshes, refreshes + 2);

  // Dismissing goes by position, not by key. With k1 gone, k2 is the only entry and sits at 0.
  problems_.dismissProblem(0);
  EXPECT_TRUE(problems_.problems().empty());
  EXPECT_EQ(window_.stripRefreshes, refreshes + 3);
}

TEST_F(ProblemsComponentTest, OpeningAnEntryGoesWhereItsTargetSays) {
  struct Case {
    ProblemTarget target;
    std::vector<std::u16string> asked;
  };
  const Case cases[] = {
      {{ProblemTargetKind::File, u"/logs/a.log", 7}, {u"open /logs/a.log:7"}},
      {{ProblemTargetKind::SettingsFile, u"ignored", 7}, {u"open /data/settings.ini"}},
      {{ProblemTargetKind::Reveal, u"/logs", std::nullopt}, {u"reveal /logs"}},
      {{ProblemTargetKind::Settings, {}, std::nullopt}, {u"settings"}},
      // Manage Alerts... as if its menu item was chosen.
      {{ProblemTargetKind::ManageAlerts, {}, std::nullopt}, {u"command 40131"}},
      {{ProblemTargetKind::None, u"/x", std::nullopt}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.target.kind));
    // Emptied for each case, or the requests of earlier targets would be compared as well.
    window_.asked.clear();
    problems_.openProblemTarget(c.target);
    EXPECT_EQ(window_.asked, c.asked);
  }
  window_.asked.clear();
  // An empty path is refused before the reveal runner is reached; the runner would have returned
  // true and left an entry in asked.
  EXPECT_FALSE(problems_.revealPath({}));
  EXPECT_TRUE(window_.asked.empty());
}

// Uses a real file and a real session, because the entries follow the session's live status. Every
// change takes two steps: refresh lets the document notice the state of the disk, then
// updateSourceProblems brings the list in line with it.
TEST_F(ProblemsComponentTest, AVanishedSourceIsListedAsMissingUntilItComesBack) {
  test::TempFolder folder;
  const std::string file = folder.write("app.log", "a line\n");
  auto session = createDocumentSession(1, folder.wide("app.log"), DocumentOptions{}, nullptr, nullptr);
  ASSERT_TRUE(session);
  // The first star opens the result, the second the pointer in it. The session variable owns the
  // document, so this reference is good only as long as session lives.
  DocumentSession& document = **session;
  // Built from a kind and the document's own path, the same way the component must build it for
  // the lookup to succeed.
  const std::u16string missing = problemKey(u"missing", document.path());

  problems_.updateSourceProblems(document);
  EXPECT_TRUE(problems_.problems().empty());

  std::remove(file.c_str());
  // The identity is read again after the removal, so the document learns that nothing is at its
  // path any more.
  document.refresh(fileIdentityOf(document.path()));
  ASSERT_EQ(document.liveStatus(), LiveStatus::Missing);
  problems_.updateSourceProblems(document);
  // Points into the list, so it is used up before the next update, which removes the entry.
  const Problem* listed = problems_.problems().find(missing);
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->description, u"File not found - waiting for it to appear");
  // Opening it shows the folder the file is awaited in.
  EXPECT_EQ(listed->target.kind, ProblemTargetKind::Reveal);
  EXPECT_EQ(listed->target.text, folder.wide());

  folder.write("app.log", "a line\n");
  document.refresh(fileIdentityOf(document.path()));
  ASSERT_EQ(document.liveStatus(), LiveStatus::Live);
  problems_.updateSourceProblems(document);
  EXPECT_FALSE(problems_.problems().contains(missing));

  // An entry of another kind for the same path, added by hand. Clearing by source has to find it
  // from the path, whatever the kind.
  problems_.setProblem(FrameProblem{problemKey(u"offline", document.path()), u"offline", document.path()});
  problems_.clearSourceProblems(document.path());
  EXPECT_TRUE(problems_.problems().empty());
  document.teardown();
}

}  // namespace
}  // namespace qv::app
