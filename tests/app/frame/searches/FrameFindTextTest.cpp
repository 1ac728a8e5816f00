// Finding a given text in the active tab: a plain, case-insensitive find that wraps, whatever the last
// find's switches were, reached by a search text given with an open of the file in front.

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "app/findbar/CSearchBar.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/support/FindBarOf.h"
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
    if (test::waitForQtCondition([&] { return test::findBarOf(*frame)->statusText() == text; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the bar reads '" << utf16ToUtf8(test::findBarOf(*frame)->statusText()) << "'";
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
  EXPECT_EQ(test::findBarOf(*frame), nullptr) << "no bar before the first find";
  openWithSearch(u"n[e]+dle a", IpcFlag::Regex);
  ASSERT_NE(test::findBarOf(*frame), nullptr);
  ASSERT_TRUE(statusBecomes(u"1 / 1"));

  // The same file given again with a plain text: its dots are dots.
  openWithSearch(u"ne.dle", 0);
  ASSERT_TRUE(statusBecomes(u"No matches"));
  EXPECT_EQ(ui::fromQString(test::findBarOf(*frame)->queryBox()->currentText()), u"ne.dle");
  EXPECT_FALSE(test::findBarOf(*frame)->currentQuery().regex);

  // The file in front given again with a plain text in capitals: found without case, from the top.
  openWithSearch(u"NEEDLE", 0);
  ASSERT_TRUE(statusBecomes(u"1 / 3"));
  EXPECT_EQ(frame->workspace()->activeView()->anchor, 13u);
  EXPECT_TRUE(test::findBarOf(*frame)->currentQuery().wrap);
  EXPECT_FALSE(test::findBarOf(*frame)->currentQuery().matchCase);

  openWithSearch(u"", 0);
  EXPECT_EQ(ui::fromQString(test::findBarOf(*frame)->queryBox()->currentText()), u"NEEDLE")
      << "an empty text changes nothing";
}

}  // namespace
}  // namespace qv::app
