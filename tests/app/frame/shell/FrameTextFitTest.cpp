// The window at 1, 1.5 and 2 times its size (a forced DPI, as VARNEK_DPI gives it): the Incidents and
// Evidence views, the Manage Alerts, Conditional Monitoring and File SHA-256 dialogs and the question
// asked when the window closes show every text whole that the room the layout gives it holds, and an
// empty list says why it is empty.

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/evidence/CEvidenceView.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ForcedDpiFrame.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IIncidentStores.h"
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

  // The columns are their shares of the list's width (the last one the rest) where every text fits its
  // share; a share too narrow takes from the others, and no header is cut.
  void expectShares(const QTreeView& list, const std::vector<int>& shares, const char* what) {
    const QHeaderView& header = *list.header();
    const int room = list.viewport()->width();
    int total = 0;
    for (const int share : shares) total += share;
    bool textsFit = true;
    for (std::size_t at = 0; at < shares.size(); ++at) {
      const int column = static_cast<int>(at);
      const int need = std::max(header.sectionSizeHint(column),
                                static_cast<const QAbstractItemView&>(list).sizeHintForColumn(column));
      textsFit = textsFit && need <= room * shares[at] / total;
      EXPECT_GE(header.sectionSize(column), header.sectionSizeHint(column)) << what << " at " << GetParam();
    }
    if (!textsFit) return;
    for (std::size_t at = 0; at + 1 < shares.size(); ++at)
      EXPECT_NEAR(header.sectionSize(static_cast<int>(at)), room * shares[at] / total, 2)
          << what << " at " << GetParam() << ": column " << at;
  }

  // Opens a dialog by its command and checks it as it is shown.
  void checkDialog(std::uint32_t command, const char* what, const std::vector<int>& shares = {}) {
    bool shown = false;
    test::ModalAnswers answers({[&](QWidget& dialog) {
      shown = true;
      expectNothingCut(dialog, what);
      if (!shares.empty()) {
        const auto* list = dialog.findChild<QTreeWidget*>();
        EXPECT_NE(list, nullptr) << what;
        if (list != nullptr) expectShares(*list, shares, what);
      }
      if (auto* asDialog = qobject_cast<QDialog*>(&dialog)) asDialog->reject();
    }});
    frame->dispatchCommand(static_cast<std::uint16_t>(command));
    EXPECT_TRUE(shown) << what;
  }
};

TEST_P(FrameTextFitTest, ViewsAndDialogsShowTheirTextsWhole) {
  frame->components().bottomPanel_->showToolView(u"incidents", true);
  CIncidentsView* incidents = test::toolViewOf<CIncidentsView>(*frame);
  ASSERT_NE(incidents, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] { return incidents->isVisible(); }));
  EXPECT_TRUE(incidents->list()->emptyText().startsWith(QStringLiteral("No incidents yet")));
  expectNothingCut(*incidents, "Incidents");

  frame->components().bottomPanel_->showToolView(u"evidence", true);
  CEvidenceView* evidence = test::toolViewOf<CEvidenceView>(*frame);
  ASSERT_NE(evidence, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] { return evidence->isVisible(); }));
  EXPECT_TRUE(evidence->list()->emptyText().startsWith(QStringLiteral("No evidence packages yet")));
  expectNothingCut(*evidence, "Evidence");

  checkDialog(cmd::kManageAlerts, "Manage Alerts");
  checkDialog(kConditionalMonitoring, "Conditional Monitoring", {3, 3, 8});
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
      expectShares(*list, {18, 57, 9, 16}, "File SHA-256");
      // Too narrow for the whole digest: it takes what the others spare, and the name and every header
      // stay whole.
      dialog.resize(std::max(dialog.minimumSizeHint().width(), ui::currentTheme().scale(640)),
                    dialog.height());
      QCoreApplication::processEvents();
      const int nameNeed = static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(0);
      EXPECT_GE(list->columnWidth(0), nameNeed) << GetParam() << " in " << list->viewport()->width();
      EXPECT_EQ(test::cutColumnHeaders(dialog), std::vector<std::string>{}) << GetParam();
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
