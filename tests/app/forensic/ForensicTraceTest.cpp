// A Forensic Mode session of the real main window on a fresh home: whatever the user does, nothing is
// created or changed outside the output root - not by Varnek and not by the toolkit's own dialogs.

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/forensic/ForensicDialogs.h"
#include "app/forensic/ForensicSaveDlg.h"
#include "app/forensic/ToolkitState.h"
#include "app/frame/CMainFrame.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusField.h"
#include "core/forensic/ForensicOutputRoot.h"
#include "core/forensic/ForensicSession.h"
#include "core/text/Utf.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/files/SharedFixtures.h"
#include "support/files/TempFolder.h"
#include "support/window/ModalAnswers.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/dialogs/OpenDialogTraces.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

// Runs the real main window in a restricted-output session on a throwaway home and compares the
// disk before and after. SetUp points the environment, Qt's settings and the session at one
// temporary folder before a window exists. The first test takes a snapshot, drives the frame by
// keys, clicks and command ids, destroys it and lists the differences. The output root and the
// logs lie beside the two compared trees, home and tmp, so exports and reports may appear there.
// The second test checks name resolution alone and needs no window. These variables are the ones
// redirected, and TearDown puts them back.
constexpr const char* kVariables[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                      "XDG_CACHE_HOME", "XDG_STATE_HOME",  "TMPDIR"};

// Every entry below the folders with its size and modification time.
using Snapshot = std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>>;

// Walks each root and keys every entry by its full path. Errors go to error codes instead of
// exceptions: a root that cannot be read adds nothing, and an error on the way ends the walk of
// that root.
Snapshot snapshot(const std::vector<std::string>& roots) {
  Snapshot out;
  for (const auto& root : roots) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      std::error_code ignored;
      // The standard leaves the size of a folder to the implementation, so anything but a regular
      // file counts as 0. Its modification time is still compared.
      const std::uintmax_t size = it->is_regular_file(ignored) ? it->file_size(ignored) : 0;
      out[it->path().string()] = {size, it->last_write_time(ignored)};
    }
  }
  return out;
}

// Lists new paths and those whose size or time differs, then the paths that have gone. A file
// created and deleted between the snapshots has no entry of its own, but it changes the
// modification time of its folder, which is reported where that folder is itself an entry.
std::vector<std::string> differences(const Snapshot& before, const Snapshot& after) {
  std::vector<std::string> changed;
  for (const auto& [path, facts] : after) {
    const auto was = before.find(path);
    if (was == before.end() || was->second != facts) changed.push_back(path);
  }
  for (const auto& [path, facts] : before) {
    if (!after.count(path)) changed.push_back(path + " (removed)");
  }
  return changed;
}

class ForensicTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      // A variable that is not set gets no entry, which tells TearDown to unset it again instead
      // of leaving it as empty text.
      if (const char* value = std::getenv(name)) saved[name] = value;
    }
    home = folder.path("home");
    // The empty name creates home itself. The usual folders exist before the first snapshot, so
    // the test does not depend on the window making them, and a file placed in one of them shows
    // up as new.
    for (const char* sub : {"", "/.config", "/.local/share/Varnek", "/.cache", "/.local/state"})
      fs::create_directories(home + sub);
    fs::create_directories(folder.path("tmp"));
    fs::create_directories(folder.path("case"));
    fs::create_directories(folder.path("logs"));
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    ::setenv("TMPDIR", folder.path("tmp").c_str(), 1);
    // What a process started on this home would use for Qt's own settings.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
      QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(home + "/.config"));

    auto root = validateOutputRoot(folder.wide("case"));
    // Asserted because the session below is started with this root.
    ASSERT_TRUE(root.root.has_value());
    const std::u16string data = utf8ToUtf16(home + "/.local/share/Varnek");
    // Started before a test builds the frame, so the frame's construction already runs under the
    // session.
    startForensicSession(PersistenceMode::RestrictedOutput, root.root, data, data);
    keepToolkitStateOffDisk();
    // The answer is kept outside the fixture, so it is cleared here and again in TearDown, and no
    // test inherits it from another.
    resetOpenDialogTracesAnswer();
    // These files are placed inside the watched home on purpose: if the window wrote its settings,
    // recent list or workspace, the comparison would show it.
    start.paths.dataFolder = data;
    start.paths.settingsFile = data + u"/settings.ini";
    start.paths.recentFile = data + u"/recent.txt";
    start.paths.workspaceFile = data + u"/workspace.json";
    start.restoreSession = false;
  }

  void TearDown() override {
    // The frame goes first, while the session is still restricted and the environment still points
    // at the temporary home, so whatever it does on closing happens under the same conditions.
    frame.reset();
    startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
    resetOpenDialogTracesAnswer();
    for (const char* name : kVariables) {
      if (saved.count(name))
        ::setenv(name, saved[name].c_str(), 1);
      else
        ::unsetenv(name);
    }
  }

  // Hands the path to the frame as a command, which avoids the file dialog and its warning.
  // Loading can go on after this returns, so a test has to wait for the documents.
  void open(const std::string& path) {
    IpcCommand command;
    command.kind = IpcKind::OpenFiles;
    command.paths.push_back(utf8ToUtf16(path));
    frame->openFiles(command);
    QCoreApplication::processEvents();
  }

  test::TempFolder folder;
  std::map<std::string, std::string> saved;
  std::string home;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(ForensicTraceTest, ASessionLeavesNothingOutsideTheOutputRoot) {
  const std::string logs = folder.path("logs");
  test::writeFile(logs + "/plain.log",
                  "2024-03-11T08:00:00Z INFO start\n2024-03-11T08:00:01Z ERROR broken\n");
  // The compressed log and the zip entry are the cases where unpacking could leave temporary
  // files, and TMPDIR points at the watched tmp folder.
  test::writeCompressed(logs + "/old.log.gz", test::Filter::Gzip, "2024-03-10T08:00:00Z ERROR older\n");
  test::writeArchive(logs + "/bundle.zip", test::Format::Zip, test::Filter::None,
                     {{"inner.log", "2024-03-09T08:00:00Z ERROR zipped\n"}});
  // Taken after the logs are written and before the frame exists, so what the window does while
  // starting up counts too.
  const Snapshot before = snapshot({home, folder.path("tmp")});

  frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  open(logs + "/old.log.gz");
  open(logs + "/bundle.zip::inner.log");
  const std::string evtx = test::sharedFixture("evtx/Application_no_crc32.evtx");
  // This fixture may be absent. The wait below therefore asks for at least three documents, the
  // two packed logs and plain.log, and not four.
  if (!evtx.empty()) open(evtx);
  open(logs + "/plain.log");
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->workspace()->fileDocumentIds().size() >= 3; }))
      << utf16ToUtf8(frame->statusText());

  // Find, as the user does: Ctrl+F, the text, Enter.
  QTest::keyClick(frame.get(), Qt::Key_F, Qt::ControlModifier);
  // The text goes to whichever widget has the focus, so this relies on Ctrl+F having moved it to
  // the query box.
  QTest::keyClicks(QApplication::focusWidget(), "ERROR");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

  // File > Export... (Ctrl+Shift+S): the program's own window; a place outside the root is refused
  // in the window, then a name below it is taken.
  {
    // The save window is modal and opens from the key press further down, which returns after the
    // window closes. The answer has to be in place before that.
    test::ModalAnswers answers({[](QWidget& dialog) {
      auto* save = dynamic_cast<CForensicSaveDlg*>(&dialog);
      ASSERT_NE(save, nullptr) << dialog.windowTitle().toStdString();
      EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Below the Output Root"));
      save->nameEdit()->selectAll();
      // Entering Exports and going up twice ends one level above the root: the first ".." returns
      // to the root and the second leaves it.
      QTest::keyClicks(save->nameEdit(), "Exports/../../outside.csv");
      EXPECT_FALSE(save->saveButton()->isEnabled());
      EXPECT_TRUE(save->note()->text().startsWith(QStringLiteral("Not there: ")));
      save->nameEdit()->selectAll();
      // No extension is typed, so the wait below looks for a file whose name starts with this
      // text.
      QTest::keyClicks(save->nameEdit(), "Exports/plain-export");
      ASSERT_TRUE(save->saveButton()->isEnabled()) << save->note()->text().toStdString();
      QTest::mouseClick(save->saveButton(), Qt::LeftButton);
    }});
    QTest::keyClick(frame.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  // The export may still be running when its window closes, so the file is waited for. Until the
  // Exports folder exists, the iterator reports an error code and the loop has nothing to go
  // through, so the condition is just false.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder.path("case/Exports"), ignored))
      if (entry.path().filename().string().starts_with("plain-export")) return true;
    return false;
  }));

  // A left click on the Forensic field: the Session Report, saved below the root.
  {
    test::ModalAnswers answers({[&](QWidget& dialog) {
      auto* report = dynamic_cast<CForensicReportDlg*>(&dialog);
      ASSERT_NE(report, nullptr) << dialog.windowTitle().toStdString();
      const QString text = report->reportEdit()->toPlainText();
      EXPECT_TRUE(text.contains(ui::toQString(utf8ToUtf16(logs + "/plain.log"))));
      // The zip entry was opened with "::" between archive and entry, but the report writes it
      // with " > ".
      EXPECT_TRUE(text.contains(ui::toQString(utf8ToUtf16(logs + "/bundle.zip > inner.log"))));
      EXPECT_TRUE(text.contains(QStringLiteral("Output root")));
      QTest::mouseClick(report->saveButton(), Qt::LeftButton);
      EXPECT_TRUE(report->intro()->text().startsWith(QStringLiteral("Saved: ")))
          << report->intro()->text().toStdString();
      // Saving leaves the report open to show where it went, so it is closed here to let the click
      // on the strip return.
      dynamic_cast<QDialog&>(dialog).accept();
    }});
    CStatusStrip* strip = frame->statusStrip();
    const std::optional<QRect> field = strip->fieldRect(kFieldForensic);
    ASSERT_TRUE(field.has_value());
    // Aimed at the centre of the field, since a click without a position would land in the middle
    // of the whole strip.
    QTest::mouseClick(strip, Qt::LeftButton, {}, field->center());
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  ASSERT_TRUE(fs::exists(folder.path("case/Reports")));
  EXPECT_FALSE(fs::is_empty(folder.path("case/Reports")));

  // File > Open... (Ctrl+O) and Open Folder: the warning, then Qt's dialog, cancelled.
  for (const bool folderDialog : {false, true}) {
    // Two dialogs come one after the other: button 1001 of the warning leads on to Qt's own
    // dialog, which is then cancelled. Both answers have to be used up for the round to pass.
    test::ModalAnswers answers({[](QWidget& dialog) {
                                  auto* warning = qobject_cast<ui::CMessageDlg*>(&dialog);
                                  ASSERT_NE(warning, nullptr);
                                  ASSERT_NE(warning->button(1001), nullptr);
                                  QTest::mouseClick(warning->button(1001), Qt::LeftButton);
                                },
                                [](QWidget& dialog) {
                                  EXPECT_NE(dynamic_cast<QFileDialog*>(&dialog), nullptr);
                                  dynamic_cast<QDialog&>(dialog).reject();
                                }});
    // The ids take the place of the menu: the first round sends 40001 for Open, the second 40002
    // for Open Folder.
    frame->dispatchCommand(folderDialog ? 40002 : 40001);
    EXPECT_EQ(answers.unanswered(), 0u);
  }

  // View > Theme > Dark, then Light.
  frame->dispatchCommand(40055);
  frame->dispatchCommand(40054);
  // Destroyed before the second snapshot, so anything the window writes on closing is included.
  // The events still queued are then run for the same reason.
  frame.reset();
  QCoreApplication::processEvents();

  const std::vector<std::string> changed = differences(before, snapshot({home, folder.path("tmp")}));
  // The message is built when the expectation fails, so front() is not reached with an empty list.
  EXPECT_TRUE(changed.empty()) << "changed outside the output root: " << changed.front();
}

