// Every kind of rotation a real system does, against a live tab of the real main frame: no line written
// before or after the rotation is lost or shown twice, the window says what happened, and the tab's
// rotation history lists the generations the rotation left.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <QMenu>
#include <QTest>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/frame/support/RotationHistory.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/series/IFollowedSeries.h"
#include "app/series/ISeriesRecords.h"
#include "app/series/SeriesComponent.h"
#include "app/series/SeriesFrameState.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComponent.h"
#include "app/status/StatusField.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/text/display/DisplayText.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "series/patterns/NameDigits.h"
#include "sources/file/SlowIo.h"
#include "support/window/QtWaitFor.h"
#include "ui/MenuDriver.h"
#include "ui/base/QtText.h"
#include "ui/tabgroup/CTabGroupView.h"
#include "ui/tabstrip/CDocTabStrip.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Opens in append mode for this one write and closes again, so the text lands at the file's end as
// it is at that moment. Called after a rotation, it writes to whatever file now has the name, not
// to the one the tab opened earlier.
void appendToLog(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// The file's text; a ".gz" generation is read through gzip, as a person would read it.
std::string generationText(const std::string& path) {
  // A plain file is read in binary mode, byte for byte, so that it can be compared with what was
  // written. A file that cannot be opened gives an empty string.
  if (!path.ends_with(".gz")) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string text;
  // The path is in single quotes so that the shell takes it as one word. A pipe that cannot be
  // started leaves the text empty, and gzip's exit status is not looked at: a failure shows up as
  // missing lines in the caller's comparison.
  if (FILE* pipe = ::popen(("gzip -dc '" + path + "'").c_str(), "r")) {
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    ::pclose(pipe);
  }
  return text;
}

// gzip replaces the file with one named with ".gz" added, so the plain name is gone afterwards. -n
// leaves the name and time out of the archive, and -f overwrites an archive that is already there.
// A failed ASSERT leaves only this helper, not the test that called it.
void gzipFile(const std::string& path) {
  ASSERT_EQ(std::system(("gzip -n -f '" + path + "'").c_str()), 0);
}

// One row of the table the rotation test runs through. A currentName that differs from logName
// marks the row as a dated series, which changes what the test waits for and checks.
struct RotationCase {
  const char* title;
  std::string logName;
  // Listed oldest first, because their texts are joined in this order to form the expected lines.
  // The text is given plain even for a ".gz" name; the test compresses it while setting up.
  std::vector<std::pair<std::string, std::string>> olderFiles;  // generations already there
  std::function<void(const test::TempFolder&)> rotate;
  std::string currentName;  // the file the tab shows afterwards
  // The exact status text expected after the rotation; an empty one means that the status is not
  // checked for this row.
  std::u16string status;
  std::vector<std::string> previousNames;  // the history, newest first
};

class FrameSeriesRotationTest : public test::OpenFrameFixture {
 protected:
  // Reads through the session's scanner rather than from the disk, so it tells what the tab holds:
  // for a compressed generation that is the decompressed text. No active document and a failed
  // read both give an empty string, so an empty result alone does not prove that the tab shows an
  // empty file.
  std::string tabText() {
    DocumentSession* session = frame->activeDocument();
    if (session == nullptr) return {};
    std::vector<std::uint8_t> bytes;
    LineScanner& scanner = session->scanner();
    if (!scanner.readBytes(scanner.dataStart(), scanner.dataEnd(), bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
  }
  // What a menu entry looked like when the menu opened, copied out because the entry itself may
  // change or go once a command is clicked. The defaulted comparison lets a test match text,
  // enabled and checked state at once.
  struct Item {
    QString text;
    bool enabled;
    bool checked;
    bool operator==(const Item&) const = default;
  };
  // The first tab's history button opens its rotation menu: the items it showed, `command` clicked.
  std::vector<Item> clickRotationMenu(CDocTabStrip& strip, std::uint32_t command) {
    std::vector<Item> items;
    // The handler has to be in place before the click that opens the menu. It holds `items` by
    // reference, so it must have run by the time that click returns.
    ui::test::whenMenuOpens([&items, command](QMenu& menu) {
      QAction* chosen = nullptr;
      for (QAction* action : menu.actions()) {
        // Separators are left out, so an index into the result counts entries only: index 0 is the
        // current file and index 1 the newest previous one.
        if (action->isSeparator()) continue;
        items.push_back({action->text(), action->isEnabled(), action->isChecked()});
        if (action->data().toUInt() == command) chosen = action;
      }
      if (chosen != nullptr)
        QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(chosen).center());
    });
    // The first tab's button must already have a place in the strip; callers wait for a rectangle
    // that is not empty before they come here.
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, strip.historyButtonRect(0).center());
    return items;
  }
  // Gives file names without their folder, newest first as the history keeps them. No active view
  // and no history yet both give an empty list, so tests can poll this while the history is still
  // being gathered.
  std::vector<std::string> historyNames() {
    std::vector<std::string> names;
    const ViewState* view = frame->activeView();
    const RotationResult* history = view ? test::rotationHistoryOf(*frame, view->documentId) : nullptr;
    if (history != nullptr)
      for (const auto& path : history->previousPaths) names.push_back(toUtf8(fileNameOfPath(path)));
    return names;
  }
};

TEST_F(FrameSeriesRotationTest, EachRotationKeepsEveryLineOnceSaysWhatHappenedAndListsTheGenerations) {
  // The rows share one window but not a folder: each gets its own temporary folder, so files left
  // by one rotation cannot turn up in the next row's history.
  const std::vector<RotationCase> cases = {
      {"rename and re-create",
       "app.log",
       {},
       [](const test::TempFolder& f) {
         // A rename keeps the file's identity, so the file the tab has open is now app.log.1, and
         // a different, empty file takes over the name app.log.
         std::filesystem::rename(f.path("app.log"), f.path("app.log.1"));
         f.write("app.log", "");
       },
       "app.log",
       u"app.log was rotated - this tab follows the new file; the previous one is app.log.1",
       {"app.log.1"}},
      {"copy and truncate",
       "app.log",
       {},
       [](const test::TempFolder& f) {
         // Here the file keeps both its name and its identity. The old lines survive only in the
         // copy, so the copy must be made before the size is set to 0.
         std::filesystem::copy_file(f.path("app.log"), f.path("app.log.1"));
         std::filesystem::resize_file(f.path("app.log"), 0);
       },
       "app.log",
       u"",
       {"app.log.1"}},
      {"rename and compress at once",
       "app.log",
       {{"app.log.1.gz", "oldest\n"}},
       [](const test::TempFolder& f) {
         // The older archive moves to .2.gz first. Otherwise gzip -f, two steps below, would
         // overwrite it with the new app.log.1.gz and the line "oldest" would be lost.
         std::filesystem::rename(f.path("app.log.1.gz"), f.path("app.log.2.gz"));
         std::filesystem::rename(f.path("app.log"), f.path("app.log.1"));
         gzipFile(f.path("app.log.1"));
         f.write("app.log", "");
       },
       "app.log",
       u"",
       {"app.log.1.gz", "app.log.2.gz"}},
      {"rename with delayed compression",
       "app.log",
       {{"app.log.1", "oldest\n"}},
       [](const test::TempFolder& f) {
         // The older generation has to leave app.log.1 before the live log is renamed to it, since
         // a rename replaces an existing target. It is compressed only now, one rotation late,
         // while the newest generation stays plain.
         std::filesystem::rename(f.path("app.log.1"), f.path("app.log.2"));
         gzipFile(f.path("app.log.2"));
         std::filesystem::rename(f.path("app.log"), f.path("app.log.1"));
         f.write("app.log", "");
       },
       "app.log",
       u"app.log was rotated - this tab follows the new file; the previous one is app.log.1",
       {"app.log.1", "app.log.2.gz"}},
      {"a new dated name at midnight",
       "app-2026-12-15.log",
       {{"app-2026-12-14.log", "oldest\n"}},
       [](const test::TempFolder& f) { f.write("app-2026-12-16.log", ""); },
       "app-2026-12-16.log",
       u"Switched to app-2026-12-16.log - the previous file, app-2026-12-15.log, is closed once its last "
       u"lines "
       u"are read",
       {"app-2026-12-15.log", "app-2026-12-14.log"}},
  };
  for (const RotationCase& c : cases) {
    SCOPED_TRACE(c.title);
    test::TempFolder logs;
    std::string written;
    for (const auto& [name, text] : c.olderFiles) {
      logs.write(name, text);
      if (name.ends_with(".gz")) {
        // The plain text was written under the archive's name, so the last three characters are
        // taken off and gzip puts them back: app.log.1.gz becomes app.log.1, and compressing that
        // gives a real app.log.1.gz.
        std::filesystem::rename(logs.path(name), logs.path(name.substr(0, name.size() - 3)));
        gzipFile(logs.path(name.substr(0, name.size() - 3)));
      }
      // `written` grows in time order: the older generations, then the lines before the rotation,
      // then those after it. It is the text that the final check expects.
      written += text;
    }
    // The clock says it is the day after the file's date: the new dated file is not ahead of time.
    test::peerOf<IFollowedSeries>(*frame).seriesTracker()->setToday([] { return *civilDay(2026, 12, 16); });
    const std::string before = "before 1\nbefore 2\n";
    logs.write(c.logName, before);
    written += before;
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(logs.wide(c.logName));
    frame->openFiles(open);
    // The tab must have read the old lines before the rotation starts; otherwise it might simply
    // open the new file, and no rotation would be tested.
    ASSERT_TRUE(test::waitForQtCondition([&] { return tabText() == before; }));
    // True only for the midnight row, where the tab moves from app-2026-12-15.log to
    // app-2026-12-16.log. In the other rows the tab stays on the same name.
    const bool dated = c.currentName != c.logName;
    if (dated) {
      // The series has been read once: its folder is watched from here on.
      const std::uint32_t documentId = frame->activeView()->documentId;
      ASSERT_TRUE(test::waitForQtCondition([&] {
        const FileSeriesTracker::Series* series = test::peerOf<IFollowedSeries>(*frame).seriesOf(documentId);
        return series != nullptr && series->state == FileSeriesTracker::SeriesState::Following;
      }));
    }

    // The new lines follow at once, without waiting for the tab to notice the rotation, so it may
    // first see the file when it already has text. With copy and truncate, app.log goes from 18
    // bytes to 0 and then to 16, so it is shorter than before even if the empty moment is missed.
    c.rotate(logs);
    const std::string after = "after 1\nafter 2\n";
    appendToLog(logs.path(c.currentName), after);
    written += after;
    // An exact match is asked for: old lines still in the tab, or new lines shown twice, keep the
    // condition false until the wait gives up. The path is checked too, as the dated row must end
    // on another file.
    ASSERT_TRUE(test::waitForQtCondition([&] {
      const DocumentSession* shown = frame->activeDocument();
      return shown != nullptr && shown->path() == logs.wide(c.currentName) && tabText() == after;
    })) << toUtf8(frame->components().status_->statusText())
        << " / " << tabText();
    // The tab's notice names the file event: replaced or truncated.
    if (!dated) {
      // Either wording is accepted for the undated rows, as the table does not say which event the
      // tab reports. The dated row is left out because there the tab goes to a file with another
      // name.
      const std::u16string notice = frame->currentDocument(frame->activeView()->viewId).statusBanner;
      EXPECT_TRUE(notice == u"File was replaced (rotation) \u2014 following the new file" ||
                  notice == u"File was truncated \u2014 showing the new content")
          << toUtf8(notice);
    }

    // The history is polled apart from the text, since the new lines may be in the tab before the
    // generations have been listed.
    ASSERT_TRUE(test::waitForQtCondition([&] { return historyNames() == c.previousNames; }))
        << ::testing::PrintToString(historyNames());
    // A new file under the name is announced with the generation the old one became, once that is known.
    if (!c.status.empty()) {
      EXPECT_TRUE(test::waitForQtCondition([&] {
        return frame->components().status_->statusText() == c.status;
      })) << toUtf8(frame->components().status_->statusText());
    }
    // Every line once: the generations, oldest first, then the tab.
    std::string seen;
    // The names are newest first, so they are walked backwards to match `written`. With delayed
    // compression that reads app.log.2.gz (the line "oldest"), then app.log.1 (the two "before"
    // lines), and the tab adds the two "after" lines.
    for (auto name = c.previousNames.rbegin(); name != c.previousNames.rend(); ++name)
      seen += generationText(logs.path(*name));
    // One comparison covers both kinds of error: a lost line makes the joined text shorter than
    // `written`, and a repeated one makes it longer.
    EXPECT_EQ(seen + tabText(), written);
    // The next row uses the same window, and tabText and historyNames look at the active tab, so
    // this row's tab must not stay behind. It also closes before the row's temporary folder goes
    // out of scope.
    frame->dispatchCommand(40004);  // close all
  }
}

TEST_F(FrameSeriesRotationTest, AFolloweDatedSeriesIsDescribedForAiClients) {
  test::peerOf<IFollowedSeries>(*frame).seriesTracker()->setToday([] { return *civilDay(2026, 12, 16); });
  folder.write("app-2026-12-14.log", "a\n");
  openLogInFrame("app-2026-12-15.log", "b\n");
  const std::uint32_t documentId = frame->activeView()->documentId;
  // generationsKnown counts the open file as well: the files of the 14th and the 15th make 2,
  // while previousGenerations below holds only the one of the 14th.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto info = test::peerOf<ISeriesRecords>(*frame).seriesInfoForMcp(documentId);
    return info && info->state == u"following" && info->generationsKnown == 2;
  }));
  // Taken again after the wait, which has just seen a value here; no events are processed in
  // between, so the optional can be read directly.
  const mcp::InvestigationEnvironment::SeriesInfo info =
      *test::peerOf<ISeriesRecords>(*frame).seriesInfoForMcp(documentId);
  EXPECT_EQ(info.pattern, u"app-{YYYY-MM-DD}.log");
  EXPECT_EQ(info.parsedTimestamp, u"2026-12-15");
  EXPECT_EQ(info.historyKind, u"dated");
  EXPECT_TRUE(info.followsRotation);
  EXPECT_TRUE(info.thisIsCurrentGeneration);
  EXPECT_EQ(info.previousGenerations, std::vector<std::u16string>{folder.wide("app-2026-12-14.log")});
}

