// A Forensic Mode session of the real main window on a fresh home: whatever the user does, nothing is
// created or changed outside the output root - not by Varnek and not by the toolkit's own dialogs.

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ai/trace/InvestigationTraceService.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/alerteditor/CAlertEditorDlg.h"
#include "app/alerts/AlertsComponent.h"
#include "app/commands/CommandIds.h"
#include "app/evidence/CEvidenceView.h"
#include "app/evidence/IAiEvidence.h"
#include "app/forensic/CForensicReportDlg.h"
#include "app/forensic/ForensicSaveDlg.h"
#include "app/forensic/IReportedEvidence.h"
#include "app/forensic/IReportedInvestigations.h"
#include "app/forensic/ToolkitState.h"
#include "app/formatstudio/CFormatStudio.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/TabMenuChoice.h"
#include "app/searchbuilder/CSearchBuilderPane.h"
#include "app/searches/SearchesComponent.h"
#include "app/settings/CSettingsDlg.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComponent.h"
#include "app/status/StatusField.h"
#include "app/tableexport/ExportService.h"
#include "app/terminal/CTerminalSurface.h"
#include "app/terminal/CTerminalView.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/state/TabView.h"
#include "core/forensic/ForensicOutputRoot.h"
#include "core/forensic/ForensicSession.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/evtx/EvtxChunkScan.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/store/EvidenceStore.h"
#include "ipc/runtime/RuntimeFolder.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/files/SharedFixtures.h"
#include "support/files/TempFolder.h"
#include "support/window/MainWindowRole.h"
#include "support/window/ModalAnswers.h"
#include "support/window/MoreActionChoice.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "support/window/TopLevelWindow.h"
#include "terminal/session/TerminalSession.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/dialogs/OpenDialogTraces.h"
#include "ui/theme/Theme.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kExit = 40006;
constexpr std::uint32_t kForensicReport = 40877;

constexpr const char* kVariables[] = {"HOME",           "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                      "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR",        "SHELL"};

// Every entry below the folders with its size and modification time.
using Snapshot = std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>>;

Snapshot snapshot(const std::vector<std::string>& roots) {
  Snapshot out;
  for (const auto& root : roots) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      std::error_code ignored;
      const std::uintmax_t size = it->is_regular_file(ignored) ? it->file_size(ignored) : 0;
      out[it->path().string()] = {size, it->last_write_time(ignored)};
    }
  }
  return out;
}

// Every name created or moved into the folders below the roots while the watch lives, also one that is
// gone again before the snapshot after: a file left for a moment is a write all the same.
class CreationWatch {
 public:
  explicit CreationWatch(const std::vector<std::string>& roots)
      : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    for (const auto& root : roots) {
      add(root);
      std::error_code error;
      for (auto it = fs::recursive_directory_iterator(root, error);
           !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) add(it->path().string());
      }
    }
  }
  ~CreationWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  CreationWatch(const CreationWatch&) = delete;
  CreationWatch& operator=(const CreationWatch&) = delete;

  bool watching() const { return fd_ >= 0 && !folders_.empty(); }

  // The full paths created since the last call; a folder created is watched from then on.
  std::vector<std::string> created() {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        at += sizeof(inotify_event) + event->len;
        const auto folder = folders_.find(event->wd);
        if (folder == folders_.end() || event->len == 0) continue;
        const std::string path = folder->second + "/" + event->name;
        names.push_back(path);
        if ((event->mask & IN_ISDIR) != 0) add(path);
      }
    }
    return names;
  }

 private:
  void add(const std::string& folder) {
    const int wd = ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
    if (wd >= 0) folders_[wd] = folder;
  }

  int fd_;
  std::map<int, std::string> folders_;
};

