// The investigation trace as the window runs it: the AI Investigation Activity dialog from the Tools menu
// lists what a client did and ends an investigation, Export AI Investigation Report... writes the report
// of the newest one, and closing the window ends every open investigation in its journal.

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ai/access/AiAccessState.h"
#include "ai/trace/InvestigationJournal.h"
#include "ai/trace/InvestigationTraceService.h"
#include "app/aiaccess/IAiAccessPolicy.h"
#include "app/aireports/CInvestigationActivityDlg.h"
#include "app/closing/CloseChoice.h"
#include "app/commands/CommandIds.h"
#include "app/filehash/IFileHashes.h"
#include "app/forensic/IReportedEvidence.h"
#include "app/forensic/IReportedInvestigations.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/status/StatusComponent.h"
#include "app/tableexport/ExportChoice.h"
#include "app/tableexport/ExportService.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "evidence/filehash/FileHashService.h"
#include "evidence/store/EvidenceStore.h"
#include "ipc/dispatch/IToolCallRequests.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/message/IpcAnswer.h"
#include "mcp/tools/ToolSpec.h"
#include "support/base/StartedNumber.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/MainWindowRole.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "support/window/TextFit.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

// These ids find the two menu items in the menu bar and have to agree with the ids the frame gives
// them.
constexpr std::uint32_t kActivityCommand = 40874;
constexpr std::uint32_t kExportReportCommand = 40875;

// The fixture gives each test a shown main window with a running trace service. Tests record
// events straight into that service, standing in for an AI client, then run a menu command and
// check the dialog, the exported report or the journal file under `folder`.
class FrameInvestigationActivityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The AI commands are the main window's.
    coordinator = test::useMainWindowRole(start, folder, u"VarnekInvestigationActivityTest");
    frame = test::makeShownFrame(start, folder, QRect(0, 0, 900, 600));
    ASSERT_NE(frame, nullptr);
    // recordInvestigation uses the service without a null check, so a window without one is
    // stopped here, before the test body runs.
    ASSERT_NE(test::peerOf<app::IReportedInvestigations>(*frame).investigationTrace(), nullptr);
  }

  // Two calls of one stdio client, the second refused.
  std::u16string recordInvestigation() {
    // The events go into the window's own service, so the dialog and the export find them as they
    // would find those of a real client.
    InvestigationTraceService& service =
        *test::peerOf<app::IReportedInvestigations>(*frame).investigationTrace();
    TraceOrigin origin;
    // The process id comes back in the dialog's client column as "stdio (process 4242)".
    origin.relayPid = 4242;
    const std::u16string id = service.findOrStartInvestigation(origin, false, u"disk full");
    TraceEvent event;
    event.investigationId = id;
    event.started = preciseNow();
    event.finished = event.started + 1000;
    event.tool = u"varnek_status";
    event.operation = ActivityKind::status;
    event.summary = u"status read";
    // The same event object is recorded twice. This call must come before the lines below, which
    // change only what differs; the investigation id and both times are carried over to the second
    // event.
    service.record(event);
    event.tool = u"varnek_read_file";
    event.operation = ActivityKind::record;
    event.status = TraceStatus::denied;
    // The status alone says that the call was denied; the decision supplies the reason the dialog
    // shows beside it.
    event.decision = AiAccessOutcome::OutsideInvestigationAccess;
    event.summary = u"read refused";
    service.record(event);
    return id;
  }

  // The dialog or the export starts inside trigger(), so answers and askFile have to be set before
  // this is called.
  void runCommand(std::uint32_t id) {
    QAction* item = test::openedMenuItem(*frame->menuBar(), id);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
  }

  // The journal is read from disk on each call, so a test can compare it before and after a step.
  // It also works once the frame is destroyed, because `folder` outlives it.
  std::string journalOf(const std::u16string& id) const {
    return folder.read("data/AiInvestigations/" + toUtf8(investigationJournalName(id)));
  }

  // Destruction runs from the last member to the first: the frame goes before the start request
  // and the coordinator, and the folder with the journals goes last.
  test::TempFolder folder;
  std::unique_ptr<InstanceCoordinator> coordinator;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameInvestigationActivityTest, TheActivityDialogListsTheInvestigationAndEndsIt) {
  const std::u16string id = recordInvestigation();
  QString client, events, state, statusColumn, countLine, stateAfterEnd;
  int timelineRows = -1;
  // It starts as true so that the check for false also fails when the answer did not get as far as
  // reading the button.
  bool endEnabledAfter = true;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* activity = qobject_cast<CInvestigationActivityDlg*>(&dialog);
    ASSERT_NE(activity, nullptr);
    QTreeWidget* list = activity->investigationList();
    // One investigation is expected although two calls were recorded, because both events carry
    // the same id. The assertion also guards the item access below.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    client = list->topLevelItem(0)->text(1);
    events = list->topLevelItem(0)->text(2);
    state = list->topLevelItem(0)->text(3);
    timelineRows = activity->timelineList()->topLevelItemCount();
    // The second row is read only if it exists, as topLevelItem gives null beyond the end. The
    // refused call was recorded last and is expected at index 1.
    if (timelineRows == 2) statusColumn = activity->timelineList()->topLevelItem(1)->text(2);
    countLine = activity->countLine()->text();
    QTest::mouseClick(activity->endButton(), Qt::LeftButton);
    // The item is fetched from the list again after the click, since ending the investigation may
    // have filled the list anew.
    stateAfterEnd = activity->investigationList()->topLevelItem(0)->text(3);
    endEnabledAfter = activity->endButton()->isEnabled();
    // The dialog is left by reject, and the investigation is still ended: the button acts at once
    // and needs no confirmation from closing the dialog.
    activity->reject();
  }});
  runCommand(kActivityCommand);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(client, QStringLiteral("disk full - stdio (process 4242)"));
  EXPECT_EQ(events, QStringLiteral("2"));
  EXPECT_EQ(state, QStringLiteral("open"));
  EXPECT_EQ(timelineRows, 2);
  EXPECT_EQ(statusColumn, QStringLiteral("denied - denied - outside the AI access rules"));
  EXPECT_EQ(countLine, QStringLiteral("2 events."));
  EXPECT_EQ(stateAfterEnd, QStringLiteral("ended by you"));
  EXPECT_FALSE(endEnabledAfter);
  // The journal must tell why the investigation ended, which sets this case apart from the
  // "varnekClosed" of the last fixture test.
  EXPECT_NE(journalOf(id).find(R"("reason":"endedByUser")"), std::string::npos);
}