// A tab that follows a dated series says so in its strip field and in the Inspector's Dated Series
// section, with the folder watch that waits for the next file.
TEST_F(FrameSeriesRotationTest, AFollowedDatedSeriesIsShownInTheStripAndTheInspector) {
  test::peerOf<IFollowedSeries>(*frame).seriesTracker()->setToday([] { return *civilDay(2026, 12, 16); });
  folder.write("app-2026-12-14.log", "a\n");
  openLogInFrame("app-2026-12-15.log", "b\n");
  const std::uint32_t documentId = frame->activeView()->documentId;
  // The strip is brought up to date first, so the field tells the state at the moment of the call
  // and not that of the last refresh. A missing field comes back empty, which the ends_with check
  // below then reports.
  const auto liveField = [&] {
    frame->components().status_->updateStatusStrip();
    for (const StatusField& field : frame->statusStrip()->fields())
      if (field.id == kFieldLive) return field;
    return StatusField{};
  };
  // This has to come before the wait, which lets the window process events and the series reach
  // Following. It shows that the marker is absent until the series is really followed.
  EXPECT_EQ(liveField().text.find(u"SERIES"), std::u16string::npos);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const FileSeriesTracker::Series* series = test::peerOf<IFollowedSeries>(*frame).seriesOf(documentId);
    return series != nullptr && series->state == FileSeriesTracker::SeriesState::Following;
  }));
  const StatusField live = liveField();
  EXPECT_TRUE(live.text.ends_with(u" · SERIES")) << toUtf8(live.text);
  EXPECT_NE(live.tooltip.find(u"A dated series (app-{YYYY-MM-DD}.log): when the next file appears"),
            std::u16string::npos)
      << toUtf8(live.tooltip);

  frame->dispatchCommand(cmd::kInspector);
  // The Inspector is refreshed explicitly, so that its model describes the tab as it is now before
  // the rows are read.
  test::peerOf<IInspectorRefresh>(*frame).refreshActiveViewState();
  const InspectorModel& model = test::panelOf<CInspectorPanel>(*frame)->view()->model();
  // Looks a row up by section as well as by label. A missing row gives "(none)", which differs
  // from a row that is there but empty.
  const auto value = [&](InspectorSectionId id, std::u16string_view label) {
    for (const InspectorSection& section : model.sections) {
      if (section.id != id) continue;
      for (const InspectorRow& row : section.rows)
        if (row.label == label) return row.value;
    }
    return std::u16string(u"(none)");
  };
  EXPECT_EQ(value(InspectorSectionId::Product, u"Dated rotation"), u"Following - app-{YYYY-MM-DD}.log");
  EXPECT_EQ(value(InspectorSectionId::DatedSeries, u"State"), u"Following");
  EXPECT_EQ(value(InspectorSectionId::DatedSeries, u"Pattern"), u"app-{YYYY-MM-DD}.log");
  EXPECT_EQ(value(InspectorSectionId::DatedSeries, u"Current"), u"2026-12-15");
  EXPECT_EQ(value(InspectorSectionId::DatedSeries, u"Next file"), u"Waiting");
  // The text of this row is left open; the check only asks that the Folder row exists.
  EXPECT_NE(value(InspectorSectionId::DatedSeries, u"Folder"), u"(none)");
}

