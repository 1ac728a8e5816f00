// The window at 1, 1.5 and 2 times its size (a forced DPI, as VARNEK_DPI gives it): the Incidents and
// Evidence views, the Manage Alerts, Conditional Monitoring and File SHA-256 dialogs and the question
// asked when the window closes show every text whole that the room the layout gives it holds, and an
// empty list says why it is empty.

#include <QCheckBox>
#include <QDialog>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/evidence/CEvidenceView.h"
#include "app/evidence/EvidenceComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/support/ForcedDpiFrame.h"
#include "app/frame/support/ShownFrame.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IncidentsComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "support/files/TempFolder.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "support/window/TextFit.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr std::uint32_t kConditionalMonitoring = 40871;
constexpr std::uint32_t kHashThisFile = 40872;
constexpr std::uint32_t kAskWhenClosing = 40348;

class FrameTextFitTest : public test::ForcedDpiFrameTest {
 protected:
  QRect frameRect() const override { return QRect(0, 0, 1280, 860); }

  void expectNothingCut(const QWidget& root, const char* what) {
    for (const std::string& cut : test::cutTexts(root))
      ADD_FAILURE() << what << " at " << GetParam() << ": " << cut;
  }

  // Opens a dialog by its command and checks it as it is shown.
  void checkDialog(std::uint32_t command, const char* what) {
    bool shown = false;
    test::ModalAnswers answers({[&](QWidget& dialog) {
      shown = true;
      expectNothingCut(dialog, what);
      if (auto* asDialog = qobject_cast<QDialog*>(&dialog)) asDialog->reject();
    }});
    frame->dispatchCommand(static_cast<std::uint16_t>(command));
    EXPECT_TRUE(shown) << what;
  }
};

TEST_P(FrameTextFitTest, ViewsAndDialogsShowTheirTextsWhole) {
  frame->bottomPanel().showToolView(u"incidents", true);
  CIncidentsView* incidents = frame->incidents().incidentsView();
  ASSERT_NE(incidents, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] { return incidents->isVisible(); }));
  EXPECT_TRUE(incidents->list()->emptyText().startsWith(QStringLiteral("No incidents yet")));
  expectNothingCut(*incidents, "Incidents");

  frame->bottomPanel().showToolView(u"evidence", true);
  CEvidenceView* evidence = frame->evidence().evidenceView();
  ASSERT_NE(evidence, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] { return evidence->isVisible(); }));
  EXPECT_TRUE(evidence->list()->emptyText().startsWith(QStringLiteral("No evidence packages yet")));
  expectNothingCut(*evidence, "Evidence");

  checkDialog(cmd::kManageAlerts, "Manage Alerts");
  checkDialog(kConditionalMonitoring, "Conditional Monitoring");
}

TEST_P(FrameTextFitTest, TheFingerprintListAndTheCloseQuestionShowTheirTextsWhole) {
  test::openFileInFrame(*frame, folder.write("app.log", "first line\nsecond line\n"));
  ASSERT_NE(frame->activeDocument(), nullptr);
  QAction* hash = test::openedMenuItem(*frame->menuBar(), kHashThisFile);
  ASSERT_NE(hash, nullptr);
  ASSERT_TRUE(hash->isEnabled());
  bool hashed = false;
  {
    test::ModalAnswers answers({[&](QWidget& dialog) {
      auto* list = dialog.findChild<QTreeWidget*>();
      ASSERT_NE(list, nullptr);
      // Checked once the fingerprint is in its row.
      ASSERT_TRUE(test::waitForQtCondition(
          [&] { return list->topLevelItemCount() == 1 && !list->topLevelItem(0)->text(1).isEmpty(); }));
      hashed = true;
      expectNothingCut(dialog, "File SHA-256");
      QTest::keyClick(&dialog, Qt::Key_Escape);
    }});
    hash->trigger();
  }
  EXPECT_TRUE(hashed);

  frame->dispatchCommand(kAskWhenClosing);
  bool asked = false;
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* ask = qobject_cast<ui::CMessageDlg*>(&dialog);
    ASSERT_NE(ask, nullptr);
    ASSERT_NE(ask->checkBox(), nullptr);
    asked = true;
    expectNothingCut(dialog, "Close Varnek");
    QTest::keyClick(ask, Qt::Key_Escape);
  }});
  frame->close();
  EXPECT_TRUE(asked);
  EXPECT_FALSE(frame->exiting());
}

INSTANTIATE_TEST_SUITE_P(Scales, FrameTextFitTest, ::testing::Values(96, 144, 192));

}  // namespace
}  // namespace qv::app
