// Secrets in the shapes real logs carry them, saved as evidence from the real main window with the parsed
// records: whatever member of the package holds a record, original text or parsed fields, none of the
// secret's text may be in it.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/evidence/IAiEvidence.h"
#include "app/forensic/IReportedEvidence.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/frame/support/TabMenuChoice.h"
#include "app/searches/ISearchEvidence.h"
#include "app/searches/ISearchSessions.h"
#include "app/searches/SearchesComponent.h"
#include "app/searchresults/CSearchResultsView.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/session/EventLogSession.h"
#include "evidence/capture/EvidenceService.h"
#include "evidence/store/EvidenceStore.h"
#include "search/service/SearchService.h"
#include "support/files/CommandOutput.h"
#include "support/files/JournalFiles.h"
#include "support/files/TempFolder.h"
#include "support/window/HeaderButton.h"
#include "support/window/ModalAnswers.h"
#include "support/window/QtWaitFor.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

class FrameEvidenceSecretsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
  }

  // Opens the log, searches it for `text`, saves the results as evidence with the parsed records and
  // returns every member of the package as one text.
  std::string savedWithParsedRecords(const std::string& name, const std::string& content, std::u16string text,
                                     bool withContext = true) {
    test::openFileInFrame(*frame, folder.write(name, content));
    EXPECT_NE(frame->activeDocument(), nullptr);
    EXPECT_TRUE(test::waitForQtCondition(
        [&] { return test::peerOf<IAiEvidence>(*frame).evidenceService() != nullptr; }));
    SearchService& searches = frame->workspace()->searchService();
    SearchRequest request;
    request.scope = SearchRequest::Scope::openSources;
    request.query.text = std::move(text);
    const SearchService::Started started = searches.startRequest(request);
    EXPECT_NE(started.session, 0u);
    test::peerOf<app::ISearchSessions>(*frame).showSearchSession(started.session);
    CSearchResultsView* results = test::toolViewOf<app::CSearchResultsView>(*frame);
    EXPECT_TRUE(test::waitForQtCondition([&] {
      const auto summary = searches.summaryText(started.session);
      return summary && summary->state != SessionState::running && results->loadedCount() > 0 &&
             !results->loading();
    }));
    frame->components().bottomPanel_->toolPanel()->refreshActiveView();
    QWidget* save = test::headerButtonOf(*frame->components().bottomPanel_->toolPanel(),
                                         CSearchResultsView::kActionSaveAsEvidence);
    EXPECT_NE(save, nullptr);
    if (save == nullptr) return {};
    test::ModalAnswers answers({[withContext](QWidget& dialog) {
      auto* parsed = dialog.findChild<QCheckBox*>(QStringLiteral("includeParsedRecords"));
      ASSERT_NE(parsed, nullptr);
      parsed->setChecked(true);
      // Without context the hits alone are kept.
      for (const char* box : {"recordsBefore", "recordsAfter", "secondsBefore", "secondsAfter"})
        if (auto* field = dialog.findChild<QLineEdit*>(QString::fromLatin1(box)); field && !withContext)
          field->setText(QStringLiteral("0"));
      auto* note = dialog.findChild<QLineEdit*>(QStringLiteral("note"));
      ASSERT_NE(note, nullptr);
      QTest::keyClick(note, Qt::Key_Return);
    }});
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(answers.unanswered(), 0u);
    return savedPackageText("records.jsonl");
  }

  // Every member of the one package the store lists once its capture has ended, as one text; the member
  // `expected` must be among them.
  std::string savedPackageText(const std::string& expected) {
    EvidenceStore& store = *test::peerOf<IReportedEvidence>(*frame).evidenceStore();
    EXPECT_TRUE(
        test::waitForQtCondition([&] { return store.list(0, 10).total == 1; }, std::chrono::seconds(120)))
        << toUtf8(frame->components().status_->statusText());
    const auto listing = store.list(0, 10);
    if (listing.entries.empty()) return {};
    // What was redacted reads back as the package the manifest describes.
    const auto verification = store.verify(listing.entries.front().id);
    EXPECT_TRUE(verification && verification->verdict == EvidenceVerdict::valid);
    const std::string zip = toUtf8(store.packagePath(listing.entries.front().id));
    const std::string members = test::commandOutput("unzip -Z1 '" + zip + "'");
    EXPECT_NE(members.find(expected), std::string::npos) << members;
    return test::commandOutput("unzip -p '" + zip + "'");
  }

  // The first run of six characters of `secret` found in `text`, or empty.
  static std::string leakOf(std::string_view secret, const std::string& text) {
    for (std::size_t at = 0; at + 6 <= secret.size(); ++at)
      if (const std::size_t found = text.find(secret.substr(at, 6)); found != std::string::npos)
        return std::string(secret.substr(at, 6)) + " in ..." + text.substr(found > 60 ? found - 60 : 0, 120) +
               "...";
    return {};
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

// A record longer than the parsed record's text keeps, whose token stands where that text ends: the part
// of the token before the cut is a secret too.
TEST_F(FrameEvidenceSecretsTest, ATokenWhereALongRecordsKeptTextEndsIsNotKeptInPart) {
  const std::string token = "ghp_QWXZJ0QWXZJ1QWXZJ2QWXZJ3QWXZJ4QWXZJ5Q";
  const std::string head = "2026-01-01 10:00:00 INFO NEEDLE push with token ";
  // The kept text ends 15 characters into the token: too few for the token's shape to be seen there.
  const std::string padding(16'384 - head.size() - 15 - 1, 'a');
  const std::string log = "2026-01-01 09:59:59 INFO start\n" + head.substr(0, 25) + padding + " " +
                          head.substr(25) + token + " ok\n" + "2026-01-01 10:00:01 INFO end\n";
  const std::string members = savedWithParsedRecords("long.log", log, u"NEEDLE");
  ASSERT_NE(members.find("\"rec\""), std::string::npos) << members.substr(0, 400);
  EXPECT_EQ(leakOf(token, members), "");
}

// A user who looks for where a leaked key was used searches for the key itself: the package keeps the
// search with the records, and neither may show the key.
TEST_F(FrameEvidenceSecretsTest, TheSearchOfAPackageDoesNotShowTheSecretItLookedFor) {
  const std::string token = "ghp_QWXZJ0QWXZJ1QWXZJ2QWXZJ3QWXZJ4QWXZJ5Q";
  const std::string log = "2026-01-01 10:00:00 INFO start\n2026-01-01 10:00:01 INFO push with token " +
                          token + " ok\n2026-01-01 10:00:02 INFO end\n";
  const std::string members = savedWithParsedRecords("push.log", log, utf8ToUtf16(token));
  ASSERT_NE(members.find("push with token [REDACTED:api-key-shapes] ok"), std::string::npos) << members;
  EXPECT_NE(members.find("Search:       [REDACTED:api-key-shapes]\r\n"), std::string::npos) << members;
  EXPECT_NE(members.find("\"query\": \"[REDACTED:api-key-shapes]\""), std::string::npos) << members;
  EXPECT_NE(members.find("\"text\": \"[REDACTED:api-key-shapes]\""), std::string::npos) << members;
  EXPECT_EQ(leakOf(token, members), "");
}

// In a log of one record a line, a value may stand alone on the line after its name, and a key's lines
// stand between the block's markers. Saved without context, such a line is the first the package keeps
// of its part of the log.
TEST_F(FrameEvidenceSecretsTest, ALineWhoseSecretTheLinesBeforeMarkIsRedactedWithoutThem) {
  const std::string value = "QWXZJ7QWXZJ8QWXZ";
  const std::string key = "MIIEQWXZJ9QWXZJ0QWXZJ1";
  const std::string log = "boot ok\ndb login with password=\n" + value +
                          "\nkey\n-----BEGIN RSA PRIVATE KEY-----\n" + key +
                          "\n-----END RSA PRIVATE KEY-----\ndone\n";
  const std::string members = savedWithParsedRecords("plain.log", log, u"QWXZ", false);
  EXPECT_EQ(members.find("db login"), std::string::npos) << members;  // no context kept
  EXPECT_EQ(members.find("BEGIN"), std::string::npos) << members;
  EXPECT_NE(members.find("[REDACTED:password-assignment]\n"), std::string::npos) << members;
  EXPECT_NE(members.find("[REDACTED:private-key]\n"), std::string::npos) << members;
  EXPECT_EQ(leakOf(value, members), "") << members;
  EXPECT_EQ(leakOf(key, members), "") << members;
}

// A CSV log whose header names its columns: the value under "password" holds nothing that says what it
// is, so only the column's name marks it.
constexpr char kAccountsCsv[] =
    "time,user,password,host\n"
    "2026-01-01 10:00:00,alice,,db0\n"
    "2026-01-01 10:00:01,bob,QWXZJ7QWXZJ8QWXZ,db1\n"
    "2026-01-01 10:00:02,carol,,db2\n";
constexpr std::string_view kCsvSecret = "QWXZJ7QWXZJ8QWXZ";

// Saved from the search results with the parsed records.
TEST_F(FrameEvidenceSecretsTest, AValueInACsvColumnNamedPasswordIsRedacted) {
  const std::string members = savedWithParsedRecords("accounts.csv", kAccountsCsv, u"bob");
  // The header keeps its names; the value goes in the text and in the parsed fields alike.
  EXPECT_NE(members.find("time,user,password,host\n"), std::string::npos) << members;
  EXPECT_NE(members.find(",bob,[REDACTED:password-assignment],db1\n"), std::string::npos) << members;
  EXPECT_NE(members.find(R"(["password","[REDACTED:password-assignment]"])"), std::string::npos) << members;
  EXPECT_EQ(leakOf(kCsvSecret, members), "") << members;
}

// The same log kept whole from its tab's menu.
TEST_F(FrameEvidenceSecretsTest, AValueInACsvColumnNamedPasswordIsRedactedInAWholeFile) {
  test::openFileInFrame(*frame, folder.write("accounts.csv", kAccountsCsv));
  ASSERT_NE(frame->activeDocument(), nullptr);
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IAiEvidence>(*frame).evidenceService() != nullptr; }));
  test::ModalAnswers answers({[](QWidget& dialog) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("&Save Evidence")) QTest::mouseClick(button, Qt::LeftButton);
  }});
  test::chooseInTabMenu(*frame, 0, QStringLiteral("Save Whole File as E&vidence..."));
  EXPECT_EQ(answers.unanswered(), 0u);
  const std::string members = savedPackageText("accounts.csv");
  EXPECT_NE(members.find("time,user,password,host\n"), std::string::npos) << members;
  EXPECT_NE(members.find(",bob,[REDACTED:password-assignment],db1\n"), std::string::npos) << members;
  EXPECT_EQ(leakOf(kCsvSecret, members), "") << members;
}