// The next file of a dated series starts empty: it carries the previous file's format as that file's,
// not as a View As the user chose.
TEST_F(FrameSeriesRotationTest, TheNextDatedFileCarriesTheFormatAsThePreviousFiles) {
  test::peerOf<IFollowedSeries>(*frame).seriesTracker()->setToday([] { return *civilDay(2026, 12, 16); });
  openLogInFrame("app-2026-12-15.log",
                 "2026-12-15 10:00:00.000 INFO [main] started\n2026-12-15 10:00:01.000 WARN [main] slow\n");
  const std::uint32_t documentId = frame->activeView()->documentId;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const FileSeriesTracker::Series* series = test::peerOf<IFollowedSeries>(*frame).seriesOf(documentId);
    return series != nullptr && series->state == FileSeriesTracker::SeriesState::Following;
  }));
  // The format and the field's text are kept from the first file, because after the switch the
  // active document is another session and the old values could no longer be asked for.
  const FormatReference format = frame->activeDocument()->formatReference();
  ASSERT_EQ(frame->activeDocument()->detected().source, FormatSource::Detected);
  const auto formatField = [&] {
    frame->components().status_->updateStatusStrip();
    for (const StatusField& field : frame->statusStrip()->fields())
      if (field.id == kFieldFormat) return field;
    return StatusField{};
  };
  const std::u16string shown = formatField().text;

  // The file is empty, so there is no content from which its format could be detected: what the
  // tab shows afterwards must have come from the file before it.
  folder.write("app-2026-12-16.log", "");
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const DocumentSession* next = frame->activeDocument();
    return next != nullptr && next->path() == folder.wide("app-2026-12-16.log");
  })) << toUtf8(frame->components().status_->statusText());
  const DocumentSession* next = frame->activeDocument();
  EXPECT_TRUE(sameFormat(next->formatReference(), format));
  // The source tells the two ways apart: the first file's format was Detected, while this equal
  // format is marked as coming from the series.
  EXPECT_EQ(next->detected().source, FormatSource::Series);
  EXPECT_EQ(formatField().text, shown);
  // The check is made on the earlier text, but the line above has compared both, so it holds for
  // the field before and after the switch.
  EXPECT_FALSE(shown.ends_with(u" *")) << toUtf8(shown);
}