// A narrow dialog leaves the "Events" column a share too small for its header: it takes what the other
// columns do not need instead of being cut.
TEST_F(FrameInvestigationActivityTest, ANarrowListGivesTheEventsColumnTheRoomOthersDoNotNeed) {
  recordInvestigation();
  // The list starts with an entry, so the check for an empty list fails if the answer never
  // measured the columns.
  std::vector<std::string> cut{"not looked at"};
  int shareOfEvents = 0;
  int eventsNeed = 0;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* activity = qobject_cast<CInvestigationActivityDlg*>(&dialog);
    ASSERT_NE(activity, nullptr);
    activity->resize(760, activity->height());
    QTreeWidget* list = activity->investigationList();
    // The new width reaches the list through the layout, so the test waits until the list is
    // really narrow before it measures.
    ASSERT_TRUE(test::waitForQtCondition([&] { return list->viewport()->width() < 400; }));
    // Events still waiting are handled first, so that column widths are measured after the resize
    // has been dealt with.
    QCoreApplication::processEvents();
    // The share is 12 percent of the viewport in whole pixels: a width of 380 gives 380 * 12 / 100
    // = 45. If the dialog's share for this column changes, this number has to follow.
    shareOfEvents = list->viewport()->width() * 12 / 100;
    eventsNeed = list->header()->sectionSizeHint(2);
    cut = test::cutColumnsBesideSpare(*list, *list->header());
    activity->reject();
  }});
  runCommand(kActivityCommand);
  EXPECT_EQ(answers.unanswered(), 0u);
  // The Events column's share alone would cut its header.
  EXPECT_LT(shareOfEvents, eventsNeed);
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(cut.empty()) << cut.front();
}

