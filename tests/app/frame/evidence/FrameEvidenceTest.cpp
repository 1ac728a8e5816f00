// Evidence and fingerprints in the real main window: Save as Evidence from Search Results writes a
// redacted package that verifies and that the Evidence view opens again as tabs; a tab's menu saves a
// whole file; the File menu's Calculate SHA-256 shows the file's fingerprint as sha256sum gives it.

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "app/evidence/CEvidenceView.h"
#include "app/evidence/IAiEvidence.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/forensic/IReportedEvidence.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/SaveAsEvidenceClick.h"
#include "app/frame/support/ShownFrame.h"
#include "app/frame/support/TabMenuChoice.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IIncidentStores.h"
#include "app/jobsview/CJobsView.h"
#include "app/jobsview/JobsComponent.h"
#include "app/jobsview/JobsModel.h"
#include "app/metrics/IMetricSets.h"
#include "app/problems/ProblemsComponent.h"
#include "app/searches/ISearchEvidence.h"
#include "app/searches/ISearchSessions.h"
#include "app/searches/SearchesComponent.h"
#include "app/searchresults/CSearchResultsView.h"
#include "app/searchresults/ResultsTable.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/session/EventLogSession.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/filehash/FileHashService.h"
#include "evidence/package/EvidenceManifestText.h"
#include "evidence/redactionrules/RedactionRulesFile.h"
#include "evidence/store/EvidenceStore.h"
#include "incidents/store/IncidentStore.h"
#include "ipc/message/IpcCommand.h"
#include "jobs/joblist/JobList.h"
#include "metrics/sets/MetricSetStore.h"
#include "search/service/SearchService.h"
#include "support/files/CommandOutput.h"
#include "support/files/SharedFixtures.h"
#include "support/files/TempFolder.h"
#include "support/metrics/FakeMetricProvider.h"
#include "support/window/HeaderButton.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "support/window/TextFit.h"
#include "ui/MenuDriver.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint32_t kShowEvidence = 40831;
constexpr std::uint32_t kHashThisFile = 40872;
constexpr std::uint32_t kFileHashResults = 40873;

// The hit on line 6; a password, a token and a private key block among the records around it.
constexpr char kPlantedLog[] =
    "boot ok\n"
    "-----BEGIN OPENSSH PRIVATE KEY-----\n"
    "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQ\n"
    "-----END OPENSSH PRIVATE KEY-----\n"
    "db password=Tr0ub4dor3 connected\n"
    "request failed NEEDLE here\n"
    "Authorization: Bearer abcdefghijklmnopqrstuvwxyz012345\n"
    "after one\n";

class FrameEvidenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
    log = folder.write("app.log", kPlantedLog);
    test::openFileInFrame(*frame, log);
    ASSERT_NE(frame->activeDocument(), nullptr);
    ASSERT_TRUE(test::waitForQtCondition([&] {
      return test::peerOf<IAiEvidence>(*frame).evidenceService() != nullptr;
    })) << toUtf8(frame->components().status_->statusText());
  }

  EvidenceStore& store() { return *test::peerOf<IReportedEvidence>(*frame).evidenceStore(); }

  // The one package the store lists once its capture has ended.
  EvidenceEntry savedPackage() {
    // A capture of a saved log's hundreds of events takes a while in a sanitizer build on a busy machine.
    EXPECT_TRUE(
        test::waitForQtCondition([&] { return store().list(0, 10).total == 1; }, std::chrono::seconds(120)))
        << toUtf8(frame->components().status_->statusText());
    const auto listing = store().list(0, 10);
    return listing.entries.empty() ? EvidenceEntry{} : listing.entries.front();
  }

  const Job* evidenceJob() {
    for (const Job& job : frame->jobList().jobs())
      if (job.type == JobType::Evidence) return &job;
    return nullptr;
  }

  std::string unzipped(const EvidenceEntry& entry) {
    return test::commandOutput("unzip -p '" + toUtf8(store().packagePath(entry.id)) + "'");
  }

  // A finished search of the open logs.
  std::uint64_t searchOpenLogs(std::u16string text) {
    SearchService& searches = frame->workspace()->searchService();
    SearchRequest request;
    request.query.text = std::move(text);
    const SearchService::Started started = searches.startRequest(request);
    EXPECT_NE(started.session, 0u);
    EXPECT_TRUE(test::waitForQtCondition([&] {
      const auto summary = searches.summaryText(started.session);
      return summary && summary->state != SessionState::running;
    }));
    return started.session;
  }

  // The Save as Evidence dialog's answer: save the whole file.
  static test::ModalAnswers::Step saveWholeFile() {
    return [](QWidget& dialog) {
      for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Save Evidence")) QTest::mouseClick(button, Qt::LeftButton);
    };
  }

  // Right-clicks the first tab and chooses Save Whole File as Evidence.
  void chooseSaveWholeFileInTheTabMenu() {
    test::chooseInTabMenu(*frame, 0, QStringLiteral("Save Whole File as E&vidence..."));
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  std::string log;
};

