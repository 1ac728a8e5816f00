// The clipboard copy's status sentences and its size guard: quoting short texts, counting long ones,
// the NUL note, the question above 16 MiB and the refusal above 128 MiB.

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"

namespace qv::ui {
namespace {

// Routes the shared poster's two callbacks into vectors, so each status line and each size
// question can be inspected and answered without a window. The callbacks belong to the process
// rather than to the test, which is why SetUp and TearDown come as a pair.
class ClipboardCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uiPoster().notify = [this](const std::u16string& text, bool warning) {
      reports.push_back(text);
      warnings.push_back(warning);
    };
    // Reads the member when the question is put, so a test can change its answer between two
    // copies.
    uiPoster().ask = [this](const LargeCopyQuestion& question) {
      questions.push_back(question);
      return answer;
    };
    // A known text on the clipboard lets a test tell a copy that was refused from one that wrote
    // something.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  }
  // The callbacks capture this fixture, which is destroyed after each test, so they must not stay
  // in the shared poster.
  void TearDown() override { uiPoster() = UiPoster{}; }

  static std::u16string clipboardText() { return fromQString(QGuiApplication::clipboard()->text()); }

  std::vector<std::u16string> reports;
  std::vector<bool> warnings;
  std::vector<LargeCopyQuestion> questions;
  // Cancel by default: a question that a test did not expect makes its copy fail instead of
  // passing unnoticed.
  int answer = LargeCopyQuestion::kCancel;
};

TEST_F(ClipboardCopyTest, TheStatusQuotesShortOneLineTextsAndCountsTheRest) {
  struct Case {
    std::u16string text;
    bool quoteShort;
    std::u16string report;
  };
  // These two lengths sit on either side of the quoting limit: 60 characters are still quoted, 61
  // are counted.
  const std::u16string sixty(60, u'a');
  const std::u16string sixtyOne(61, u'a');
  // Quoting needs the flag, at most 60 characters and no line break. Counts are in UTF-16 units,
  // so "a\r\nb" is 4 and "a\nb" is 3, and 1204 gets a thousands separator. The NUL case passes its
  // length 3 explicitly, because a string built from the bare literal would end at the NUL.
  const Case cases[] = {
      {u"0123456789", true, u"Copied the path: 0123456789"},
      {u"0123456789", false, u"Copied the path (10 characters)"},
      {sixty, true, u"Copied the path: " + sixty},
      {sixtyOne, true, u"Copied the path (61 characters)"},
      {u"a\r\nb", true, u"Copied the path (4 characters)"},
      {u"a\nb", true, u"Copied the path (3 characters)"},
      {std::u16string(1204, u'x'), true, u"Copied the path (1,204 characters)"},
      {std::u16string(u"a\0b", 3), false,
       u"Copied the path (3 characters) - it contains NUL characters; most programs paste only the text "
       u"before the first one (Export keeps every byte)"},
  };
  for (const Case& c : cases) {
    // The vector gathers reports across the whole loop; clearing it makes the size check below
    // count this case alone.
    reports.clear();
    EXPECT_TRUE(copyTextToClipboard(c.text, u"the path", c.quoteShort, false)) << toUtf8(c.report);
    // The NUL note only informs: the full text, NUL included, still has to reach the clipboard.
    EXPECT_EQ(clipboardText(), c.text);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front(), c.report);
    EXPECT_FALSE(warnings.back());
  }
}

TEST_F(ClipboardCopyTest, AnEmptyTextLeavesTheClipboardAlone) {
  // An empty text counts as a failed copy, yet it is still reported once so the user learns why
  // nothing happened.
  EXPECT_FALSE(copyTextToClipboard(u"", u"the description", true, false));
  EXPECT_EQ(clipboardText(), u"before");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports.front(), u"Nothing to copy - the description is empty.");
}