// What the terminal's screen shows, row by row.
std::string screenText(const TerminalSession& session) {
  return session.withScreen([](const TerminalScreen& screen) {
    std::string text;
    for (int row = 0; row < screen.rows(); ++row) {
      const TerminalLineView line = screen.rowAt(row);
      for (std::size_t i = 0; i < line.count; ++i)
        if (line.cells[i].width != 0) appendCodePointUtf8(text, line.cells[i].codepoint);
      text += "\n";
    }
    return text;
  });
}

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
      if (const char* value = std::getenv(name)) saved[name] = value;
    }
    home = folder.path("home");
    for (const char* sub : {"", "/.config", "/.local/share/Varnek", "/.cache", "/.local/state"})
      fs::create_directories(home + sub);
    fs::create_directories(folder.path("tmp"));
    fs::create_directories(folder.path("run"));
    fs::permissions(folder.path("run"), fs::perms::owner_all);
    fs::create_directories(folder.path("case"));
    fs::create_directories(folder.path("logs"));
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    ::setenv("TMPDIR", folder.path("tmp").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.path("run").c_str(), 1);
    // What a process started on this home would use for Qt's own settings.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
      QSettings::setPath(format, QSettings::UserScope, QString::fromStdString(home + "/.config"));

    auto root = validateOutputRoot(folder.wide("case"));
    ASSERT_TRUE(root.root.has_value());
    const std::u16string data = utf8ToUtf16(home + "/.local/share/Varnek");
    startForensicSession(PersistenceMode::RestrictedOutput, root.root, data, data);
    keepToolkitStateOffDisk();
    resetOpenDialogTracesAnswer();
    start.paths.dataFolder = data;
    start.paths.settingsFile = data + u"/settings.ini";
    start.paths.recentFile = data + u"/recent.txt";
    start.paths.workspaceFile = data + u"/workspace.json";
    start.restoreSession = false;
  }

  void TearDown() override {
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

  // Once the window is gone: nothing under `outside` changed or was made, even for a moment, but the
  // session's own runtime folder (its lock and socket), which is gone again.
  void expectNothingLeft(const Snapshot& before, const std::vector<std::string>& outside,
                         CreationWatch& watch, const std::string& where) {
    const std::vector<std::string> changed = differences(before, snapshot(outside));
    EXPECT_TRUE(changed.empty()) << "changed " << where << ": " << changed.front();
    std::vector<std::string> created = watch.created();
    std::erase(created, folder.path("run") + "/Varnek");
    EXPECT_TRUE(created.empty()) << "made " << where << ", even for a moment: " << created.front();
  }

  // A menu bar item as the user chooses it: its popup opened, the item enabled.
  void chooseMenuItem(std::uint32_t id) {
    QAction* item = test::openedMenuItem(*frame->menuBar(), id);
    ASSERT_NE(item, nullptr) << id;
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
  }

  // The session's window, shown, and an event of an investigation of a stdio client named `name` that it
  // started; the event names no investigation when the window or its trace is missing.
  TraceEvent openWindowWithInvestigation(const std::u16string& name) {
    TraceEvent event;
    frame = std::make_unique<CMainFrame>(start);
    if (!frame->createWindow(QRect(0, 0, 900, 600)) ||
        test::peerOf<app::IReportedInvestigations>(*frame).investigationTrace() == nullptr)
      return event;
    frame->show();
    TraceOrigin origin;
    origin.relayPid = 4242;
    event.investigationId =
        test::peerOf<app::IReportedInvestigations>(*frame).investigationTrace()->findOrStartInvestigation(
            origin, false, name);
    return event;
  }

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
  std::unique_ptr<InstanceCoordinator> coordinator;  // gone after the frame (TearDown)
};