TEST_F(FrameEvidenceTest, SaveAsEvidenceWritesAVerifiedRedactedPackageThatTheEvidenceViewOpens) {
  // The manifest numbers a hit's line only once the open log's line index reaches it, which a loaded
  // machine may not have done by the time the search ends.
  const std::uint64_t needleAt = std::string_view(kPlantedLog).find("request failed");
  ASSERT_TRUE(
      test::waitForQtCondition([&] { return frame->activeDocument()->lineNumberAt(needleAt).has_value(); }));
  SearchService& searches = frame->workspace()->searchService();
  SearchRequest request;
  request.scope = SearchRequest::Scope::openSources;
  request.query.text = u"NEEDLE";
  const SearchService::Started started = searches.startRequest(request);
  ASSERT_NE(started.session, 0u);
  test::peerOf<app::ISearchSessions>(*frame).showSearchSession(started.session);
  CSearchResultsView* results = test::toolViewOf<app::CSearchResultsView>(*frame);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto summary = searches.summaryText(started.session);
    return summary && summary->state != SessionState::running && results->loadedCount() == 1 &&
           !results->loading();
  }));

  // Right click on the hit, Save All as Evidence, a note and five records on each side.
  test::ModalAnswers answers({[](QWidget& dialog) {
    auto* note = dialog.findChild<QLineEdit*>(QStringLiteral("note"));
    ASSERT_NE(note, nullptr);
    QTest::keyClicks(note, QStringLiteral("ticket 4711"));
    // A number beyond its limit keeps the dialog open and names the limits.
    auto* first = dialog.findChild<QLineEdit*>(QStringLiteral("recordsBefore"));
    ASSERT_NE(first, nullptr);
    first->setText(QStringLiteral("1001"));
    QTest::keyClick(note, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    auto* store = dialog.findChild<QLabel*>(QStringLiteral("storeText"));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->text(),
              QStringLiteral("Records: 0 to 1,000 on each side; seconds: 0 to 21,600 (6 hours)."));
    for (const char* name : {"recordsBefore", "recordsAfter"}) {
      auto* box = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
      ASSERT_NE(box, nullptr);
      box->setFocus();
      QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(box, QStringLiteral("5"));
    }
    QTest::keyClick(note, Qt::Key_Return);
  }});
  ResultsTable* table = results->table();
  const QPoint at = table->visualRect(results->model().index(0, 0)).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
  results->menuRunner = [](QMenu& menu, QPoint) {
    for (const QAction* item : menu.actions())
      if (ui::menuCommandOf(item) == CSearchResultsView::kMenuSaveAllAsEvidence)
        return item->isEnabled() ? CSearchResultsView::kMenuSaveAllAsEvidence : 0;
    return 0;
  };
  QContextMenuEvent request2(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
  QApplication::sendEvent(table->viewport(), &request2);
  EXPECT_EQ(answers.unanswered(), 0u);

  const EvidenceEntry entry = savedPackage();
  EXPECT_EQ(entry.note, u"ticket 4711");
  EXPECT_EQ(entry.hits, 1u);
  const auto verification = store().verify(entry.id);
  ASSERT_TRUE(verification);
  EXPECT_EQ(verification->verdict, EvidenceVerdict::valid);
  const std::string zip = toUtf8(store().packagePath(entry.id));
  EXPECT_EQ(std::system(("unzip -tqq '" + zip + "' >/dev/null").c_str()), 0);
  const std::string members = unzipped(entry);
  EXPECT_NE(members.find("request failed NEEDLE here"), std::string::npos);
  // The hit's line as the open log numbers it, and the file the search read.
  const std::string manifest = test::commandOutput("unzip -p '" + zip + "' manifest.json");
  EXPECT_NE(manifest.find("\"line\": 6\n"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("\"fileId\": \""), std::string::npos);
  EXPECT_NE(members.find("after one"), std::string::npos);
  for (const char* secret :
       {"Tr0ub4dor3", "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQ", "abcdefghijklmnopqrstuvwxyz012345"})
    EXPECT_EQ(members.find(secret), std::string::npos) << secret;

  // The job list followed the capture to its end.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const Job* job = evidenceJob();
    return job != nullptr && job->status == JobStatus::Completed;
  }));
  // Its outcome says the package was verified and how much it holds; its scope names the search's sources.
  const Job* job = evidenceJob();
  EXPECT_EQ(job->outcome.rfind(u"saved, verified VALID - 1 hit, ", 0), 0u) << toUtf8(job->outcome);
  EXPECT_EQ(job->scope.kind, JobScopeKind::SearchScope);
  EXPECT_NE(job->scope.summary.find(u" in scope, 1 with matches"), std::u16string::npos)
      << toUtf8(job->scope.summary);

  // Tools > Evidence Library lists the package; Enter on its row opens its text as a tab.
  QAction* item = test::openedMenuItem(*frame->menuBar(), kShowEvidence);
  ASSERT_NE(item, nullptr);
  item->trigger();
  CEvidenceView* view = test::toolViewOf<CEvidenceView>(*frame);
  ASSERT_TRUE(view->active());
  ASSERT_TRUE(test::waitForQtCondition([&] {
    view->refresh();
    return view->list()->topLevelItemCount() == 1;
  }));
  QTreeWidget* list = view->list();
  const QRect row = list->visualItemRect(list->topLevelItem(0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(view->selectedRow()->key(), entry.id);
  const std::size_t before = frame->workspace()->fileDocumentIds().size();
  QTest::keyClick(list, Qt::Key_Return);
  // The log's kept text, and the search's scope inventory beside it.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->workspace()->fileDocumentIds().size() == before + 2;
  })) << toUtf8(frame->components().status_->statusText());
  std::vector<std::string> names;
  for (const std::uint32_t id : frame->workspace()->fileDocumentIds())
    names.push_back(toUtf8(frame->workspace()->findEntryById(id)->fileName()));
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& name) { return name.find("app.log") != std::string::npos; }),
            2);  // the log itself and its kept text
  EXPECT_EQ(std::count(names.begin(), names.end(), "scope-inventory.jsonl"), 1);
  // Extracted apart from the incident bundles' folder, one folder per package.
  const std::u16string extracted = u"/Evidence Packages/" + entry.id + u"/";
  std::size_t below = 0;
  for (const std::uint32_t id : frame->workspace()->fileDocumentIds())
    if (frame->workspace()->findEntryById(id)->path().find(extracted) != std::u16string::npos) ++below;
  EXPECT_EQ(below, 2u) << toUtf8(extracted);

  view->runHeaderAction(kEvidenceVerify);
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return frame->components().status_->statusText().find(u"VALID") != std::u16string::npos; }));
  EXPECT_EQ(frame->components().status_->statusText(), u"Evidence " + entry.id + u": VALID");
}