// Debian's logrotate (rename, re-create, compress one rotation later) runs twice over a log a writer
// keeps appending to; the tab and the generations it lists hold the writer's lines, each once.
TEST_F(FrameSeriesRotationTest, LogrotateOverALogAWriterKeepsAppendingTo) {
  // The test needs the real tool, so it is skipped rather than failed where the shell cannot find
  // logrotate.
  if (std::system("command -v logrotate >/dev/null 2>&1") != 0) GTEST_SKIP() << "logrotate is not installed";
  const std::string log = folder.write("app.log", "");
  const std::string config =
      folder.write("logrotate.conf", log +
                                         " {\n  rotate 5\n  compress\n  delaycompress\n"
                                         "  missingok\n  create\n}\n");
  // -f rotates at once, whether or not logrotate thinks it is time. -s keeps its state file in the
  // test's folder, so the run does not touch the system's own.
  const std::string rotate = "logrotate -f -s '" + folder.path("state") + "' '" + config + "'";
  openLogInFrame("app.log", "");
  // The counter is atomic because the main thread polls it while the writer runs. `lines` has no
  // such protection and may be read only after the join.
  std::atomic<int> written{0};
  std::string lines;  // the writer's, read once it has ended
  std::thread writer([&] {
    for (int i = 0; i < 300; ++i) {
      const std::string line = "line " + std::to_string(i) + "\n";
      // Opened for each line, as a logger that reopens its file; never created, so that a line never
      // races logrotate's own creation of the new file (logrotate would move it aside).
      int fd = -1;
      // Between logrotate's rename and its creation of the new file the name does not exist, and
      // the open fails. The writer then tries again each millisecond, so the line is delayed and
      // not dropped.
      while ((fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)) < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // The line goes out in one appending write. If logrotate renames the file after the open,
      // the descriptor still leads to the renamed file, so the line ends that generation instead
      // of being lost.
      EXPECT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
      ::close(fd);
      lines += line;
      written.store(i + 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  // Waiting for 100 and then 200 of the 300 lines puts both rotations in the middle of the
  // writing, so each of the three files should receive some. Where exactly they split depends on
  // timing.
  ASSERT_TRUE(test::waitForQtCondition([&] { return written.load() >= 100; }));
  ASSERT_EQ(std::system(rotate.c_str()), 0);
  ASSERT_TRUE(test::waitForQtCondition([&] { return written.load() >= 200; }));
  ASSERT_EQ(std::system(rotate.c_str()), 0);
  ASSERT_TRUE(test::waitForQtCondition([&] { return written.load() == 300; }));
  // Only after this may `lines` be read; the counter reaching 300 does not by itself mean that the
  // thread has ended.
  writer.join();

  // After two rotations the first generation has moved on to number 2 and been compressed, while
  // the second is still plain, as delaycompress asks.
  const std::vector<std::string> generations = {"app.log.1", "app.log.2.gz"};
  ASSERT_TRUE(test::waitForQtCondition([&] {
    // The split between the files is not known beforehand, so the tab is compared with what
    // app.log holds now. The joined text below then checks the three files against the writer's
    // lines.
    return historyNames() == generations && tabText() == generationText(log);
  })) << ::testing::PrintToString(historyNames());
  EXPECT_EQ(
      generationText(folder.path("app.log.2.gz")) + generationText(folder.path("app.log.1")) + tabText(),
      lines);
}

// The tab's history button opens its rotation menu: the current file checked, the previous files with
// their places, and a previous file chosen is shown in the tab until Go to Current Generation.
TEST_F(FrameSeriesRotationTest, TheHistoryButtonShowsAPreviousFileInTheTabAndGoesBack) {
  // The button is clicked at its real place in the strip, so the window is shown and the test
  // later waits until the button has a size.
  frame->show();
  folder.write("app.log.1", "one\n");
  folder.write("app.log.2", "two\n");
  gzipFile(folder.path("app.log.2"));
  openLogInFrame("app.log", "current\n");
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return historyNames() == std::vector<std::string>{"app.log.1", "app.log.2.gz"};
  }));
  // Kept to show later that choosing a generation changes what this tab holds and does not open
  // another one.
  const std::uint32_t tab = frame->activeView()->viewId;
  CDocTabStrip& strip = frame->workspaceView()->groupOf(frame->workspace()->activePaneId())->tabStrip();
  ASSERT_TRUE(test::waitForQtCondition([&] { return !strip.historyButtonRect(0).isEmpty(); }));
  const auto openMenuAndClick = [&](std::uint32_t command) { return clickRotationMenu(strip, command); };

  // The returned entries describe the menu before the click took effect: the tab is still on
  // app.log. The command clicked is that of the entry #1, as the text "one" below confirms.
  const std::vector<Item> first = openMenuAndClick(40837);
  // The current file is checked and disabled because the tab already shows it; the previous ones
  // can be chosen. Separators are not listed, which leaves seven entries.
  const std::vector<Item> expected = {
      {ui::toQString(u"app.log\tCurrent"), false, true},
      {ui::toQString(u"app.log.1\t#1"), true, false},
      {ui::toQString(u"app.log.2.gz\t#2"), true, false},
      {ui::toQString(u"Open a Previous File in a &New Tab"), true, false},
      {ui::toQString(u"&Pin This Generation (a tab that stays on app.log)"), true, false},
      {ui::toQString(u"&Search the Rotation History..."), true, false},
      {ui::toQString(u"Stop &Following Rotation (stay on this file)"), true, false},
  };
  EXPECT_EQ(first.size(), expected.size());
  // Runs to the shorter of the two lengths, so a menu with too few or too many entries is reported
  // entry by entry without reading past an end.
  for (std::size_t i = 0; i < std::min(first.size(), expected.size()); ++i)
    EXPECT_TRUE(first[i] == expected[i]) << i << ": " << first[i].text.toStdString();
  ASSERT_TRUE(test::waitForQtCondition([&] { return tabText() == "one\n"; }));
  EXPECT_EQ(frame->activeView()->viewId, tab);
  // This marker is 2 while the tab shows an earlier generation and 1 once it is back on the
  // current file, as the checks after each click show.
  EXPECT_EQ(frame->tabMarkers(tab)[2], 2);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Showing the previous file app.log.1 in this tab - Go to Current Generation returns to app.log");

  const std::vector<Item> second = openMenuAndClick(40832);
  ASSERT_FALSE(second.empty());
  // With an earlier file in the tab, the first entry changes: it is enabled, no longer checked,
  // and offers the way back. The list is checked for being empty first, since index 0 is read
  // here.
  EXPECT_TRUE(second[0] == (Item{ui::toQString(u"app.log\tCurrent - Go to it"), true, false}));
  ASSERT_TRUE(test::waitForQtCondition([&] { return tabText() == "current\n"; }));
  EXPECT_EQ(frame->tabMarkers(tab)[2], 1);
  EXPECT_EQ(frame->components().status_->statusText(), u"Current file of this log: app.log - LIVE");

  // The compressed earlier file is shown decompressed in the same tab, and naming it later finds that tab.
  openMenuAndClick(40838);
  ASSERT_TRUE(test::waitForQtCondition([&] { return tabText() == "two\n"; })) << tabText();
  EXPECT_EQ(frame->activeView()->viewId, tab);
  EXPECT_EQ(frame->tabMarkers(tab)[2], 2);
  EXPECT_EQ(
      frame->components().status_->statusText(),
      u"Showing the previous file app.log.2.gz in this tab - Go to Current Generation returns to app.log");
  // Counted before the same path is asked for again: the number must stay the same, as the file is
  // already shown in this tab under its own path.
  const std::size_t documents = frame->workspace()->fileDocumentIds().size();
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(folder.path("app.log.2.gz")));
  frame->handleIpcCommand(open);
  // The expected outcome is that nothing changes, so there is no condition to wait for. A few
  // rounds of events give a wrongly opened tab the chance to appear before the checks.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(frame->activeView()->viewId, tab);
  EXPECT_EQ(frame->workspace()->fileDocumentIds().size(), documents);
  EXPECT_EQ(tabText(), "two\n");
}