TEST_F(ForensicTraceTest, ASessionLeavesNothingOutsideTheOutputRoot) {
  const std::string logs = folder.path("logs");
  test::writeFile(logs + "/plain.log",
                  "2024-03-11T08:00:00Z INFO start\n2024-03-11T08:00:01Z ERROR broken\n");
  test::writeCompressed(logs + "/old.log.gz", test::Filter::Gzip, "2024-03-10T08:00:00Z ERROR older\n");
  test::writeArchive(logs + "/bundle.zip", test::Format::Zip, test::Filter::None,
                     {{"inner.log", "2024-03-09T08:00:00Z ERROR zipped\n"}});
  // A saved event log cut inside its second chunk: the whole records before the cut are read from a copy.
  if (const std::string sysmon = test::sharedFixture("evtx/sysmon.evtx"); !sysmon.empty()) {
    std::ifstream in(sysmon, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    test::writeFile(logs + "/cut.evtx", bytes.substr(0, kEvtxFileHeaderBytes + kEvtxChunkBytes + 30'000));
  }
  const std::vector<std::string> outside = {home, folder.path("tmp"), folder.path("run")};
  const Snapshot before = snapshot(outside);
  CreationWatch watch(outside);
  ASSERT_TRUE(watch.watching());

  frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  open(logs + "/old.log.gz");
  open(logs + "/bundle.zip::inner.log");
  const std::string evtx = test::sharedFixture("evtx/Application_no_crc32.evtx");
  if (!evtx.empty()) open(evtx);
  const bool cutLog = fs::exists(logs + "/cut.evtx");
  if (cutLog) open(logs + "/cut.evtx");
  open(logs + "/plain.log");
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->workspace()->fileDocumentIds().size() >= 3; }))
      << utf16ToUtf8(frame->components().status_->statusText());
  if (cutLog) {
    ASSERT_TRUE(test::waitForQtCondition([&] {
      const std::vector<DocTabItem>& tabs = test::firstTabStrip(*frame).tabs();
      return std::any_of(tabs.begin(), tabs.end(), [](const DocTabItem& tab) {
        return tab.title.find(u"cut.evtx") != std::u16string::npos;
      });
    })) << utf16ToUtf8(frame->components().status_->statusText());
  }
  // The plain log in front: the decoded ones may have opened after it.
  open(logs + "/plain.log");
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->activeDocument() != nullptr && frame->activeDocument()->fileName() == u"plain.log";
  }));

  // Find, as the user does: Ctrl+F, the text, Enter.
  QTest::keyClick(frame.get(), Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), "ERROR");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

  // File > Export... (Ctrl+Shift+S): the program's own window; a place outside the root is refused
  // in the window, then a name below it is taken.
  {
    test::ModalAnswers answers({[](QWidget& dialog) {
      auto* save = dynamic_cast<CForensicSaveDlg*>(&dialog);
      ASSERT_NE(save, nullptr) << dialog.windowTitle().toStdString();
      EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Below the Output Root"));
      save->nameEdit()->selectAll();
      QTest::keyClicks(save->nameEdit(), "Exports/../../outside.csv");
      EXPECT_FALSE(save->saveButton()->isEnabled());
      EXPECT_TRUE(save->note()->text().startsWith(QStringLiteral("Not there: ")));
      save->nameEdit()->selectAll();
      QTest::keyClicks(save->nameEdit(), "Exports/plain-export");
      ASSERT_TRUE(save->saveButton()->isEnabled()) << save->note()->text().toStdString();
      QTest::mouseClick(save->saveButton(), Qt::LeftButton);
    }});
    QTest::keyClick(frame.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  ASSERT_TRUE(test::waitForQtCondition([&] {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder.path("case/Exports"), ignored))
      if (entry.path().filename().string().starts_with("plain-export")) return true;
    return false;
  }));
  // The export's own finish message, so that it cannot land over a later status this test waits for.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText().starts_with(u"Exported to ");
  })) << utf16ToUtf8(frame->components().status_->statusText());

  // A left click on the Forensic field: the Session Report, saved below the root.
  {
    test::ModalAnswers answers({[&](QWidget& dialog) {
      auto* report = dynamic_cast<CForensicReportDlg*>(&dialog);
      ASSERT_NE(report, nullptr) << dialog.windowTitle().toStdString();
      const QString text = report->reportEdit()->toPlainText();
      EXPECT_TRUE(text.contains(ui::toQString(utf8ToUtf16(logs + "/plain.log"))));
      EXPECT_TRUE(text.contains(ui::toQString(utf8ToUtf16(logs + "/bundle.zip > inner.log"))));
      EXPECT_TRUE(text.contains(QStringLiteral("Output root")));
      QTest::mouseClick(report->saveButton(), Qt::LeftButton);
      EXPECT_TRUE(report->intro()->text().startsWith(QStringLiteral("Saved: ")))
          << report->intro()->text().toStdString();
      dynamic_cast<QDialog&>(dialog).accept();
    }});
    CStatusStrip* strip = frame->statusStrip();
    const std::optional<QRect> field = strip->fieldRect(kFieldForensic);
    ASSERT_TRUE(field.has_value());
    QTest::mouseClick(strip, Qt::LeftButton, {}, field->center());
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  ASSERT_TRUE(fs::exists(folder.path("case/Reports")));
  EXPECT_FALSE(fs::is_empty(folder.path("case/Reports")));

  // The tab menu's Save Whole File as Evidence: the package is kept in the root's Evidence folder.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return test::peerOf<IAiEvidence>(*frame).evidenceService() != nullptr;
  })) << utf16ToUtf8(frame->components().status_->statusText());
  {
    const std::vector<DocTabItem>& tabs = test::firstTabStrip(*frame).tabs();
    const auto plain = std::find_if(tabs.begin(), tabs.end(),
                                    [](const DocTabItem& tab) { return tab.title == u"plain.log"; });
    ASSERT_NE(plain, tabs.end());
    test::ModalAnswers answers({[](QWidget& dialog) {
      for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Save Evidence")) QTest::mouseClick(button, Qt::LeftButton);
    }});
    test::chooseInTabMenu(*frame, static_cast<std::size_t>(plain - tabs.begin()),
                          QStringLiteral("Save Whole File as E&vidence..."));
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  EvidenceStore& store = *test::peerOf<IReportedEvidence>(*frame).evidenceStore();
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return store.list(0, 10).total == 1; }, std::chrono::seconds(120)))
      << utf16ToUtf8(frame->components().status_->statusText());
  const EvidenceEntry entry = store.list(0, 10).entries.front();
  EXPECT_TRUE(store.packagePath(entry.id).starts_with(folder.wide("case") + u"/Evidence/"));
  EXPECT_TRUE(fs::exists(utf16ToUtf8(store.packagePath(entry.id))));

  // The Evidence view opens its text below the root and makes the shareable copy there, in a folder
  // named in the program's own window.
  frame->components().bottomPanel_->showToolView(u"evidence", true);
  CEvidenceView* view = test::toolViewOf<CEvidenceView>(*frame);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    view->refresh();
    return view->selectRow(entry.id) && view->selectedRow()->isPackage();
  }));
  const std::size_t tabsBefore = frame->workspace()->fileDocumentIds().size();
  view->runHeaderAction(kEvidenceOpen);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->workspace()->fileDocumentIds().size() > tabsBefore;
  })) << utf16ToUtf8(frame->components().status_->statusText());
  EXPECT_FALSE(fs::is_empty(folder.path("case/Evidence/Opened/" + utf16ToUtf8(entry.id))));
  {
    test::ModalAnswers answers({[](QWidget& dialog) {
      auto* save = dynamic_cast<CForensicSaveDlg*>(&dialog);
      ASSERT_NE(save, nullptr) << dialog.windowTitle().toStdString();
      EXPECT_EQ(save->nameEdit()->text(), QStringLiteral("Exports/Shareable"));
      QTest::mouseClick(save->saveButton(), Qt::LeftButton);
    }});
    view->runHeaderAction(kEvidenceShareable);
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText().starts_with(u"Shareable copy of ");
  })) << utf16ToUtf8(frame->components().status_->statusText());
  EXPECT_FALSE(fs::is_empty(folder.path("case/Exports/Shareable")));

  // File > Open... (Ctrl+O) and Open Folder: the warning, then Qt's dialog, cancelled.
  for (const bool folderDialog : {false, true}) {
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
    chooseMenuItem(folderDialog ? 40002 : 40001);
    EXPECT_EQ(answers.unanswered(), 0u);
  }

  // A shell in the terminal panel runs a command and exits: its history stays in its memory, and the
  // session's write record says so.
  if (::access("/bin/bash", X_OK) == 0) {
    ::setenv("SHELL", "/bin/bash", 1);
    chooseMenuItem(cmd::kNewTerminal);
    CTerminalView* terminal = test::toolViewOf<CTerminalView>(*frame);
    ASSERT_NE(terminal, nullptr);
    ASSERT_NE(terminal->current(), nullptr);
    TerminalSession& shell = *terminal->current()->session;
    ASSERT_EQ(shell.state(), TerminalSession::State::running) << toUtf8(shell.errorText());
    QTest::keyClicks(terminal->surface(), "echo forensic-$((6*7))");
    QTest::keyClick(terminal->surface(), Qt::Key_Return);
    ASSERT_TRUE(test::waitForQtCondition([&] {
      return screenText(shell).find("forensic-42") != std::string::npos;
    })) << screenText(shell);
    QTest::keyClicks(terminal->surface(), "exit");
    QTest::keyClick(terminal->surface(), Qt::Key_Return);
    ASSERT_TRUE(test::waitForQtCondition([&] { return shell.state() != TerminalSession::State::running; }));
    const ForensicWriteLog record = forensicWriteSnapshot();
    EXPECT_TRUE(
        std::any_of(record.entries.begin(), record.entries.end(), [](const ForensicWriteEntry& entry) {
          return entry.what == u"Shell history" && entry.where == u"/bin/bash" &&
                 entry.disposition == OutputPlace::KeptInMemory;
        }));
  }

  // View > Theme > Dark, then Light; File > Exit.
  chooseMenuItem(40055);
  chooseMenuItem(40054);
  chooseMenuItem(kExit);
  ASSERT_TRUE(test::waitForQtCondition([&] { return !frame->isVisible(); }));
  frame.reset();
  QCoreApplication::processEvents();
  // As the program's end does: the session's own runtime folder goes.
  removeSessionRuntimeFolder();

  expectNothingLeft(before, outside, watch, "outside the output root");
}