// A search that found nothing is saved from Search Results' header: its job entry says so, counts the
// sources it searched and names the search it came from.
TEST_F(FrameEvidenceTest, AnEmptySearchsCaptureJobSaysNothingWasFoundAndCountsItsScope) {
  test::openFileInFrame(*frame, folder.write("other.log", "nothing to see\n"));
  const std::uint64_t session = searchOpenLogs(u"NOT-IN-ANY-LOG");
  test::peerOf<app::ISearchSessions>(*frame).showSearchSession(session);
  CSearchResultsView* results = test::toolViewOf<app::CSearchResultsView>(*frame);
  ASSERT_TRUE(test::waitForQtCondition([&] { return !results->loading(); }));
  test::saveShownSearchAsEvidence(*frame);
  (void)savedPackage();
  ASSERT_TRUE(test::waitForQtCondition([&] { return evidenceJob() != nullptr; }));
  const Job& job = *evidenceJob();
  const std::u16string search = format(u"Search #{}", session);
  EXPECT_EQ(job.description, u"Evidence from " + search +
                                 u" - nothing found (what was searched is the evidence), 2 sources in scope");
  EXPECT_EQ(job.scope.kind, JobScopeKind::SearchScope);
  EXPECT_EQ(job.scope.summary, search + u" - 2 sources in scope");
  EXPECT_EQ(job.scope.sources, 2u);
  EXPECT_EQ(job.origin.kind, JobRequester::User);
  EXPECT_EQ(job.origin.object.kind, JobRefKind::Search);
  EXPECT_EQ(job.origin.object.id, format(u"{}", session));
}

// A file a folder search read from disk is kept as a tab would read it: with the encoding the settings
// give new files (Windows-1250, where byte 0xE8 is "č"; Windows-1252 would keep "è").
TEST_F(FrameEvidenceTest, AFolderSearchsFileIsKeptWithTheEncodingOfNewFiles) {
  std::filesystem::create_directories(folder.path("cz"));
  folder.write("cz/cz.log", "2024-03-01 09:00:00 ERROR ra\xE8un not sent\n");
  Settings settings = frame->workspace()->settings();
  settings.viewer.encoding = static_cast<std::uint8_t>(EncodingChoice::Windows1250);
  frame->workspace()->setSettings(settings);
  SearchService& searches = frame->workspace()->searchService();
  SearchRequest request;
  request.scope = SearchRequest::Scope::folderFiles;
  request.folder = folder.wide("cz");
  request.query.text = u"not sent";
  const SearchService::Started started = searches.startRequest(request);
  ASSERT_NE(started.session, 0u) << toUtf8(started.message);
  test::peerOf<app::ISearchSessions>(*frame).showSearchSession(started.session);
  CSearchResultsView* results = test::toolViewOf<app::CSearchResultsView>(*frame);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto summary = searches.summaryText(started.session);
    return summary && summary->state != SessionState::running && results->loadedCount() == 1 &&
           !results->loading();
  }));
  test::saveShownSearchAsEvidence(*frame);
  const std::string members = unzipped(savedPackage());
  EXPECT_NE(members.find("ra\xC4\x8Dun not sent"), std::string::npos) << members;
}

// Search Results' Save All as Evidence goes through the evidence service's checks: with a redaction rules
// file that cannot be read, the dialog says so and the confirmed request is refused with its sentence.
TEST_F(FrameEvidenceTest, SaveAllAsEvidenceIsRefusedWithTheRequestsSentence) {
  const std::string rules = toUtf8(redactionRulesFilePath(frame->startRequest().paths.dataFolder));
  std::filesystem::create_directories(std::filesystem::path(rules).parent_path());
  std::ofstream(rules) << "{ not json";
  const std::uint64_t session = searchOpenLogs(u"NEEDLE");
  test::peerOf<app::ISearchSessions>(*frame).showSearchSession(session);
  CSearchResultsView* results = test::toolViewOf<app::CSearchResultsView>(*frame);
  ASSERT_NE(results, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] { return results->loadedCount() == 1 && !results->loading(); }));

  QString redaction;
  test::ModalAnswers answers({[&redaction](QWidget& dialog) {
    for (const QLabel* label : dialog.findChildren<QLabel*>())
      if (label->text().startsWith(QStringLiteral("Redaction"))) redaction = label->text();
    QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("note")), Qt::Key_Return);
  }});
  ResultsTable* table = results->table();
  const QPoint at = table->visualRect(results->model().index(0, 0)).center();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
  results->menuRunner = [](QMenu&, QPoint) { return CSearchResultsView::kMenuSaveAllAsEvidence; };
  QContextMenuEvent menu(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
  QApplication::sendEvent(table->viewport(), &menu);
  EXPECT_EQ(answers.unanswered(), 0u);

  EXPECT_TRUE(
      redaction.startsWith(QStringLiteral("Redaction rules cannot be read - nothing will be saved: ")))
      << redaction.toStdString();
  const std::u16string status = frame->components().status_->statusText();
  EXPECT_EQ(status.rfind(u"Evidence not saved: Capture failed due to a redaction error: ", 0), 0u)
      << toUtf8(status);
  EXPECT_TRUE(
      status.ends_with(u" - fix or remove the redaction rules file; no package is saved without its rules."))
      << toUtf8(status);
  EXPECT_TRUE(test::peerOf<IAiEvidence>(*frame).evidenceService()->statuses().empty());
}