// A previous file shown from the rotation menu, and the current file gone back to, read their own
// content's format: the tab's format is never taken for a View As the user chose.
TEST_F(FrameSeriesRotationTest, AGenerationFromTheRotationMenuDetectsItsOwnFormat) {
  frame->show();
  // The three files hold the same lines, so detection on each must give the same format, and a
  // difference in the field can only come from how the format was carried over.
  const std::string lines =
      "2026-12-15 10:00:00.000 INFO [main] started\n2026-12-15 10:00:01.000 WARN [main] slow\n";
  folder.write("web.log.1", lines);
  folder.write("web.log.2", lines);
  openLogInFrame("web.log", lines);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return historyNames() == std::vector<std::string>{"web.log.1", "web.log.2"};
  }));
  ASSERT_EQ(frame->activeDocument()->detected().source, FormatSource::Detected);
  const FormatReference format = frame->activeDocument()->formatReference();
  CDocTabStrip& strip = frame->workspaceView()->groupOf(frame->workspace()->activePaneId())->tabStrip();
  ASSERT_TRUE(test::waitForQtCondition([&] { return !strip.historyButtonRect(0).isEmpty(); }));
  const auto formatField = [&] {
    frame->components().status_->updateStatusStrip();
    for (const StatusField& field : frame->statusStrip()->fields())
      if (field.id == kFieldFormat) return field.text;
    return std::u16string();
  };
  const std::u16string shown = formatField();

  // Picks the second previous file, web.log.2. Its format must be Detected from its own lines,
  // with no View As choice set, though the tab had a format before.
  clickRotationMenu(strip, 40838);
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return frame->activeDocument()->path() == folder.wide("web.log.2"); }));
  EXPECT_EQ(frame->activeDocument()->detected().source, FormatSource::Detected);
  EXPECT_FALSE(frame->activeDocument()->viewAsChoice().has_value());
  EXPECT_TRUE(sameFormat(frame->activeDocument()->formatReference(), format));
  EXPECT_EQ(formatField(), shown);

  // The way back is checked in the same manner, since returning to the current file could also
  // turn the tab's format into a choice.
  clickRotationMenu(strip, 40832);
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return frame->activeDocument()->path() == folder.wide("web.log"); }));
  EXPECT_EQ(frame->activeDocument()->detected().source, FormatSource::Detected);
  EXPECT_FALSE(frame->activeDocument()->viewAsChoice().has_value());
  EXPECT_EQ(formatField(), shown);
  EXPECT_FALSE(shown.ends_with(u" *")) << toUtf8(shown);
}