// A saved journal whose event message is longer than an event keeps: the message is cut inside a token,
// and the part of the token before the cut is a secret too.
TEST_F(FrameEvidenceSecretsTest, ATokenWhereAnEventsKeptMessageEndsIsNotKeptInPart) {
  const std::string token = "ghp_QWXZJ0QWXZJ1QWXZJ2QWXZJ3QWXZJ4QWXZJ5Q";
  const std::string head = "NEEDLE push with token ";
  // The kept message ends 15 characters into the token.
  const std::string message = head + std::string(4'096 - head.size() - 15 - 1, 'a') + " " + token + " ok";
  const std::string path = folder.path("saved.journal");
  if (!test::writeJournalFile(path,
                              {{"git", 6, "before", 10}, {"git", 6, message, 10}, {"git", 6, "after", 10}}))
    GTEST_SKIP() << "systemd-journal-remote is missing";
  test::openFileInFrame(*frame, path);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const ViewState* shown = frame->workspace()->activeView();
    const EventLogSession* tab = shown ? frame->workspace()->findEntry(shown->documentId) : nullptr;
    return tab != nullptr && tab->state() == EventLogState::History;
  }));
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IAiEvidence>(*frame).evidenceService() != nullptr; }));
  SearchService& searches = frame->workspace()->searchService();
  SearchRequest request;
  request.query.text = u"NEEDLE";
  const SearchService::Started started = searches.startRequest(request);
  ASSERT_NE(started.session, 0u);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto summary = searches.summaryText(started.session);
    return summary && summary->state != SessionState::running;
  }));
  ASSERT_EQ(searches.summaryText(started.session)->stored, 1u);
  test::ModalAnswers answers({[](QWidget& dialog) {
    QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("note")), Qt::Key_Return);
  }});
  test::peerOf<ISearchEvidence>(*frame).saveSearchResultsAsEvidence(started.session, {});
  EXPECT_EQ(answers.unanswered(), 0u);
  const std::string members = savedPackageText("events.jsonl");
  ASSERT_NE(members.find("NEEDLE push with token "), std::string::npos) << members.substr(0, 400);
  EXPECT_EQ(leakOf(token, members), "");
}

}  // namespace
}  // namespace qv::app
