// The Custom Format Studio's editor rows in a running main window: the check texts under pattern and
// condition rows, the role choices, number rows, the RECORD pane's Summary, and adding or cloning a
// record type.

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/commands/CommandIds.h"
#include "app/frame/formatstudio/StudioFrameFixture.h"
#include "app/views/summary/CSummaryView.h"
#include "ui/base/ElidedLabel.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

using test::StudioNode;
using test::StudioNodeKind;

// Drives the studio's editor rows in a real main window and reads back what the rows, the draft
// and the preview say. Each test starts from openOrdersStudio(), which opens a one-line log,
// imports a definition and waits until its preview is complete. A test then selects the node whose
// rows it needs, types into a row by its number, and compares the check text or the draft. Texts
// that speak of the sample follow the preview, which arrives later than the typing, so such steps
// wait for it first.
constexpr char kOrdersLog[] = "10:00:00 ERROR payment failed\n";
// One record type before the fallback type; its field is kept only for errors.
constexpr char kOrdersFormat[] = R"J({
  "schemaVersion": 1, "id": "orders", "name": "Orders", "framing": {"kind": "line"},
  "envelope": {"pattern": "^(?<ts>\\S+) (?<level>\\w+) (?<msg>.*)$"},
  "fields": [
    {"id": "ts", "group": "ts", "role": "timestamp"},
    {"id": "level", "group": "level", "role": "severity"},
    {"id": "msg", "group": "msg", "role": "message"}
  ],
  "recordTypes": [
    {"id": "failures", "match": "failed", "fields": [{"id": "what", "group": "msg", "when": "level = ERROR"}]},
    {"id": "RECORD", "fallback": true}
  ]
})J";

// An index of -1 means the node has no place in that list: a common field passes type -1 and field
// 0, while the field "what" of "failures" passes 0 and 0.
StudioNode rowsNode(StudioNodeKind kind, int type = -1, int field = -1) {
  return StudioNode{static_cast<std::uint8_t>(kind), type, field};
}

class FormatStudioEditorRowsFrameTest : public test::StudioFrameFixture {
 protected:
  // The wait counts four values: the three common fields ts, level and msg, plus "what", which is
  // there because the line holds "failed" and its level is ERROR. A failed ASSERT here ends only
  // this helper, not the calling test.
  void openOrdersStudio() {
    openLog("orders.log", kOrdersLog);
    chooseMenuItem(cmd::kCreateFormatForLog);
    studio().importDefinition(utf8ToUtf16(folder.write("orders.vnkformat.json", kOrdersFormat)));
    ASSERT_TRUE(
        waitForPreviewOf([](const FormatPreview& preview) { return preview.parse.values.size() == 4; }));
  }

  // A missing row or check label yields a placeholder text, so the comparison in the test fails
  // with a readable value.
  std::string checkText(std::uint8_t id) {
    const CFormatStudio::EditorRow* one = row(id);
    if (one == nullptr || one->checkText == nullptr) return "(no check text)";
    return one->checkText->text().toStdString();
  }

  // Keeps the draft's own order, since the tests check where a type was inserted and not just that
  // it exists.
  std::vector<std::string> typeIds() {
    std::vector<std::string> ids;
    for (const RecordTypeDefinition& type : studio().draft().recordTypes) ids.push_back(utf16ToUtf8(type.id));
    return ids;
  }
};