// A tab that shows an earlier file of its dated series stays there when the series moves on: the status
// names the file the tab shows, and the file that was current until now is closed once it is read.
TEST_F(FrameSeriesRotationTest, ATabReadingAnEarlierFileStaysThereWhenTheSeriesMovesOn) {
  frame->show();
  // The 17th is today, so the file written for that day further down is not ahead of time and the
  // series may move on to it.
  test::peerOf<IFollowedSeries>(*frame).seriesTracker()->setToday([] { return *civilDay(2026, 12, 17); });
  folder.write("app-2026-12-15.log", "old\n");
  openLogInFrame("app-2026-12-16.log", "current\n");
  const std::uint32_t documentId = frame->activeView()->documentId;
  // Both are needed before the menu is used: the series must be followed for the later move, and
  // the history must already list the file that is to be chosen.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const FileSeriesTracker::Series* series = test::peerOf<IFollowedSeries>(*frame).seriesOf(documentId);
    return series != nullptr && series->state == FileSeriesTracker::SeriesState::Following &&
           historyNames() == std::vector<std::string>{"app-2026-12-15.log"};
  }));
  const std::uint32_t tab = frame->activeView()->viewId;
  CDocTabStrip& strip = frame->workspaceView()->groupOf(frame->workspace()->activePaneId())->tabStrip();
  ASSERT_TRUE(test::waitForQtCondition([&] { return !strip.historyButtonRect(0).isEmpty(); }));
  ui::test::whenMenuOpens([](QMenu& menu) {
    for (QAction* action : menu.actions())
      if (action->data().toUInt() == 40837)
        QTest::mouseClick(&menu, Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(action).center());
  });
  QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, strip.historyButtonRect(0).center());
  ASSERT_TRUE(test::waitForQtCondition([&] { return tabText() == "old\n"; }));

  // Three files now play different parts: the tab reads the 15th, the series was on the 16th until
  // now, and the 17th becomes current.
  folder.write("app-2026-12-17.log", "");
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText() ==
           u"app-2026-12-17.log is the current file of this log - the tab stays on app-2026-12-15.log where "
           u"you "
           u"are reading (Go to Current Generation)";
  })) << toUtf8(frame->components().status_->statusText());
  EXPECT_EQ(frame->activeView()->viewId, tab);
  EXPECT_EQ(tabText(), "old\n");
  // Looks through the workspace's open documents and not at the tab, because the file of the 17th
  // is open although the tab shows another one.
  const auto isOpen = [&](const std::string& name) {
    for (const std::uint32_t id : frame->workspace()->fileDocumentIds()) {
      const DocumentSession* session = frame->workspace()->findEntryById(id);
      if (session != nullptr && session->path() == folder.wide(name)) return true;
    }
    return false;
  };
  EXPECT_TRUE(isOpen("app-2026-12-17.log"));
  // The file of the 16th is not expected to be gone at once, since it is closed only after it has
  // been read; up to 15 seconds are allowed.
  EXPECT_TRUE(
      test::waitForQtCondition([&] { return !isOpen("app-2026-12-16.log"); }, std::chrono::seconds(15)));
}