// What AI clients asked of event logs stands in the report, under the log's name, once per kind of answer.
TEST_F(ForensicTraceTest, TheReportNamesTheEventLogsAiClientsQueried) {
  TraceEvent event = openWindowWithInvestigation(u"logons");
  ASSERT_FALSE(event.investigationId.empty());
  InvestigationTraceService& trace = *test::peerOf<app::IReportedInvestigations>(*frame).investigationTrace();
  event.tool = u"varnek_query_event_log";
  event.operation = ActivityKind::eventLog;
  for (const auto& [scope, decision] :
       {std::pair{u"Security", AiAccessOutcome::Allowed},
        std::pair{u"Security", AiAccessOutcome::ExplicitDeny},
        std::pair{u"Security", AiAccessOutcome::Allowed}, std::pair{u"", AiAccessOutcome::Allowed}}) {
    event.scope = scope;
    event.decision = decision;
    event.started = event.finished = preciseNow();
    trace.record(event);
  }
  event.operation = ActivityKind::search;  // not an event-log query
  event.scope = u"System";
  trace.record(event);

  QString report;
  QColor introColour;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* shown = dynamic_cast<CForensicReportDlg*>(&dialog);
    ASSERT_NE(shown, nullptr) << dialog.windowTitle().toStdString();
    report = shown->reportEdit()->toPlainText();
    introColour = shown->intro()->palette().color(QPalette::Active, QPalette::WindowText);
    shown->reject();
  }});
  chooseMenuItem(kForensicReport);
  EXPECT_EQ(answers.unanswered(), 0u);
  // The intro line explains, in the muted colour.
  EXPECT_EQ(introColour, ui::currentTheme().textMuted);
  EXPECT_TRUE(report.contains(QStringLiteral("Event logs observed (2)\n"))) << report.toStdString();
  EXPECT_TRUE(
      report.contains(QStringLiteral("  %1AI query allowed\n").arg(QStringLiteral("(unnamed)"), -46)));
  EXPECT_TRUE(report.contains(
      QStringLiteral("  %1AI query allowed; AI query refused\n").arg(QStringLiteral("Security"), -46)))
      << report.toStdString();
  EXPECT_FALSE(report.contains(QStringLiteral("  System")));
}