TEST_F(FormatStudioEditorRowsFrameTest, PatternAndConditionRowsSayWhatTheirTextIs) {
  openOrdersStudio();
  studio().selectNode(rowsNode(StudioNodeKind::CommonPattern));
  // An empty pattern counts as unset, which differs from a valid pattern without groups. Groups
  // are listed by name where they have one and by number otherwise, so "(a)(?<b>x)" gives "1, b".
  const struct {
    const char* pattern;
    const char* check;
  } patterns[] = {
      {"", "(not set)"},
      {"abc", "\u2713 valid - 0 groups"},
      {"(a)", "\u2713 valid - 1 group: 1"},
      {"(a)(?<b>x)", "\u2713 valid - 2 groups: 1, b"},
  };
  for (const auto& c : patterns) {
    typeIntoRow(20, QString::fromUtf8(c.pattern));
    EXPECT_EQ(checkText(20), c.check) << c.pattern;
  }
  // Only the mark is compared, because the words after it give the reason the pattern was
  // rejected.
  typeIntoRow(20, QStringLiteral("("));
  EXPECT_TRUE(checkText(20).starts_with("\u2715 ")) << checkText(20);
  // A check text keeps one line and is cut with an ellipsis where its room ends; the tooltip keeps it whole.
  typeIntoRow(20, QString(300, QLatin1Char('(')));
  QCoreApplication::processEvents();
  auto* check = dynamic_cast<ui::ElidedLabel*>(row(20)->checkText);
  ASSERT_NE(check, nullptr);
  EXPECT_FALSE(check->wordWrap());
  EXPECT_EQ(check->height(), check->sizeHint().height());
  // The whole text has to fit at first; otherwise the ellipsis after halving the width would prove
  // nothing about the resize.
  EXPECT_EQ(check->shownText(), check->text());
  check->resize(check->fontMetrics().horizontalAdvance(check->text()) / 2, check->height());
  EXPECT_TRUE(check->shownText().endsWith(QChar(0x2026))) << check->shownText().toStdString();
  EXPECT_EQ(check->toolTip(), check->text());
  // The row's label too keeps one line, cut with an ellipsis.
  auto* label = dynamic_cast<ui::ElidedLabel*>(row(20)->label);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->shownText(), label->text());
  label->resize(label->fontMetrics().horizontalAdvance(label->text()) / 2, label->height());
  EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026))) << label->shownText().toStdString();

  // The record type's "or condition" is unset when empty; a field's condition then holds always.
  studio().selectNode(rowsNode(StudioNodeKind::RecordType, 0));
  typeIntoRow(35, QString());
  EXPECT_EQ(checkText(35), "(not set)");
  typeIntoRow(35, QStringLiteral("nonsense"));
  EXPECT_EQ(checkText(35), "\u2715 not a field condition (e.g. level = ERROR, status >= 500)");
  // The condition is checked for its form alone: "status" is not a field of this definition and
  // the text still says valid.
  typeIntoRow(35, QStringLiteral("status >= 500"));
  EXPECT_EQ(checkText(35), "\u2713 valid");

  studio().selectNode(rowsNode(StudioNodeKind::TypeField, 0, 0));
  typeIntoRow(26, QString());
  EXPECT_EQ(checkText(26), "(always)");
}

// The sample's level is ERROR, so the imported condition "level = ERROR" comes out true and "level
// = INFO" comes out false.
TEST_F(FormatStudioEditorRowsFrameTest, AFieldsConditionTellsHowItCameOutOnTheSample) {
  openOrdersStudio();
  studio().selectNode(rowsNode(StudioNodeKind::TypeField, 0, 0));
  EXPECT_EQ(checkText(26), "\u2713 valid - on the sample: true");

  typeIntoRow(26, QStringLiteral("level = INFO"));
  // A field whose condition fails stays among the parsed values with its own state, so the wait
  // looks for that state and not for a shorter list.
  ASSERT_TRUE(waitForPreviewOf([](const FormatPreview& preview) {
    return std::any_of(preview.parse.values.begin(), preview.parse.values.end(),
                       [](const FieldValue& v) { return v.state == FieldState::ConditionFalse; });
  }));
  EXPECT_EQ(checkText(26), "\u2713 valid - on the sample: false (field omitted)");
}

TEST_F(FormatStudioEditorRowsFrameTest, RoleChoicesComeInTheirOrderAndNumberRowsTakeDigitsOnly) {
  openOrdersStudio();
  studio().selectNode(rowsNode(StudioNodeKind::CommonField, -1, 0));
  auto* roles = qobject_cast<QComboBox*>(row(24)->control);
  ASSERT_NE(roles, nullptr);
  std::vector<std::string> choices;
  for (int i = 0; i < roles->count(); ++i) choices.push_back(roles->itemText(i).toStdString());
  // The whole list is compared, so adding, dropping or moving a role has to be matched here.
  EXPECT_EQ(choices,
            (std::vector<std::string>{"(none)", "timestamp", "severity", "message", "logger", "thread",
                                      "host", "process", "correlation", "duration", "status", "method", "url",
                                      "user", "exception", "stream", "source", "destination"}));

  studio().selectNode(rowsNode(StudioNodeKind::Detection));
  // The letter and the minus sign are dropped while typing: "1x-2" leaves "12", and the draft
  // receives the number 12.
  typeIntoRow(10, QStringLiteral("1x-2"));
  EXPECT_EQ(qobject_cast<QLineEdit*>(row(10)->control)->text(), QStringLiteral("12"));
  EXPECT_EQ(studio().draft().fileMatch.minLines, 12u);
}