TEST_F(ClipboardCopyTest, LargeTextsAreAskedAboutOrRefused) {
  // Exactly 16 MiB of UTF-16 text is copied without a question; one more character asks.
  const std::u16string limit(kLargeCopyWarningBytes / 2, u'x');
  // A UTF-16 unit takes two bytes, so half the byte limit is the number of characters that lands
  // exactly on it.
  EXPECT_TRUE(copyTextToClipboard(limit, u"the text", false, false));
  EXPECT_TRUE(questions.empty());

  // One more unit is only two bytes over the limit, so the heading still rounds to 16.0 MB.
  const std::u16string over(kLargeCopyWarningBytes / 2 + 1, u'x');
  answer = LargeCopyQuestion::kCancel;
  EXPECT_FALSE(copyTextToClipboard(over, u"the text", false, false));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions.front().heading, u"Copying the text means about 16.0 MB of text");
  // After the cancel the clipboard must still hold the earlier text. The two texts differ by a
  // single character, so comparing sizes is enough to tell them apart.
  EXPECT_EQ(clipboardText().size(), limit.size());
  answer = LargeCopyQuestion::kCopyAnyway;
  EXPECT_TRUE(copyTextToClipboard(over, u"the text", false, false));
  EXPECT_EQ(clipboardText().size(), over.size());

  // Above 128 MiB without an export there is nothing to ask.
  questions.clear();
  // Only a byte count is passed, so no huge text has to be built. 140,000,000 / 1,048,576 is about
  // 133.5, reported as 134 MB.
  EXPECT_EQ(confirmLargeCopy(140'000'000, u"the text", false), LargeCopyAnswer::cancel);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(reports.back(), u"Cannot copy the text - 134 MB is too much for the clipboard.");
  EXPECT_TRUE(warnings.back());
  // With one, export is the only way offered.
  answer = LargeCopyQuestion::kExportInstead;
  EXPECT_EQ(confirmLargeCopy(140'000'000, u"the text", true), LargeCopyAnswer::exportInstead);
}

TEST_F(ClipboardCopyTest, TheQuestionOffersTheButtonsTheSizeAllows) {
  struct Case {
    std::uint64_t bytes;
    bool canExport;
    std::vector<int> buttons;
    std::u16string bodyStart;
  };
  const Case cases[] = {
      {20u << 20, false, {LargeCopyQuestion::kCopyAnyway, LargeCopyQuestion::kCancel}, u"That much text"},
      {20u << 20,
       true,
       {LargeCopyQuestion::kExportInstead, LargeCopyQuestion::kCopyAnyway, LargeCopyQuestion::kCancel},
       u"That much text"},
      {200u << 20, true, {LargeCopyQuestion::kExportInstead, LargeCopyQuestion::kCancel}, u"That is more"},
  };
  for (const Case& c : cases) {
    // Builds the question directly, without the poster, so its buttons and wording can be checked
    // for any size.
    const LargeCopyQuestion question = largeCopyQuestion(c.bytes, u"the record", c.canExport);
    std::vector<int> ids;
    // The ids are compared in order, so the sequence of the buttons is part of the expectation;
    // captions are not checked.
    for (const auto& [id, caption] : question.buttons) ids.push_back(id);
    EXPECT_EQ(ids, c.buttons) << c.bytes;
    EXPECT_TRUE(question.body.starts_with(c.bodyStart)) << toUtf8(question.body);
    // The sentence on exporting belongs to the 20 MiB question with an export. At 200 MiB the body
    // already tells the user to export, so it must be absent there.
    EXPECT_EQ(question.body.find(u"Exporting writes") != std::u16string::npos,
              c.canExport && c.bytes <= kLargeCopyRefusalBytes);
  }
  EXPECT_EQ(
      largeCopyQuestion(200u << 20, u"x", true).body,
      u"That is more than the clipboard can reasonably hold (128 MB). Export it to a file instead - the "
      u"original bytes are copied, nothing is changed.");
}

}  // namespace
}  // namespace qv::ui
