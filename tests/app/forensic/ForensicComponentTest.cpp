// Forensic Mode's window parts with a fake window: the refusal of evidence files in a memory-only
// session, the report's answer outside Forensic Mode, and the two commands it routes.

#include "app/forensic/ForensicComponent.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/forensic/IForensicHost.h"
#include "app/forensic/IReportedEvidence.h"
#include "app/forensic/IReportedInvestigations.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/help/IHelpTopics.h"
#include "core/forensic/ForensicSession.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OfferedPeers.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv::app {
namespace {

// Checks ForensicComponent against a fake window that records status, help topics and dispatched
// commands, and whose trace and evidence store stay null. The fixture hands over the peers and
// registers the commands; a test then calls the component or runs a command through the table and
// reads the records. Dialogs opened on the way are modal, so each test queues its answer before
// the call that brings the dialog up.
class FakeForensicWindow : public IForensicHost,
                           public IReportedInvestigations,
                           public IReportedEvidence,
                           public IHelpTopics,
                           public IStatusSink,
                           public ISettingsSource {
 public:
  QWidget& window() override { return window_; }
  Workspace* workspace() const override { return nullptr; }
  const std::shared_ptr<InvestigationTraceService>& investigationTrace() const override { return trace; }
  const std::shared_ptr<EvidenceStore>& evidenceStore() const override { return store; }
  void openHelpTopic(std::u16string_view topic) override { helpTopics.emplace_back(topic); }
  void watchMenuStates(QMenu&) override {}
  void dispatchCommand(std::uint16_t id) override { dispatched.push_back(id); }

  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override {}

  QWidget window_;
  std::shared_ptr<InvestigationTraceService> trace;
  std::shared_ptr<EvidenceStore> store;
  Settings settings_;
  std::vector<std::u16string> helpTopics;
  std::vector<std::uint16_t> dispatched;
  std::u16string status;
  bool statusIsProblem = false;
};

class ForensicComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The investigations and evidence interfaces reach the component through this call and not
    // through its constructor. The one fake window plays both.
    forensic.takePanePeers(test::offeredPeers<IReportedInvestigations, IReportedEvidence>(window, window));
    forensic.registerCommands(table);
  }
  // The session belongs to the process, not to the fixture. A memory-only session left running
  // would carry over into later tests.
  void TearDown() override { startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {}); }

  WindowStartRequest start;
  FakeForensicWindow window;
  test::FrameServicesStandIn standIn;
  // Built from the address of start and references to window and standIn, so all three have to be
  // declared above it.
  ForensicComponent forensic{standIn.servicesOf(window, &start), window, window};
  CommandTable table;
};

TEST_F(ForensicComponentTest, OnlyAMemoryOnlySessionRefusesEvidenceWithStatusAndNotice) {
  // The result reads the other way round from the name: true means the evidence may go ahead,
  // false means it was refused. With no memory-only session the answer is true and the status
  // stays untouched.
  EXPECT_TRUE(forensic.refuseEvidenceInMemoryOnly(u"An evidence package"));
  EXPECT_TRUE(window.status.empty());

  // Nothing is to be saved in this mode, so there is no output root to pass.
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, u"/tmp/none", u"/tmp/none");
  test::ModalAnswers answers({[](QWidget& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Forensic Mode - Memory Only"));
    if (auto* notice = qobject_cast<ui::CMessageDlg*>(&dialog)) notice->reject();
  }});
  EXPECT_FALSE(forensic.refuseEvidenceInMemoryOnly(u"An evidence package"));
  EXPECT_EQ(answers.unanswered(), 0u);
  // The text passed in becomes the start of the sentence, so a caller gives a capitalised phrase
  // in the singular, such as "An evidence package".
  EXPECT_EQ(window.status,
            u"An evidence package is not saved: Forensic Mode (memory only) saves nothing on this computer.");
  EXPECT_TRUE(window.statusIsProblem);
}

TEST_F(ForensicComponentTest, TheReportOutsideForensicModeSaysWhyAndOffersItsHelp) {
  ASSERT_TRUE(table.routes(cmd::kForensicReport));
  EXPECT_TRUE(table.state(cmd::kForensicReport)->enabled);
  // The launch command is checked for being available but is not run.
  EXPECT_TRUE(*table.available(cmd::kForensicLaunchCommand));
  test::ModalAnswers answers({[](QWidget& dialog) {
    auto* notice = qobject_cast<ui::CMessageDlg*>(&dialog);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->windowTitle(), QStringLiteral("Forensic Session Report"));
    // Button 100 is the one that leads to the help topic, as the last check confirms. It is
    // asserted because the next line dereferences it.
    ASSERT_NE(notice->button(100), nullptr);
    notice->button(100)->click();
  }});
  ASSERT_TRUE(table.run(cmd::kForensicReport));
  EXPECT_EQ(answers.unanswered(), 0u);
  // The whole list is compared, so the topic was opened once and no other topic with it.
  EXPECT_EQ(window.helpTopics, std::vector<std::u16string>{u"forensic-mode"});
}

}  // namespace
}  // namespace qv::app