// The AI investigation report of a forensic session asks nothing: it goes to Reports below the output
// root, and a second one of the same investigation takes a free name beside the first.
TEST_F(ForensicTraceTest, TheAiInvestigationReportIsSavedBelowTheRootWithoutADialog) {
  coordinator = test::useMainWindowRole(start, folder, u"VarnekForensicAiReport");  // the AI commands' window
  TraceEvent event = openWindowWithInvestigation(u"disk full");
  ASSERT_FALSE(event.investigationId.empty());
  InvestigationTraceService& trace = *test::peerOf<app::IReportedInvestigations>(*frame).investigationTrace();
  event.tool = u"varnek_status";
  event.operation = ActivityKind::status;
  event.started = event.finished = preciseNow();
  trace.record(event);
  bool asked = false;
  frame->tableExport().askFile = [&](const ExportFileQuestion&) -> std::optional<ExportChoice> {
    asked = true;
    return std::nullopt;
  };
  const std::string reports = folder.path("case/Reports/");
  const std::string name = "Varnek-AI-Investigation-" + toUtf8(event.investigationId);
  for (const std::string& expected : {name + ".txt", name + " (2).txt"}) {
    chooseMenuItem(40875);
    ASSERT_TRUE(test::waitForQtCondition([&] { return !frame->tableExport().running(); }));
    EXPECT_EQ(frame->components().status_->statusText(),
              u"AI Investigation Report saved: " + utf8ToUtf16(reports + expected));
    EXPECT_TRUE(fs::is_regular_file(reports + expected)) << expected;
  }
  EXPECT_FALSE(asked);
  EXPECT_FALSE(fs::exists(folder.path("case/Exports")));
}

// Memory only keeps no evidence: the tab menu's command says why instead of saving.
TEST_F(ForensicTraceTest, MemoryOnlyRefusesEvidenceWithTheNotice) {
  const std::u16string data = utf8ToUtf16(home + "/.local/share/Varnek");
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, data, data);
  test::writeFile(folder.path("logs") + "/plain.log", "2024-03-11T08:00:00Z INFO start\n");
  frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  open(folder.path("logs") + "/plain.log");
  ASSERT_TRUE(test::waitForQtCondition([&] { return !frame->workspace()->fileDocumentIds().empty(); }));

  test::ModalAnswers answers({[](QWidget& dialog) {
    auto* notice = qobject_cast<ui::CMessageDlg*>(&dialog);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->windowTitle(), QStringLiteral("Forensic Mode - Memory Only"));
    ASSERT_NE(notice->button(100), nullptr);  // Forensic Mode Help
    notice->reject();
  }});
  test::chooseInTabMenu(*frame, 0, QStringLiteral("Save Whole File as E&vidence..."));
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"An evidence package is not saved: Forensic Mode (memory only) saves nothing on this computer.");
  EXPECT_EQ(test::peerOf<IReportedEvidence>(*frame).evidenceStore(), nullptr);
}

