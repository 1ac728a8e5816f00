// The pattern format without a usable pattern in a running main window: the Problems list says why the
// tab's lines are not parsed, in the words of the pattern's check, until a valid pattern is applied in
// the settings, another format is chosen or the tab closes.

#include <QAbstractItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/problems/CProblemsView.h"
#include "app/problems/ProblemsComponent.h"
#include "documents/session/DocumentSession.h"
#include "formats/profile/FormatContext.h"
#include "ui/base/QtText.h"
#include "workspace/model/ViewState.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint16_t kViewAsPattern = kBuiltInFormatBand.first + kFormatPattern;
constexpr char kLevelLines[] = "INFO started\nWARN slow\n";

class PatternFormatProblemFrameTest : public test::OpenFrameFixture {
 protected:
  DocumentSession& document() { return *frame->activeDocument(); }

  // The rows of the Problems view as the user reads them: description and file.
  std::vector<std::pair<std::u16string, std::u16string>> shownProblems() {
    frame->dispatchCommand(cmd::kShowProblems);
    CProblemsView* view = frame->components().problems_->problemsView();
    if (view == nullptr) return {};
    const QAbstractItemModel* model = view->list()->model();
    std::vector<std::pair<std::u16string, std::u16string>> rows;
    for (int row = 0; row < model->rowCount(); ++row)
      rows.emplace_back(ui::fromQString(model->data(model->index(row, 1)).toString()),
                        ui::fromQString(model->data(model->index(row, 3)).toString()));
    return rows;
  }

  void applyPattern(const std::u16string& pattern) {
    Settings settings = frame->settings();
    settings.format.customPattern = pattern;
    frame->applySettings(settings);
  }

  using Rows = std::vector<std::pair<std::u16string, std::u16string>>;
};

TEST_F(PatternFormatProblemFrameTest, TheProblemsListSaysWhyThePatternFormatParsesNothing) {
  openLogInFrame("app.log", kLevelLines);
  const std::u16string path = document().path();
  ASSERT_TRUE(shownProblems().empty());

  frame->dispatchCommand(kViewAsPattern);
  ASSERT_EQ(document().formatReference().kind, kFormatPattern);
  EXPECT_EQ(shownProblems(),
            (Rows{{u"No custom pattern configured (settings: format.customPattern)", path}}));

  // A pattern that does not compile: the entry gives its reason instead.
  applyPattern(u"(?<level[A-Z]+");
  EXPECT_EQ(shownProblems(), (Rows{{u"Unterminated group name", path}}));

  // Another format reads the file: nothing to say any more; back to the pattern, the reason is back.
  frame->dispatchCommand(kViewAsAuto);
  EXPECT_TRUE(shownProblems().empty());
  frame->dispatchCommand(kViewAsPattern);
  EXPECT_EQ(shownProblems(), (Rows{{u"Unterminated group name", path}}));

  // A valid pattern applied: the open tab reads with it and the entry goes.
  applyPattern(u"(?<level>[A-Z]+) (?<msg>.*)");
  EXPECT_TRUE(shownProblems().empty());
  ASSERT_NE(document().format(), nullptr);
  EXPECT_NE(document().format()->pattern, nullptr);

  // A tab opened afterwards with the pattern format is read with the applied pattern too.
  openLogInFrame("second.log", kLevelLines, u"pattern");
  ASSERT_EQ(document().formatReference().kind, kFormatPattern);
  EXPECT_TRUE(shownProblems().empty());

  // Without a pattern again both tabs are listed; closing one takes its entry away.
  applyPattern(u"");
  EXPECT_EQ(shownProblems().size(), 2u);
  frame->closeView(frame->workspace()->activeView()->viewId);
  EXPECT_EQ(shownProblems(),
            (Rows{{u"No custom pattern configured (settings: format.customPattern)", path}}));
}

}  // namespace
}  // namespace qv::app