// Each row gives the typed name, the default extension and the expected path and message. A name
// that resolves has a path and no message; a refused one has a message and no path.
TEST_F(ForensicTraceTest, TheSaveWindowResolvesNamesBelowTheRootOnly) {
  struct Case {
    std::u16string typed, extension, path, message;
  };
  const std::u16string root = forensicSession().outputRoot;
  // A leading slash counts from the output root, not from the root of the disk. "rows" gets the
  // extension added, while "rows.CSV" keeps its own because the comparison ignores case.
  // "Exports/" names a folder and no file, and "~" is refused as a full path.
  const Case cases[] = {
      {u"/Exports/x.csv", u".csv", root + u"/Exports/x.csv", u""},
      {u"rows", u".csv", root + u"/rows.csv", u""},
      {u"rows.CSV", u".csv", root + u"/rows.CSV", u""},
      {u"Exports/", u".csv", u"",
       u"Type a file name (folders below the output root are made as needed: Exports/name.csv)."},
      {u"~/x.csv", u".csv", u"",
       u"Type the name below the output root, not a full path - Varnek saves only there."},
  };
  for (const Case& c : cases) {
    const ForensicNameResolution resolved = resolveForensicSaveName(c.typed, c.extension);
    EXPECT_EQ(resolved.path, c.path) << utf16ToUtf8(c.typed);
    EXPECT_EQ(resolved.message, c.message) << utf16ToUtf8(c.typed);
  }
  // Kept out of the table because just the beginning of this message is compared.
  EXPECT_TRUE(resolveForensicSaveName(u"Exports/../../x.csv", u".csv").message.starts_with(u"Not there: "));
}

}  // namespace
}  // namespace qv::app