// A memory-only session where the user changes what Varnek would keep: an alert that fires, a saved
// search, a setting, a refused export. Nothing is made or changed anywhere outside the logs read.
TEST_F(ForensicTraceTest, AMemoryOnlySessionLeavesNothingAnywhere) {
  const std::u16string data = utf8ToUtf16(home + "/.local/share/Varnek");
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, data, data);
  start.settings.monitoring.pollInterval = 50;
  const std::string logs = folder.path("logs");
  const std::string plain = logs + "/plain.log";
  test::writeFile(plain, "service started\nsensor overheat warning\n");
  test::writeCompressed(logs + "/old.log.gz", test::Filter::Gzip, "2024-03-10T08:00:00Z ERROR older\n");
  const std::vector<std::string> outside = {home, folder.path("tmp"), folder.path("run"),
                                            folder.path("case")};
  const Snapshot before = snapshot(outside);
  CreationWatch watch(outside);
  ASSERT_TRUE(watch.watching());

  frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  open(logs + "/old.log.gz");
  open(plain);
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->workspace()->fileDocumentIds().size() >= 2; }))
      << utf16ToUtf8(frame->components().status_->statusText());
  // The plain log in front: the decoded one may have opened after it.
  open(plain);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->activeDocument() != nullptr && frame->activeDocument()->fileName() == u"plain.log";
  }));

  // "overheat" selected, Ctrl+Shift+A, OK: the alert watches the log and fires on a new line.
  const std::uint32_t viewId = frame->workspace()->activeView()->viewId;
  TabView* tail = frame->currentDocument(viewId).view;
  ASSERT_NE(tail, nullptr);
  tail->anchor = 23;
  tail->caret = 31;
  tail->caretAtEnd = false;
  frame->onCaretMoved(viewId);
  {
    test::ModalAnswers answers({[](QWidget& dialog) {
      auto* editor = dynamic_cast<CAlertEditorDlg*>(&dialog);
      ASSERT_NE(editor, nullptr) << dialog.windowTitle().toStdString();
      QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    }});
    QTest::keyClick(frame.get(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  ASSERT_EQ(frame->components().alerts_->alertStore()->definitions().size(), 1u);
  std::ofstream(plain, std::ios::binary | std::ios::app) << "fan overheat again\n";
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText().starts_with(u"Alert: overheat");
  })) << utf16ToUtf8(frame->components().status_->statusText());

  // Search > Advanced Search: a query saved as a saved search.
  chooseMenuItem(cmd::kAdvancedSearch);
  CAdvancedSearchView* search = test::toolViewOf<app::CAdvancedSearchView>(*frame);
  ASSERT_NE(search, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] { return search->isVisible(); }));
  search->askName = [](const std::u16string&, const std::u16string&, const std::u16string&) {
    return std::optional<SavedSearchName>(SavedSearchName{u"Overheats", u""});
  };
  search->queryBox()->setFocus();
  QTest::keyClicks(search->queryBox(), "overheat");
  QTest::mouseClick(search->saveButton(), Qt::LeftButton);
  EXPECT_EQ(search->stateLabel()->text(), QStringLiteral("Saved \u201COverheats\u201D"));

  // Settings (Ctrl+,): the font size changed, OK.
  {
    test::ModalAnswers answers({[](QWidget& widget) {
      auto* dialog = qobject_cast<CSettingsDlg*>(&widget);
      ASSERT_NE(dialog, nullptr) << widget.windowTitle().toStdString();
      const SettingsRow* row = dialog->rowOf(u"appearance.fontSize");
      ASSERT_NE(row, nullptr);
      auto* edit = qobject_cast<QLineEdit*>(row->control);
      ASSERT_NE(edit, nullptr);
      edit->setFocus();
      edit->selectAll();
      QTest::keyClicks(edit, "14");
      QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    }});
    chooseMenuItem(cmd::kSettings);
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  EXPECT_EQ(frame->settings().appearance.fontSize, 14.0f);

  // File > Export... (Ctrl+Shift+S): whatever comes up is closed; nothing may be written.
  {
    test::ModalAnswers answers({[](QWidget& dialog) {
      if (auto* modal = qobject_cast<QDialog*>(&dialog)) modal->reject();
    }});
    frame->activateWindow();
    QTest::keyClick(frame.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  }

  // File > Exit: the question about the running alert, answered by closing.
  {
    test::ModalAnswers answers({[](QWidget& dialog) {
      for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Close and Stop Alerts"))
          QTest::mouseClick(button, Qt::LeftButton);
    }});
    chooseMenuItem(kExit);
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  ASSERT_TRUE(test::waitForQtCondition([&] { return !frame->isVisible(); }));
  frame.reset();
  QCoreApplication::processEvents();
  removeSessionRuntimeFolder();

  expectNothingLeft(before, outside, watch, "on this computer");
  // What would have been written stands in the session's record as kept in memory.
  const ForensicWriteLog record = forensicWriteSnapshot();
  EXPECT_GT(record.keptInMemory, 0u);
}

// The first modal window a road brings up must be the warning before the desktop's Open dialog; it is
// cancelled, so no Open dialog follows. Anything else that comes first is a failure, closed again.
void expectOpenDialogWarning(const std::string& road, const std::function<void()>& trigger) {
  bool warned = false;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    if (qobject_cast<ui::CMessageDlg*>(&dialog) != nullptr &&
        dialog.windowTitle() == QStringLiteral("Forensic Mode - Open Dialog")) {
      warned = true;
    } else {
      ADD_FAILURE() << road << ": \"" << dialog.windowTitle().toStdString() << "\" came before any warning";
    }
    if (auto* modal = qobject_cast<QDialog*>(&dialog)) modal->reject();
  }});
  trigger();
  EXPECT_TRUE(warned) << road;
}