// The dialog lists the stored Metric Sets; the checked one is kept for the hits' time.
TEST_F(FrameEvidenceTest, ACheckedMetricSetOfTheDialogGoesIntoThePackage) {
  const auto added = test::peerOf<IMetricSets>(*frame).metricSets().add(u"Evidence load", u"",
                                                                        {test::fakeMetric(u"Load")}, {});
  ASSERT_TRUE(added.hasValue()) << toUtf8(added.problem());
  const std::uint64_t session = searchOpenLogs(u"NEEDLE");

  QStringList listed;
  test::ModalAnswers answers({[&listed](QWidget& dialog) {
    auto* sets = dialog.findChild<QListWidget*>(QStringLiteral("metricSets"));
    ASSERT_NE(sets, nullptr);
    QListWidgetItem* chosen = nullptr;
    for (int row = 0; row < sets->count(); ++row) {
      listed.push_back(sets->item(row)->text());
      if (sets->item(row)->text() == QStringLiteral("Evidence load")) chosen = sets->item(row);
    }
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->checkState(), Qt::Unchecked);
    QTest::mouseClick(sets->viewport(), Qt::LeftButton, {}, sets->visualItemRect(chosen).center());
    QTest::keyClick(sets, Qt::Key_Space);
    EXPECT_EQ(chosen->checkState(), Qt::Checked);
    QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("note")), Qt::Key_Return);
  }});
  test::peerOf<ISearchEvidence>(*frame).saveSearchResultsAsEvidence(session, {});
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_TRUE(listed.contains(QStringLiteral("Evidence load")));

  const EvidenceEntry entry = savedPackage();
  const std::string manifest =
      test::commandOutput("unzip -p '" + toUtf8(store().packagePath(entry.id)) + "' manifest.json");
  EXPECT_NE(manifest.find("\"metricSet\": \"" + toUtf8(added->id) + "\""), std::string::npos) << manifest;
  EXPECT_NE(manifest.find("\"name\": \"Evidence load\""), std::string::npos);
  // The made-up counter has no samples: the package is partial, and the status line says so.
  EXPECT_EQ(entry.complete, u"partial");
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return frame->components().status_->statusText().starts_with(u"Evidence saved"); }));
  EXPECT_TRUE(frame->components().status_->statusText().starts_with(u"Evidence saved: " + entry.id + u" - "))
      << toUtf8(frame->components().status_->statusText());
  EXPECT_TRUE(frame->components().status_->statusText().ends_with(u" (with limitations - see Output)"))
      << toUtf8(frame->components().status_->statusText());
  EXPECT_TRUE(frame->components().status_->statusIsProblem());
}

TEST_F(FrameEvidenceTest, TheTabMenuSavesTheWholeFileAsEvidence) {
  QStringList asked;
  test::ModalAnswers answers({[&asked](QWidget& dialog) {
    for (const QLabel* label : dialog.findChildren<QLabel*>())
      if (!label->text().isEmpty()) asked.push_back(label->text());
    saveWholeFile()(dialog);
  }});
  chooseSaveWholeFileInTheTabMenu();
  const QString body = QStringLiteral(
      "Only when the whole log is really needed (a vendor asks for it): Save as Evidence in Search Results "
      "keeps "
      "just the records that matter. The file is read from the file object Varnek has open - up to its "
      "current "
      "end - at most 64.0 MB per second in the background, redacted line by line (secrets never stored) and "
      "compressed as it is written. The package is kept until you delete it; the limit for one full-file "
      "package is ");
  EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [&](const QString& text) {
    return text.startsWith(body);
  })) << asked.join(QStringLiteral(" | ")).toStdString();
  const EvidenceEntry entry = savedPackage();
  EXPECT_EQ(store().verify(entry.id)->verdict, EvidenceVerdict::valid);
  const std::string members = unzipped(entry);
  EXPECT_NE(members.find("boot ok\n"), std::string::npos);
  EXPECT_NE(members.find("after one\n"), std::string::npos);
  EXPECT_EQ(members.find("Tr0ub4dor3"), std::string::npos);
  EXPECT_EQ(answers.unanswered(), 0u);

  // The capture's job leads to the package: Go to Result selects it in the Evidence view, past a filter
  // that hid it.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const Job* job = evidenceJob();
    return job != nullptr && job->status == JobStatus::Completed;
  }));
  CEvidenceView* view = test::toolViewOf<CEvidenceView>(*frame);
  frame->components().bottomPanel_->showToolView(u"evidence", true);
  view->filterBox()->setText(QStringLiteral("no such note"));
  frame->components().bottomPanel_->showToolView(u"jobs", true);
  CJobsView* jobs = frame->components().jobs_->jobsView();
  ASSERT_EQ(jobs->model()->rowCount(), 1);
  jobs->selectRow(0);
  jobs->menuRunner = [](QMenu& menu, QPoint) {
    for (const QAction* item : menu.actions())
      if (ui::menuCommandOf(item) == CJobsView::kMenuGoToResult)
        return item->isEnabled() ? CJobsView::kMenuGoToResult : 0;
    return 0;
  };
  jobs->showContextMenu(QPoint(0, 0));
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentKey(), u"evidence");
  EXPECT_TRUE(view->filterBox()->text().isEmpty());
  ASSERT_NE(view->selectedRow(), nullptr);
  EXPECT_EQ(view->selectedRow()->key(), entry.id);

  // Deleting it from the Evidence view asks first and removes the archive.
  // Until the window has collected the ended capture, its row has the package's id too.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    view->refresh();
    return view->selectRow(entry.id) && view->selectedRow()->isPackage();
  }));
  test::ModalAnswers confirm({[](QWidget& dialog) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("&Delete")) QTest::mouseClick(button, Qt::LeftButton);
  }});
  view->runHeaderAction(kEvidenceDelete);
  EXPECT_EQ(confirm.unanswered(), 0u);
  EXPECT_EQ(store().list(0, 10).total, 0u);
  EXPECT_FALSE(std::filesystem::exists(toUtf8(store().packagePath(entry.id))));
}