TEST_F(FrameInvestigationActivityTest, ExportWritesTheNewestInvestigationsReport) {
  // With nothing recorded yet, the command must only explain itself in the status bar. No askFile
  // answer is set at this point.
  runCommand(kExportReportCommand);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"No AI investigation to export yet - Tools > AI Investigation Activity shows them "
            u"when an AI client has called Varnek.");

  const std::u16string id = recordInvestigation();
  const std::string target = folder.path("report.txt");
  ExportFileQuestion asked;
  // This replaces the Save As question. The question is copied into `asked` to be checked after
  // the command has returned, and the returned choice names the target file.
  frame->tableExport().askFile = [&](const ExportFileQuestion& question) -> std::optional<ExportChoice> {
    asked = question;
    return ExportChoice{utf8ToUtf16(target), 0, 0};
  };
  runCommand(kExportReportCommand);
  EXPECT_EQ(asked.defaultName, u"Varnek-AI-Investigation-" + id);
  // Text for people is proposed; JSON is the other type.
  ASSERT_EQ(asked.types.size(), 2u);
  EXPECT_EQ(asked.types[0].label, u"Text - the report for people (*.txt)");
  EXPECT_EQ(asked.types[1].label, u"JSON - for tools (*.json)");
  EXPECT_EQ(asked.typeIndex, 0u);
  // The report is written while the window goes on working, so the file may be read only after
  // running() has turned false.
  ASSERT_TRUE(test::waitForQtCondition([&] { return !frame->tableExport().running(); }));
  const std::string report = folder.read("report.txt");
  EXPECT_TRUE(report.starts_with("Varnek - AI Investigation Report\r\n")) << report;
  EXPECT_NE(report.find("Investigation:   " + toUtf8(id) + " - disk full\r\n"), std::string::npos) << report;
  // The totals follow the operation kinds that recordInvestigation gave its two events, one
  // `status` and one `record`; the refused call is counted too.
  EXPECT_NE(report.find("2 tool calls: 1 Record, 1 Status\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("read refused  [varnek_read_file]\r\n"), std::string::npos) << report;
  EXPECT_EQ(frame->components().status_->statusText(),
            u"AI Investigation Report saved: " + utf8ToUtf16(target));
}

// The report is written with what the window knows now: the access policy that holds now when it differs
// from the investigation's, and what became of each SHA-256 request the investigation made.
TEST_F(FrameInvestigationActivityTest, TheReportNamesTheAccessPolicyNowAndTheHashRequestsState) {
  FileHashService* hashes = test::peerOf<IFileHashes>(*frame).fileHashService().get();
  ASSERT_NE(hashes, nullptr);
  FileHashRequest request;
  request.paths = {utf8ToUtf16(folder.write("hashed.log", "one line\n"))};
  // The request must give a number other than 0, as this number is what the event below refers to.
  const std::uint64_t hashId = test::numberOf(hashes->request(request));
  ASSERT_NE(hashId, 0u);
  // Hashing goes on in the background. Without this wait the report could describe a request that
  // is still running, and the expected "finished" would depend on timing.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto batch = hashes->snapshot(hashId);
    return batch && batch->state == FileHashService::BatchState::finished;
  }));

  InvestigationTraceService& service =
      *test::peerOf<app::IReportedInvestigations>(*frame).investigationTrace();
  TraceOrigin origin;
  origin.relayPid = 4242;
  // Here the origin also names this window's instance, whose hash service holds the request that
  // the event refers to.
  origin.instanceId = frame->instanceId();
  TraceEvent event;
  event.investigationId = service.findOrStartInvestigation(origin, false, u"disk full");
  event.started = preciseNow();
  event.finished = event.started + 1000;
  event.tool = u"varnek_hash_files";
  event.operation = ActivityKind::status;
  event.summary = u"hashed";
  // This is the policy the investigation began with. It has to differ from the window's own
  // policy, or the report would have no change to tell.
  event.accessPolicy = u"ap-0000000000000000";
  // The first reference is the request that has just finished, the second a number the service
  // does not hold. Both say "started", so the states in the report must come from the service and
  // not from the event.
  event.refs = {{u"hash", utf8ToUtf16(std::to_string(hashId)), u"SHA-256 request", u"started"},
                {u"hash", u"999", u"Closed request", u"started"}};
  service.record(event);

  const std::string target = folder.path("report.txt");
  frame->tableExport().askFile = [&](const ExportFileQuestion&) -> std::optional<ExportChoice> {
    return ExportChoice{utf8ToUtf16(target), 0, 0};
  };
  runCommand(kExportReportCommand);
  ASSERT_TRUE(test::waitForQtCondition([&] { return !frame->tableExport().running(); }));
  const std::string report = folder.read("report.txt");
  const std::string now = toUtf8(aiAccessPolicyId(test::peerOf<IAiAccessPolicy>(*frame).aiAccessStateNow()));
  // The id is "ap-" and 16 more characters, 19 in all. Checking the length first keeps an empty id
  // from slipping into the search text below.
  ASSERT_EQ(now.size(), 19u);
  EXPECT_NE(report.find("Access policy:   ap-0000000000000000 at the start; " + now + " now (it changed)"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("SHA-256 request (finished (File SHA-256 Results))"), std::string::npos) << report;
  EXPECT_NE(report.find("Closed request (no longer available (closed))"), std::string::npos) << report;
}