TEST_F(FormatStudioEditorRowsFrameTest, TheRecordPaneShowsTheSummaryThePipelineReports) {
  openOrdersStudio();
  ASSERT_TRUE(studio().preview()->summaryShown);
  EXPECT_FALSE(studio().summaryView()->items().empty());
}

// The fallback type has to stay last. With two types in the draft the new one is named TYPE_3 and
// lands at index 1, between "failures" and RECORD, and it becomes the selection.
TEST_F(FormatStudioEditorRowsFrameTest, NewAndClonedRecordTypesGoBeforeTheFallbackType) {
  openOrdersStudio();
  studioButton("Add Record &Type")->click();
  EXPECT_EQ(typeIds(), (std::vector<std::string>{"failures", "TYPE_3", "RECORD"}));
  EXPECT_EQ(studio().draft().recordTypes[1].priority, 50);
  EXPECT_EQ(studio().selection().typeIndex, 1);

  // The first insertion moved RECORD from index 1 to 2, so 2 selects the fallback type. Its clone
  // takes index 2, pushes RECORD to 3 and loses the fallback flag.
  studio().selectNode(rowsNode(StudioNodeKind::RecordType, 2));
  studioButton("Clo&ne Type")->click();
  EXPECT_EQ(typeIds(), (std::vector<std::string>{"failures", "TYPE_3", "RECORD_COPY", "RECORD"}));
  EXPECT_FALSE(studio().draft().recordTypes[2].fallback);
  EXPECT_EQ(studio().selection().typeIndex, 2);
}

// A long status text is cut with an ellipsis to the status line's width and kept whole.
TEST_F(FormatStudioEditorRowsFrameTest, TheStatusLineCutsALongTextWithAnEllipsis) {
  openOrdersStudio();
  QApplication::processEvents();
  const std::u16string longText(400, u'x');
  studio().setStatus(longText, false);
  const QString shown = studio().statusLine()->text();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.size();
  // The width is measured with the label's own font; the full 400 characters stay available
  // through statusText().
  EXPECT_LE(studio().statusLine()->fontMetrics().horizontalAdvance(shown), studio().statusLine()->width());
  EXPECT_EQ(studio().statusText(), longText);
}

// At every width the window allows, each toolbar button shows its whole text inside the window: a
// window too narrow for one row puts the sample commands on a second.
TEST_F(FormatStudioEditorRowsFrameTest, TheToolbarsButtonsAreWholeAtEveryWidth) {
  openOrdersStudio();
  const char* const buttons[] = {"&Save",           "&Revert",           "Close",
                                 "&Use For \u25BE", "Use Current &Line", "Use Current Re&cord",
                                 "Use Se&lection",  "&Paste Sample",     "Load Sa&mple...",
                                 "M&ore \u25BE"};
  for (const int width : {900, 1000, 1100, 1400}) {
    studio().resize(width, 700);
    // Laying out the window can post further events, so several rounds run before positions are
    // read.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    // A minimum width above the requested one would hold the window wider, and the checks below
    // would then speak of another width.
    ASSERT_EQ(studio().width(), width);
    for (const char* text : buttons) {
      QPushButton* button = studioButton(text);
      ASSERT_NE(button, nullptr);
      // The button's position is relative to its parent widget, so it is mapped into the studio's
      // coordinates before comparing it with the window's rectangle.
      const QRect place(button->mapTo(&studio(), QPoint(0, 0)), button->size());
      EXPECT_GE(button->width(), button->sizeHint().width()) << width << " " << text;
      EXPECT_TRUE(studio().rect().contains(place)) << width << " " << text;
    }
    EXPECT_GT(studio().statusLine()->width(), 0) << width;
  }
}

}  // namespace
}  // namespace qv::app