// A newest "file" that cannot be read as a log (a FIFO, a symbolic link that loops) is never opened: the
// tab stays on its file, the series says the next file cannot be opened yet, and the window goes on.
TEST_F(FrameSeriesRotationTest, ANextFileThatIsAFifoOrALinkLoopIsRetriedAndNeverOpened) {
  // With the 17th as today, neither the FIFO of the 16th nor the link of the 17th is refused
  // merely for being ahead of time.
  test::peerOf<IFollowedSeries>(*frame).seriesTracker()->setToday([] { return *civilDay(2026, 12, 17); });
  folder.write("app-2026-12-14.log", "a\n");
  openLogInFrame("app-2026-12-15.log", "b\n");
  const std::uint32_t documentId = frame->activeView()->documentId;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const FileSeriesTracker::Series* series = test::peerOf<IFollowedSeries>(*frame).seriesOf(documentId);
    return series != nullptr && series->state == FileSeriesTracker::SeriesState::Following;
  }));
  // The highest id in the tracker's map, which is this test's series as only one log was opened.
  // The id is kept and looked up again in each poll, so no pointer into the tracker is held while
  // events run.
  const std::uint32_t seriesId =
      test::peerOf<IFollowedSeries>(*frame).seriesTracker()->series().rbegin()->first;
  // Opening a FIFO for reading normally blocks until someone opens it for writing, and nobody does
  // here. A plain open on the window's thread would hang the test, so reaching a counted failure
  // shows that it was turned down.
  ASSERT_EQ(::mkfifo(folder.path("app-2026-12-16.log").c_str(), 0600), 0);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const FileSeriesTracker::Series* series =
        test::peerOf<IFollowedSeries>(*frame).seriesTracker()->findSeries(seriesId);
    return series != nullptr && series->openFailures > 0;
  }));
  // The link points to itself, so following it can never reach a file.
  ASSERT_EQ(::symlink(folder.path("app-2026-12-17.log").c_str(), folder.path("app-2026-12-17.log").c_str()),
            0);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const FileSeriesTracker::Series* series =
        test::peerOf<IFollowedSeries>(*frame).seriesTracker()->findSeries(seriesId);
    // The target must have moved on to the 17th as well: failures alone could still be those
    // counted for the FIFO.
    return series != nullptr && series->pendingSwitch &&
           series->pendingSwitch->toPath == folder.wide("app-2026-12-17.log") && series->openFailures > 0;
  }));
  EXPECT_EQ(frame->activeDocument()->path(), folder.wide("app-2026-12-15.log"));
  EXPECT_EQ(tabText(), "b\n");
}