// The report says of each evidence package an investigation made whether the Evidence Store still
// holds it.
TEST(FrameInvestigationEvidenceTest, TheReportSaysWhichEvidencePackagesTheStoreStillHolds) {
  // This test does without the fixture because the evidence catalogue has to be on disk before the
  // window is made, and the fixture makes the window in SetUp. The local variables keep the same
  // order, so the frame is destroyed first and the folder last.
  test::TempFolder folder;
  WindowStartRequest start;
  const std::string kept = "ev-0000000000000001";
  std::filesystem::create_directories(folder.path("data/Evidence"));
  // The catalogue gets one package as a single line of JSON. The 64 letters stand where a SHA-256
  // in hex goes, which is 64 characters long.
  folder.write("data/Evidence/catalog.jsonl",
               R"({"t":"pkg","id":")" + kept + R"(","created":5,"note":"","sources":"a.log","bytes":100,)" +
                   R"("sha256":")" + std::string(64, 'a') + "\"}\n");
  // The AI commands are the main window's.
  const auto coordinator = test::useMainWindowRole(start, folder, u"VarnekInvestigationEvidenceTest");
  std::unique_ptr<CMainFrame> frame = test::makeShownFrame(start, folder, QRect(0, 0, 900, 600));
  ASSERT_NE(frame, nullptr);
  // The store may not be there yet when the window is shown, so the pointer is tested before
  // isOpen(). An export before this point could not tell which packages are held.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return test::peerOf<IReportedEvidence>(*frame).evidenceStore() &&
           test::peerOf<IReportedEvidence>(*frame).evidenceStore()->isOpen();
  }));
  InvestigationTraceService& service =
      *test::peerOf<app::IReportedInvestigations>(*frame).investigationTrace();
  TraceOrigin origin;
  origin.relayPid = 4242;
  TraceEvent event;
  event.investigationId = service.findOrStartInvestigation(origin, false, u"disk full");
  event.started = preciseNow();
  event.finished = event.started + 1000;
  event.tool = u"varnek_save_evidence";
  event.operation = ActivityKind::status;
  event.summary = u"evidence saved";
  // Only the first id is in the catalogue written above. Both references say "started", so the
  // difference in the report can come only from asking the store.
  event.refs = {{u"evidence", utf8ToUtf16(kept), u"Evidence kept", u"started"},
                {u"evidence", u"ev-0000000000000009", u"Evidence deleted", u"started"}};
  service.record(event);

  const std::string target = folder.path("report.txt");
  frame->tableExport().askFile = [&](const ExportFileQuestion&) -> std::optional<ExportChoice> {
    return ExportChoice{utf8ToUtf16(target), 0, 0};
  };
  QAction* item = test::openedMenuItem(*frame->menuBar(), kExportReportCommand);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  ASSERT_TRUE(test::waitForQtCondition([&] { return !frame->tableExport().running(); }));
  const std::string report = folder.read("report.txt");
  EXPECT_NE(report.find("Evidence kept (in the Evidence Store)"), std::string::npos) << report;
  EXPECT_NE(report.find("Evidence deleted (no longer in the Evidence Store)"), std::string::npos) << report;
}

TEST_F(FrameInvestigationActivityTest, ClosingTheWindowEndsOpenInvestigations) {
  const std::u16string id = recordInvestigation();
  // The investigation must still be open here; otherwise the end found after closing would prove
  // nothing.
  EXPECT_EQ(journalOf(id).find(R"("type":"end")"), std::string::npos);
  // The close question is answered by this function, so no dialog appears and the exit goes
  // through.
  frame->setCloseQuestion([](const CloseDecision&, bool&) { return kCloseExitButton; });
  frame->dispatchCommand(cmd::kExit);
  EXPECT_TRUE(frame->exiting());
  // The frame is destroyed before the journal is read again, so whatever it writes while closing
  // is already in the file.
  frame.reset();
  const std::string journal = journalOf(id);
  EXPECT_NE(journal.find(R"("type":"end")"), std::string::npos) << journal;
  // The counts match what recordInvestigation recorded: two events, one of them denied, and none
  // dropped.
  EXPECT_NE(journal.find(R"("reason":"varnekClosed","events":2,"dropped":0,"denied":1)"), std::string::npos)
      << journal;
}