// The Evidence view as the user meets it: the header's buttons follow the selected row, and the list's
// context menu reveals, copies and opens the original file; Verify's result line stands at the top of
// the package's details.
// The source log of a package of a rotated generation opens pinned to that file: at the next rotation the
// tab keeps it, not the file that then takes its name.
TEST_F(FrameEvidenceTest, TheSourceLogOfARotatedGenerationKeepsItsFileAtTheNextRotation) {
  const std::string rotated = folder.write("app.log.1", kPlantedLog);
  test::openFileInFrame(*frame, rotated);
  const std::uint32_t rotatedView = frame->workspace()->activeView()->viewId;
  const FileIdentity original = frame->activeDocument()->identity();
  test::ModalAnswers answers({saveWholeFile()});
  test::chooseInTabMenu(*frame, 1, QStringLiteral("Save Whole File as E&vidence..."));
  (void)savedPackage();
  frame->closeTab(rotatedView);
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return frame->workspace()->findDocumentByIdentity(original) == std::nullopt; }));

  frame->components().bottomPanel_->showToolView(u"evidence", true);
  CEvidenceView* view = test::toolViewOf<CEvidenceView>(*frame);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    view->reload();
    return view->list()->topLevelItemCount() == 1;
  }));
  QTreeWidget* list = view->list();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->topLevelItem(0)).center());
  view->runHeaderAction(kEvidenceSourceLog);
  DocumentSession* opened = frame->activeDocument();
  ASSERT_NE(opened, nullptr);
  ASSERT_EQ(utf16ToUtf8(opened->path()), rotated) << toUtf8(frame->components().status_->statusText());

  ASSERT_EQ(std::rename(rotated.c_str(), folder.path("app.log.2").c_str()), 0);
  ASSERT_EQ(std::rename(log.c_str(), rotated.c_str()), 0);
  folder.write("app.log", "the newest file\n");
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return utf16ToUtf8(opened->follow().watchPath()) == folder.path("app.log.2"); }));
  EXPECT_EQ(opened->identity(), original) << "the tab took the file that got its name";
}

TEST_F(FrameEvidenceTest, TheEvidenceViewActsOnTheSelectedPackageFromItsHeaderAndMenu) {
  test::ModalAnswers answers({saveWholeFile()});
  chooseSaveWholeFileInTheTabMenu();
  const EvidenceEntry entry = savedPackage();
  std::u16string revealed;
  frame->components().problems_->setRevealRunner([&](const std::u16string& path) {
    revealed = path;
    return true;
  });
  frame->components().bottomPanel_->showToolView(u"evidence", true);
  CEvidenceView* view = test::toolViewOf<CEvidenceView>(*frame);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    view->reload();
    return view->list()->topLevelItemCount() == 1;
  }));
  // The Created cell and the Redacted header are whole while other columns have room to spare.
  EXPECT_EQ(test::cutColumnsBesideSpare(*view->list(), *view->list()->header()), std::vector<std::string>{});
  view->list()->clearSelection();
  CToolPanel& panel = *frame->components().bottomPanel_->toolPanel();
  const auto enabled = [&](std::int32_t id) {
    QWidget* button = test::headerButtonOf(panel, id);
    return button != nullptr && button->isEnabled();
  };
  const std::int32_t packageActions[] = {kEvidenceOpen, kEvidenceVerify, kEvidenceReveal, kEvidenceShareable};
  for (const std::int32_t id : packageActions) EXPECT_FALSE(enabled(id)) << id;
  QTreeWidget* list = view->list();
  EXPECT_EQ(list->topLevelItem(0)->text(9), QStringLiteral("Saved"));
  const QPoint row = list->visualItemRect(list->topLevelItem(0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
  for (const std::int32_t id : packageActions) EXPECT_TRUE(enabled(id)) << id;

  // Right-click on the row offers the package's commands; the chosen one runs.
  const auto choose = [&](int command) {
    std::vector<QString> offered;
    ui::test::whenMenuOpens([&offered, command](QMenu& menu) {
      QAction* chosen = nullptr;
      for (QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        offered.push_back(action->text());
        if (ui::menuCommandOf(action) == command && action->isEnabled()) chosen = action;
      }
      if (chosen == nullptr) {
        menu.close();
        return;
      }
      menu.setActiveAction(chosen);
      QTest::keyClick(&menu, Qt::Key_Return);
    });
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, row);
    QContextMenuEvent request(QContextMenuEvent::Mouse, row, list->viewport()->mapToGlobal(row));
    QApplication::sendEvent(list->viewport(), &request);
    return offered;
  };
  const std::vector<QString> offered = choose(kEvidenceReveal);
  EXPECT_EQ(offered, (std::vector<QString>{"&Open Evidence\tEnter", "Reveal in &File Manager",
                                           "&Copy\tCtrl+C", "&Verify", "Create &Shareable Copy...",
                                           "&Link to Incident...", "Open the Original &File", "&Delete..."}));
  EXPECT_EQ(revealed, store().packagePath(entry.id));
  choose(CEvidenceView::kMenuCopy);
  const QStringList cells = QApplication::clipboard()->text().split(QLatin1Char('\t'));
  ASSERT_EQ(cells.size(), 8) << QApplication::clipboard()->text().toStdString();
  EXPECT_EQ(cells[0], ui::toQString(entry.id));
  EXPECT_EQ(cells[7], ui::toQString(entry.sha256));

  // Verify from the header: its result line leads the details.
  QTest::mouseClick(test::headerButtonOf(panel, kEvidenceVerify), Qt::LeftButton);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return frame->components().status_->statusText() == u"Evidence " + entry.id + u": VALID";
  })) << toUtf8(frame->components().status_->statusText());
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return view->detailsBox()->toPlainText().startsWith(QStringLiteral("Verified "));
  })) << view->detailsBox()->toPlainText().toStdString();
  const QString details = view->detailsBox()->toPlainText();
  EXPECT_TRUE(details.contains(QStringLiteral(": VALID - "))) << details.toStdString();
  EXPECT_TRUE(
      details.contains(QStringLiteral("the archive's SHA-256 is the one recorded when it was saved")));
  EXPECT_TRUE(details.contains(ui::toQString(u"Archive SHA-256: " + entry.sha256)));

  // Open the Original File brings the log the package was taken from to the front.
  test::openFileInFrame(*frame, folder.write("other.log", "another log\n"));
  ASSERT_NE(frame->activeDocument()->path(), utf8ToUtf16(log));
  choose(kEvidenceSourceLog);
  ASSERT_TRUE(test::waitForQtCondition([&] { return frame->activeDocument()->path() == utf8ToUtf16(log); }))
      << toUtf8(frame->components().status_->statusText());
}