// The button of that text in `window`, found as the user sees it.
QAbstractButton* buttonIn(QWidget& window, const QString& text) {
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
    if (button->text() == text && button->isVisible()) return button;
  return nullptr;
}

// `button` clicked, and the item `wanted` picks chosen with the keyboard once its popup menu shows.
void chooseInPopupMenu(const std::function<bool(QAction&)>& wanted, QAbstractButton& button) {
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    poll.stop();
    for (QAction* action : menu->actions())
      if (wanted(*action)) menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  poll.start();
  button.click();
}

// The studio's More button, and the item of `id` in its menu.
void chooseInMoreMenu(QWidget& studio, int id) {
  chooseInPopupMenu([id](QAction& item) { return item.data().toInt() == id; },
                    *buttonIn(studio, QStringLiteral("M&ore \u25BE")));
}

// Every window that can open a file or folder chooser in a Forensic Mode session asks first.
TEST_F(ForensicTraceTest, EveryFileChooserWarnsBeforeTheOpenDialog) {
  test::writeFile(folder.path("logs") + "/jobs.log", "<<alpha>> took 17 units\n<<beta>> took 42 units\n");
  // The main window's role: the AI access commands are its own.
  coordinator = test::useMainWindowRole(start, folder, u"VarnekForensicChoosers");
  frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));

  const auto fromMenu = [&](const char* road, std::uint32_t command) {
    return [this, road, command] { expectOpenDialogWarning(road, [&] { chooseMenuItem(command); }); };
  };
  // The buttons of the modal windows the menu command opens, one window inside the other; the last
  // button opens the chooser. Each window is closed after.
  const auto inWindowOf = [&](std::uint32_t command, std::vector<const char*> buttons) {
    return [this, command, buttons] {
      std::function<void(QWidget&, std::size_t)> clickThrough = [&](QWidget& window, std::size_t at) {
        QAbstractButton* clicked = buttonIn(window, QString::fromUtf8(buttons[at]));
        EXPECT_TRUE(clicked != nullptr && clicked->isEnabled())
            << buttons[at] << " in " << window.windowTitle().toStdString();
        if (clicked == nullptr) return;
        // A choice in the same window (a radio button) comes before the button that opens the chooser.
        if (clicked->isCheckable()) {
          clicked->click();
          return clickThrough(window, at + 1);
        }
        if (at + 1 == buttons.size())
          return expectOpenDialogWarning(buttons[at], [clicked] { clicked->click(); });
        test::ModalAnswers inner({[&](QWidget& dialog) {
          clickThrough(dialog, at + 1);
          if (auto* modal = qobject_cast<QDialog*>(&dialog)) modal->reject();
        }});
        clicked->click();
        EXPECT_EQ(inner.unanswered(), 0u) << buttons[at];
      };
      test::ModalAnswers window({[&](QWidget& dialog) {
        clickThrough(dialog, 0);
        if (auto* modal = qobject_cast<QDialog*>(&dialog)) modal->reject();
      }});
      chooseMenuItem(command);
      EXPECT_EQ(window.unanswered(), 0u) << buttons.front();
    };
  };
  const std::function<void()> menuRoads[] = {
      fromMenu("File > Open", 40001),
      fromMenu("File > Open Folder", 40002),
      inWindowOf(40755, {"Add &Folder..."}),  // AI Access Rules
      inWindowOf(40755, {"Add F&iles..."}),
      inWindowOf(40755, {"E&xclude..."}),
      inWindowOf(40131, {"&Add Alert..."}),  // Manage Alerts, no log open
      inWindowOf(40871,
                 {"&Add...", "A &file:", "&Browse..."}),  // Conditional Monitoring > its monitor editor
  };
  for (const auto& road : menuRoads) road();

  // View > Tool Windows > Search Results, its More actions > Open Saved Results.
  chooseMenuItem(40326);
  expectOpenDialogWarning("Search Results > Open Saved Results", [&] {
    EXPECT_TRUE(test::chooseMoreAction(*frame->components().bottomPanel_->toolPanel(),
                                       QStringLiteral("Open Saved Results...")));
  });

  // Search > Advanced Search, its builder: a folder source and an archive source are chosen.
  chooseMenuItem(cmd::kAdvancedSearch);
  CAdvancedSearchView* search = test::toolViewOf<app::CAdvancedSearchView>(*frame);
  ASSERT_NE(search, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] { return search->isVisible(); }));
  QTest::mouseClick(search->builderButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitForQtCondition([&] { return search->inBuilder(); }));
  for (const char* entry : {"A folder...", "An archive or compressed file..."}) {
    const Row* header = search->builderPane()->findRow(RowKind::SourcesHeader);
    ASSERT_NE(header, nullptr);
    auto* add = qobject_cast<QAbstractButton*>(header->slots[kFirstButtonSlot]);
    ASSERT_NE(add, nullptr);
    expectOpenDialogWarning(std::string("Advanced Search > Source > ") + entry, [&] {
      chooseInPopupMenu([&](QAction& item) { return item.text() == QString::fromUtf8(entry); }, *add);
    });
  }

  // The Custom Format Studio: its title says its changes last for this session, and its sample and
  // import choosers ask first.
  open(folder.path("logs") + "/jobs.log");
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->activeDocument() != nullptr; }));
  {
    // The question of how to start, when it comes, answered as the studio's own tests answer it.
    test::ModalAnswers templates({[](QWidget& dialog) {
      auto* question = qobject_cast<ui::CMessageDlg*>(&dialog);
      ASSERT_NE(question, nullptr);
      ASSERT_NE(question->button(1001), nullptr);
      question->button(1001)->click();
    }});
    chooseMenuItem(cmd::kCreateFormatForLog);
  }
  ASSERT_NE(test::topLevelWindowOf<CFormatStudio>(), nullptr);
  CFormatStudio& studio = *test::topLevelWindowOf<CFormatStudio>();
  ASSERT_TRUE(test::waitForQtCondition([&] { return studio.isVisible(); }));
  EXPECT_TRUE(studio.windowTitle().endsWith(QStringLiteral(" - Custom Format Studio (Session Only)")))
      << studio.windowTitle().toStdString();
  expectOpenDialogWarning("Format Studio > Load Sample",
                          [&] { buttonIn(studio, QStringLiteral("Load Sa&mple..."))->click(); });
  expectOpenDialogWarning("Format Studio > More > Import Definition", [&] { chooseInMoreMenu(studio, 200); });
  // Its export goes to the program's own save window below the root, under the studio's own title.
  test::ModalAnswers answers({[](QWidget& dialog) {
    auto* save = dynamic_cast<CForensicSaveDlg*>(&dialog);
    EXPECT_NE(save, nullptr) << dialog.windowTitle().toStdString();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Format Below the Output Root"));
    if (auto* modal = qobject_cast<QDialog*>(&dialog)) modal->reject();
  }});
  chooseInMoreMenu(studio, 201);
  EXPECT_EQ(answers.unanswered(), 0u);
}