// The main window (the one that won the instance election) answers AI clients: each answered call lands
// in its client's investigation.
TEST(FrameInvestigationCallsTest, AnAnsweredToolCallIsRecordedInItsClientsInvestigation) {
  // This test builds the window by hand because it needs a coordinator that has really won the
  // election. The coordinator is declared before the frame and so outlives it, as the start
  // request holds a pointer to it.
  test::TempFolder folder;
  std::filesystem::create_directories(folder.path("data"));
  std::filesystem::create_directories(folder.path("run"));
  ::chmod(folder.path("run").c_str(), 0700);
  InstanceCoordinator coordinator(u"VarnekInvestigationCallsTest",
                                  Result<std::u16string>(folder.wide("run")));
  // The test goes on only as the primary instance, the one that answers AI clients.
  ASSERT_EQ(coordinator.elect({}, 1000), ElectionResult::Primary);
  WindowStartRequest start;
  start.coordinator = &coordinator;
  start.restoreSession = false;
  // AI access is switched on in the start settings, so it already holds when the window is created
  // and the call below can be answered.
  start.settings.mcp.allowWindow = true;
  test::useTestDataFolder(start, folder);
  CMainFrame frame(start);
  ASSERT_TRUE(frame.createWindow(QRect(0, 0, 800, 500)));
  ASSERT_NE(test::peerOf<app::IReportedInvestigations>(frame).investigationTrace(), nullptr);

  const mcp::ToolSpec* status = mcp::findTool("varnek_status");
  ASSERT_NE(status, nullptr);
  IpcCommand call;
  call.kind = IpcKind::ToolCall;
  // The call names the tool by its short id, while the recorded event is expected to carry the
  // full name "varnek_status".
  call.queryName = utf8ToUtf16(status->shortId);
  call.queryArguments = "{}";
  call.clientProcessId = 77;
  // The answer object is shared with the window, which may fill it in later. The test waits for it
  // at most five seconds.
  call.answer = std::make_shared<IpcAnswer>();
  test::peerOf<IToolCallRequests>(frame).answerIpcQuery(call);
  std::string answer;
  ASSERT_TRUE(call.answer->waitFor(std::chrono::milliseconds(5000), answer));

  const auto investigations =
      test::peerOf<app::IReportedInvestigations>(frame).investigationTrace()->investigations();
  ASSERT_EQ(investigations.size(), 1u);
  // The process id given in the call, 77, is what identifies the client in the trace.
  EXPECT_EQ(investigations[0].origin.relayPid, 77u);
  EXPECT_EQ(investigations[0].events, 1u);
  const auto events = test::peerOf<app::IReportedInvestigations>(frame).investigationTrace()->recentEvents(
      investigations[0].id, 10);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].tool, u"varnek_status");
  EXPECT_EQ(events[0].operation, ActivityKind::status);
  EXPECT_TRUE(answer.starts_with("ok\n")) << answer;
  EXPECT_EQ(events[0].status, TraceStatus::completed);

  // A search's event tells what it was to search, and the folders it named join the event's paths,
  // also when the search is refused.
  call.queryName = utf8ToUtf16(mcp::findTool("varnek_search")->shortId);
  // The search names two sources, the open files and one folder. No access rule for that folder
  // was added to the start settings.
  call.queryArguments = R"({"definition":{"sources":[{"kind":"open"},{"kind":"folder","path":"/srv/logs",)"
                        R"("recursive":true}],"predicate":{"text":"x"}},"waitMs":0})";
  // The second call gets an answer object of its own, since the first has already been answered.
  // The rest of `call` is kept, above all the process id, so the search joins the same
  // investigation.
  call.answer = std::make_shared<IpcAnswer>();
  test::peerOf<IToolCallRequests>(frame).answerIpcQuery(call);
  ASSERT_TRUE(call.answer->waitFor(std::chrono::milliseconds(5000), answer));
  const auto searched = test::peerOf<app::IReportedInvestigations>(frame).investigationTrace()->recentEvents(
      investigations[0].id, 10);
  ASSERT_EQ(searched.size(), 2u);
  // The event is picked by its tool name, so the test does not depend on the order in which
  // recentEvents returns the two.
  const TraceEvent& search = searched[0].tool == u"varnek_search" ? searched[0] : searched[1];
  // The scope lists the sources in the order of the request, separated by "; ", with "(recursive)"
  // taken from the folder's flag. Only the folder has a path, so the path list below holds one
  // entry.
  EXPECT_EQ(search.scope, u"open sources; folder /srv/logs (recursive)");
  EXPECT_EQ(search.paths, std::vector<std::u16string>{u"/srv/logs"});
}

}  // namespace
}  // namespace qv::app
