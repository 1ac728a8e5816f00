// Finding a given text in the active tab: a plain, case-insensitive find that wraps, whatever the last
// find's switches were, reached by a search text given with an open.

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "app/findbar/CSearchBar.h"
#include "app/findbar/FindBarComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "core/text/utf/Utf.h"
#include "ipc/message/IpcCodec.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

const std::string kNeedles = "first line\na needle here\nnothing\nneedle again\nplain\nlast needle\n";

class FrameFindTextTest : public test::OpenFrameFixture {
 protected:
  ::testing::AssertionResult statusBecomes(const std::u16string& text) {
    if (test::waitForQtCondition(
            [&] { return frame->components().findBar_->findBar()->statusText() == text; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the bar reads '" << utf16ToUtf8(frame->components().findBar_->findBar()->statusText()) << "'";
  }

  void openWithSearch(const std::u16string& text, std::uint32_t flags) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(folder.write("needles.log", kNeedles)));
    open.searchText = text;
    open.flags = flags;
    frame->handleIpcCommand(*decodeIpcCommand(encodeIpcCommand(open)));
  }
};

TEST_F(FrameFindTextTest, APlainTextIsFoundLiterallyAndWithoutCaseAfterARegularExpression) {
  frame->components().findBar_->findText(u"needle");
  EXPECT_EQ(frame->components().findBar_->findBar(), nullptr) << "nothing to find in without a tab";

  openWithSearch(u"n[e]+dle a", IpcFlag::Regex);
  ASSERT_NE(frame->components().findBar_->findBar(), nullptr);
  ASSERT_TRUE(statusBecomes(u"1 / 1"));

  // The same file given again with a plain text: its dots are dots.
  openWithSearch(u"ne.dle", 0);
  ASSERT_TRUE(statusBecomes(u"No matches"));
  EXPECT_EQ(ui::fromQString(frame->components().findBar_->findBar()->queryBox()->currentText()), u"ne.dle");
  EXPECT_FALSE(frame->components().findBar_->findBar()->currentQuery().regex);

  frame->components().findBar_->findText(u"NEEDLE");
  ASSERT_TRUE(statusBecomes(u"1 / 3"));
  EXPECT_EQ(frame->workspace()->activeView()->anchor, 13u);
  EXPECT_TRUE(frame->components().findBar_->findBar()->currentQuery().wrap);
  EXPECT_FALSE(frame->components().findBar_->findBar()->currentQuery().matchCase);

  frame->components().findBar_->findText(u"");
  EXPECT_EQ(ui::fromQString(frame->components().findBar_->findBar()->queryBox()->currentText()), u"NEEDLE")
      << "an empty text changes nothing";
}

}  // namespace
}  // namespace qv::app