// The next file of a series on a share that answers late: the switch waits for the share without holding
// the window, then the tab moves on as it would on a local disk.
TEST_F(FrameSeriesRotationTest, ANextFileOnAShareThatAnswersLateIsTakenOnceItAnswers) {
  test::peerOf<IFollowedSeries>(*frame).seriesTracker()->setToday([] { return *civilDay(2026, 12, 16); });
  ASSERT_EQ(::mkdir(folder.path("share").c_str(), 0700), 0);
  folder.write("share/app-2026-12-14.log", "a\n");
  openLogInFrame("share/app-2026-12-15.log", "b\n");
  const std::uint32_t documentId = frame->activeView()->documentId;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const FileSeriesTracker::Series* series = test::peerOf<IFollowedSeries>(*frame).seriesOf(documentId);
    return series != nullptr && series->state == FileSeriesTracker::SeriesState::Following;
  }));
  // Slowed only after the series is followed, so that the first opening is quick, but before the
  // next file is written, so that the first look at that file already meets the delay. Only the
  // share folder is named.
  setSlowIoSimulation(folder.wide("share"), 1000);
  folder.write("share/app-2026-12-16.log", "c\n");
  bool waited = false;
  const bool switched = test::waitForQtCondition([&] {
    // The waiting message is replaced once the switch is done, so each poll looks for it and a
    // single sighting is remembered.
    waited =
        waited || frame->components().status_->statusText().starts_with(u"Waiting for the network share: ");
    const DocumentSession* shown = frame->activeDocument();
    return shown != nullptr && shown->path() == folder.wide("share/app-2026-12-16.log") && tabText() == "c\n";
  });
  // Switched off before the ASSERT, which leaves the test when it fails and would otherwise leave
  // the delay on for the tests that follow.
  setSlowIoSimulation(u"", 0);
  ASSERT_TRUE(switched) << toUtf8(frame->components().status_->statusText());
  // Without this, a switch that never had to wait would pass too, and the test would say nothing
  // about a late answer.
  EXPECT_TRUE(waited);
}

}  // namespace
}  // namespace qv::app