// 2026-03-01T08:00:00Z plus `seconds`, one line every `step` seconds.
std::string timedLines(const std::string& name, int lines, int step, int hitLine = -1) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    const int at = i * step;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "2026-03-01T08:%02d:%02dZ", at / 60, at % 60);
    text += std::string(stamp) + " INFO " + name + " line " + std::to_string(i) +
            (i == hitLine ? " ZEBRA" : "") + "\n";
  }
  return text;
}

// The dialog's seconds and its list of other open logs: the hit's log keeps the lines of its 15 s on
// each side, and the chosen log those of the same window.
TEST_F(FrameEvidenceTest, SaveAsEvidenceKeepsAChosenOpenLogForTheHitsSeconds) {
  test::openFileInFrame(*frame, folder.write("a.log", timedLines("a", 20, 10, 10)));
  test::openFileInFrame(*frame, folder.write("b.log", timedLines("b", 30, 7)));
  SearchService& searches = frame->workspace()->searchService();
  SearchRequest request;
  request.query.text = u"ZEBRA";
  const SearchService::Started started = searches.startRequest(request);
  ASSERT_NE(started.session, 0u);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto summary = searches.summaryText(started.session);
    return summary && summary->state != SessionState::running;
  }));

  std::vector<QString> offered;
  test::ModalAnswers answers({[&offered](QWidget& dialog) {
    for (const char* name : {"recordsBefore", "recordsAfter", "secondsBefore", "secondsAfter"}) {
      auto* box = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
      ASSERT_NE(box, nullptr) << name;
      box->setFocus();
      QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(box, QString::fromLatin1(name[0] == 'r' ? "0" : "15"));
    }
    auto* others = dialog.findChild<QListWidget*>(QStringLiteral("otherSources"));
    ASSERT_NE(others, nullptr);
    for (int row = 0; row < others->count(); ++row) offered.push_back(others->item(row)->text());
    const QList<QListWidgetItem*> found = others->findItems(QStringLiteral("b.log"), Qt::MatchStartsWith);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(others->viewport(), Qt::LeftButton, {}, others->visualItemRect(found[0]).center());
    QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("note")), Qt::Key_Return);
  }});
  test::peerOf<ISearchEvidence>(*frame).saveSearchResultsAsEvidence(started.session, {});
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(offered.size(), 2u);  // app.log and b.log; a.log holds the hit

  const EvidenceEntry entry = savedPackage();
  EXPECT_EQ(store().verify(entry.id)->verdict, EvidenceVerdict::valid);
  const std::string zip = toUtf8(store().packagePath(entry.id));
  EXPECT_EQ(test::commandOutput("unzip -p '" + zip + "' sources/source-001/original.txt"),
            "2026-03-01T08:01:30Z INFO a line 9\n2026-03-01T08:01:40Z INFO a line 10 ZEBRA\n"
            "2026-03-01T08:01:50Z INFO a line 11\n");
  EXPECT_EQ(test::commandOutput("unzip -p '" + zip + "' sources/source-002/original.txt"),
            "2026-03-01T08:01:31Z INFO b line 13\n2026-03-01T08:01:38Z INFO b line 14\n"
            "2026-03-01T08:01:45Z INFO b line 15\n2026-03-01T08:01:52Z INFO b line 16\n");
  EXPECT_NE(
      test::commandOutput("unzip -p '" + zip + "' sources/source-001/records.jsonl").find("\"hit\":true"),
      std::string::npos);
}

