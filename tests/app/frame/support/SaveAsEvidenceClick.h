#pragma once
// Search Results' header button Save as Evidence on the search it shows, its dialog confirmed as it is.

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/searchresults/CSearchResultsView.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "support/window/HeaderButton.h"
#include "support/window/ModalAnswers.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::test {

inline void saveShownSearchAsEvidence(app::CMainFrame& frame) {
  frame.components().bottomPanel_->toolPanel()->refreshActiveView();
  QWidget* save = headerButtonOf(*frame.components().bottomPanel_->toolPanel(),
                                 app::CSearchResultsView::kActionSaveAsEvidence);
  ASSERT_NE(save, nullptr);
  ModalAnswers answers({[](QWidget& dialog) {
    auto* note = dialog.findChild<QLineEdit*>(QStringLiteral("note"));
    ASSERT_NE(note, nullptr);
    QTest::keyClick(note, Qt::Key_Return);
  }});
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(answers.unanswered(), 0u);
}

}  // namespace qv::test