TEST_F(ForensicTraceTest, TheSaveWindowResolvesNamesBelowTheRootOnly) {
  struct Case {
    std::u16string typed, extension, path, message;
  };
  const std::u16string root = forensicSession().outputRoot;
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
  EXPECT_TRUE(resolveForensicSaveName(u"Exports/../../x.csv", u".csv").message.starts_with(u"Not there: "));
}

// A folder output (an incident export, a shareable copy) names a folder below the root: a file of that
// name is refused in the window, a missing folder is made.
TEST_F(ForensicTraceTest, TheSaveWindowNamesAFolderForFolderOutputs) {
  test::writeFile(folder.path("case") + "/taken", "x");
  ForensicSaveRequest request;
  request.types = {{u"Folder", u""}};
  request.choosesFolder = true;
  request.fileName = u"Shareable";
  CForensicSaveDlg dialog(nullptr, request);
  EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Exports/Shareable"));
  dialog.nameEdit()->setText(QStringLiteral("taken"));
  QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(dialog.note()->text(),
            QStringLiteral("A file of this name exists below the output root - type a folder name."));
  EXPECT_EQ(dialog.note()->palette().color(QPalette::Active, QPalette::WindowText), ui::currentTheme().error);
  dialog.nameEdit()->setText(QStringLiteral("Exports/Case 7"));
  QTest::mouseClick(dialog.saveButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.choice().path, forensicSession().outputRoot + u"/Exports/Case 7");
  EXPECT_TRUE(fs::is_directory(folder.path("case/Exports/Case 7")));
}

}  // namespace
}  // namespace qv::app