// The hits of a saved event log whose tab was closed after the search: the capture reads each hit event
// from the log file itself, so the package keeps them all.
TEST_F(FrameEvidenceTest, EventHitsOfAClosedSavedLogAreReadFromItsFile) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(test::sharedFixture("evtx/sysmon.evtx")));
  frame->openFiles(open);
  const ViewState* shown = frame->workspace()->activeView();
  ASSERT_NE(shown, nullptr);
  const std::uint32_t viewId = shown->viewId, tabId = shown->documentId;
  EventLogSession* tab = frame->workspace()->findEntry(tabId);
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] { return tab->state() == EventLogState::History; }));
  const std::uint64_t session = searchOpenLogs(u"Microsoft-Windows-Sysmon");
  const std::uint64_t stored = frame->workspace()->searchService().summaryText(session)->stored;
  ASSERT_GT(stored, 0u);
  frame->closeView(viewId);
  ASSERT_EQ(frame->workspace()->findEntry(tabId), nullptr);

  test::ModalAnswers answers({[](QWidget& dialog) {
    QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("note")), Qt::Key_Return);
  }});
  test::peerOf<ISearchEvidence>(*frame).saveSearchResultsAsEvidence(session, {});
  EXPECT_EQ(answers.unanswered(), 0u);
  const EvidenceEntry entry = savedPackage();
  EXPECT_EQ(store().verify(entry.id)->verdict, EvidenceVerdict::valid);
  EXPECT_EQ(entry.hits, stored);
  const std::string zip = toUtf8(store().packagePath(entry.id));
  const std::string events = test::commandOutput("unzip -p '" + zip + "' sources/source-001/events.jsonl");
  std::size_t lines = 0, hits = 0;
  for (std::size_t at = events.find('\n'); at != std::string::npos; at = events.find('\n', at + 1)) ++lines;
  for (std::size_t at = events.find("\"hit\":true"); at != std::string::npos;
       at = events.find("\"hit\":true", at + 1))
    ++hits;
  EXPECT_EQ(lines, stored);
  EXPECT_EQ(hits, stored);
  const auto manifest =
      parseEvidenceManifest(utf8ToUtf16(test::commandOutput("unzip -p '" + zip + "' manifest.json")));
  ASSERT_TRUE(manifest);
  EXPECT_TRUE(manifest->limitations.empty()) << toUtf8(manifest->limitations.front());
  ASSERT_EQ(manifest->sources.size(), 1u);
  EXPECT_EQ(manifest->sources[0].kind, ManifestSourceKind::eventLog);
  EXPECT_EQ(manifest->sources[0].state, u"complete");
  EXPECT_EQ(manifest->sources[0].events, stored);
}

// Link to Incident in the Evidence view: the package's catalogue line names the incident, and the
// Incidents view shows the package among the incident's details.
TEST_F(FrameEvidenceTest, LinkToIncidentShowsThePackageInTheIncidentsView) {
  // The incident store the window settles on once its incident service runs.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IIncidentStores>(*frame).incidentService() != nullptr; }));
  AlertOccurrence incident;
  incident.id = u"00000000000000a1";
  incident.alertName = u"Disk full";
  incident.triggered = preciseNow();
  incident.state = IncidentState::complete;
  incident.trigger.record.text = u"disk full on /var";
  ASSERT_TRUE(test::peerOf<IIncidentStores>(*frame).incidentStore()->writeManifest(incident));

  test::ModalAnswers save({[](QWidget& dialog) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("&Save Evidence")) QTest::mouseClick(button, Qt::LeftButton);
  }});
  test::chooseInTabMenu(*frame, 0, QStringLiteral("Save Whole File as E&vidence..."));
  const EvidenceEntry entry = savedPackage();

  CEvidenceView* view = test::toolViewOf<CEvidenceView>(*frame);
  frame->components().bottomPanel_->showToolView(u"evidence", true);
  // Until the window has taken the ended capture, the package is listed as a running capture too.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    view->refresh();
    return view->selectRow(entry.id) && view->selectedRow()->isPackage();
  }));
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IIncidentStores>(*frame).incidentStore()->summaries({}).total == 1; }));
  bool offered = false;
  QStringList shown;
  ui::test::whenMenuOpens([&](QMenu& menu) {
    for (QAction* action : menu.actions()) {
      shown.push_back(action->text());
      if (!action->text().contains(QStringLiteral("Disk full - disk full on /var"))) continue;
      offered = true;
      menu.setActiveAction(action);
      QTest::keyClick(&menu, Qt::Key_Return);
      return;
    }
    menu.close();
  });
  view->runHeaderAction(kEvidenceLink);
  EXPECT_TRUE(offered) << shown.join(QStringLiteral(" | ")).toStdString();
  EXPECT_EQ(store().find(entry.id)->incident, u"00000000000000a1");
  EXPECT_EQ(
      frame->components().status_->statusText(),
      u"Linked to the incident (kept in the Evidence Store's catalog - the package itself never changes).");

  frame->components().bottomPanel_->showToolView(u"incidents", true);
  CIncidentsView* incidents = test::toolViewOf<CIncidentsView>(*frame);
  ASSERT_NE(incidents, nullptr);
  incidents->refresh();
  incidents->showIncident(u"00000000000000a1");
  EXPECT_NE(
      incidents->detailsBox()->toPlainText().toStdU16String().find(u"Linked evidence package: " + entry.id),
      std::u16string::npos)
      << incidents->detailsBox()->toPlainText().toStdString();
}

// An AI client's request to delete a package: the window says so, and Keep rejects it.
TEST_F(FrameEvidenceTest, KeepRejectsAnAiClientsDeletionRequest) {
  test::ModalAnswers save({[](QWidget& dialog) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("&Save Evidence")) QTest::mouseClick(button, Qt::LeftButton);
  }});
  test::chooseInTabMenu(*frame, 0, QStringLiteral("Save Whole File as E&vidence..."));
  const EvidenceEntry entry = savedPackage();
  ASSERT_TRUE(store().requestDeletion(entry.id, u"aiClient", preciseNow()));
  test::peerOf<IAiEvidence>(*frame).evidenceDeletionRequested(entry.id);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"An AI client asked to delete the evidence package " + entry.id +
                u" - confirm or reject it in the Evidence Library.");

  CEvidenceView* view = test::toolViewOf<CEvidenceView>(*frame);
  frame->components().bottomPanel_->showToolView(u"evidence", true);
  // Until the window has taken the ended capture, the package is listed as a running capture too.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    view->refresh();
    return view->selectRow(entry.id) && view->selectedRow()->isPackage();
  }));
  const auto keep = [&] {
    for (const HeaderAction& action : view->headerActions())
      if (action.id == kEvidenceKeep) return action.enabled;
    return false;
  };
  EXPECT_TRUE(keep());
  EXPECT_NE(
      view->detailsBox()->toPlainText().toStdU16String().find(u"An AI client asked to delete this package"),
      std::u16string::npos);
  view->runHeaderAction(kEvidenceKeep);
  EXPECT_TRUE(store().find(entry.id)->delReq.empty());
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Kept: the AI client's deletion request for " + entry.id + u" was rejected.");
  view->refresh();
  ASSERT_TRUE(view->selectRow(entry.id));
  EXPECT_FALSE(keep());
}

// The buttons of the File SHA-256 window that are enabled, by their object names.
std::vector<std::string> enabledHashButtons(QWidget& dialog) {
  std::vector<std::string> enabled;
  for (const char* name : {"copySha", "copyPathSha", "copyTable", "export", "cancelHashing", "clearFinished"})
    if (auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
        button && button->isEnabled())
      enabled.emplace_back(name);
  return enabled;
}

QString hashSummary(QWidget& dialog) {
  auto* summary = dialog.findChild<QLabel*>(QStringLiteral("summary"));
  return summary != nullptr ? summary->text() : QString();
}

TEST_F(FrameEvidenceTest, CalculateSha256OfThisFileMatchesSha256sum) {
  // Before any hashing the results window says how to get some, and offers nothing but Close.
  {
    QString summary;
    std::vector<std::string> enabled{"(not shown)"};
    test::ModalAnswers empty({[&](QWidget& dialog) {
      summary = hashSummary(dialog);
      enabled = enabledHashButtons(dialog);
      QTest::keyClick(&dialog, Qt::Key_Escape);
    }});
    QAction* results = test::openedMenuItem(*frame->menuBar(), kFileHashResults);
    ASSERT_NE(results, nullptr);
    results->trigger();
    EXPECT_EQ(summary,
              QStringLiteral(
                  "No SHA-256 results - select files in the File Explorer and choose Calculate SHA-256."));
    EXPECT_TRUE(enabled.empty());
  }

  std::u16string shown;
  QString summary;
  std::vector<std::string> enabled;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* list = dialog.findChild<QTreeWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::waitForQtCondition(
        [&] { return list->topLevelItemCount() == 1 && !list->topLevelItem(0)->text(1).isEmpty(); }));
    shown = list->topLevelItem(0)->text(1).toStdU16String();
    // The whole fingerprint and the file's name show: the list has room for them.
    for (const std::string& cut : test::cutTexts(dialog)) ADD_FAILURE() << "cut: " << cut;
    ASSERT_TRUE(
        test::waitForQtCondition([&] { return !hashSummary(dialog).startsWith(QStringLiteral("Hashing")); }));
    summary = hashSummary(dialog);
    // The row of the request just made is selected: its path and SHA-256 are one click away.
    enabled = enabledHashButtons(dialog);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("copyPathSha")), Qt::LeftButton);
    QTest::keyClick(&dialog, Qt::Key_Escape);
  }});
  QAction* item = test::openedMenuItem(*frame->menuBar(), kHashThisFile);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  const std::string sha = test::commandOutput("sha256sum '" + log + "'").substr(0, 64);
  EXPECT_EQ(toUtf8(shown), sha);
  EXPECT_EQ(summary, QStringLiteral("1 files - 1 fingerprints"));
  EXPECT_EQ(enabled,
            (std::vector<std::string>{"copySha", "copyPathSha", "copyTable", "export", "clearFinished"}));
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), log + "  " + sha + "\r\n");
  ASSERT_TRUE(test::waitForQtCondition([&] {
    frame->refreshJobProgress();
    for (const Job& job : frame->jobList().jobs())
      if (job.type == JobType::Hash) return job.status == JobStatus::Completed;
    return false;
  }));
}

// Ctrl+B, the folder, a right click on the file and Calculate SHA-256, as the user asks from the Explorer.
TEST_F(FrameEvidenceTest, TheExplorerHashesTheSelectedFile) {
  QTest::keyClick(frame.get(), Qt::Key_B, Qt::ControlModifier);
  CExplorerPanel* panel = test::panelOf<CExplorerPanel>(*frame);
  ASSERT_TRUE(test::waitForQtCondition([&] { return panel->controlsReady(); }));
  IpcCommand show;
  show.kind = IpcKind::ShowFolder;
  show.paths.push_back(folder.wide());
  frame->handleIpcCommand(show);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    for (int row = 0; row < panel->rowCount(); ++row)
      if (panel->cellText(row, 0) == u"app.log") return true;
    return false;
  }));
  int row = 0;
  while (panel->cellText(row, 0) != u"app.log") ++row;
  const QPoint at = panel->list()->visualRect(panel->list()->model()->index(row, 0)).center();
  QTest::mouseClick(panel->list()->viewport(), Qt::LeftButton, {}, at);
  panel->menuRunner = [](QMenu& menu, QPoint) {
    for (const QAction* item : menu.actions())
      if (ui::menuCommandOf(item) == CExplorerPanel::kMenuHash)
        return static_cast<int>(CExplorerPanel::kMenuHash);
    return 0;
  };
  std::u16string shown;
  test::ModalAnswers answers({[&shown](QWidget& dialog) {
    auto* list = dialog.findChild<QTreeWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(test::waitForQtCondition(
        [&] { return list->topLevelItemCount() == 1 && !list->topLevelItem(0)->text(1).isEmpty(); }));
    shown = list->topLevelItem(0)->text(1).toStdU16String();
    // The whole fingerprint and the file's name show: the list has room for them.
    for (const std::string& cut : test::cutTexts(dialog)) ADD_FAILURE() << "cut: " << cut;
    QTest::keyClick(&dialog, Qt::Key_Escape);
  }});
  QContextMenuEvent request(QContextMenuEvent::Mouse, at, panel->list()->viewport()->mapToGlobal(at));
  QApplication::sendEvent(panel->list()->viewport(), &request);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(toUtf8(shown), test::commandOutput("sha256sum '" + log + "'").substr(0, 64));
}

}  // namespace
}  // namespace qv::app
