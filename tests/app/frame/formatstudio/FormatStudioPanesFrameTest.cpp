// The Custom Format Studio's preview panes in a running main window: the Fields list's origin, type and
// state, what SOURCE colours and which field a click in it selects, a diagnostic leading to its row, the
// two splitters, and an export in a Forensic Mode session; and the colours and the choice under a click
// on previews built by hand.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

#include "app/commands/CommandIds.h"
#include "app/forensic/ForensicSaveDlg.h"
#include "app/formatstudio/StudioSource.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/formatstudio/StudioFrameFixture.h"
#include "app/views/linesurface/CLineSurface.h"
#include "app/views/summary/CSummaryView.h"
#include "core/forensic/ForensicSession.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

using test::kJobsLog;
using test::ModalAnswers;
using test::StudioNode;
using test::StudioNodeKind;
using test::waitForQtCondition;

// A timestamp, a tab that the display widens from one column to four, a level, a logger, a number, a
// number that does not convert, and a message whose first word the record type extracts again.
constexpr char kPaymentsLog[] = "10:00:00\tERROR svc.Pay 42 x7 payment failed\n";
constexpr char kPaymentsFormat[] = R"J({
  "schemaVersion": 1, "id": "payments", "name": "Payments", "framing": {"kind": "line"},
  "envelope": {"pattern": "^(?<ts>\\S+)\\t(?<level>\\w+) (?<logger>\\S+) (?<n>\\d+) (?<code>\\w+) (?<msg>[^#]*)(?:#(?<tag>\\w+))?$"},
  "fields": [
    {"id": "ts", "group": "ts", "role": "timestamp"},
    {"id": "level", "group": "level", "role": "severity"},
    {"id": "logger", "group": "logger", "role": "logger"},
    {"id": "n", "group": "n", "type": "integer"},
    {"id": "code", "group": "code", "type": "integer"},
    {"id": "msg", "group": "msg", "role": "message"},
    {"id": "tag", "group": "tag", "optional": true}
  ],
  "recordTypes": [
    {"id": "failures", "match": "failed", "extract": {"field": "msg", "pattern": "^(?<verb>\\w+)"},
     "fields": [{"id": "verb", "group": "verb"}]}
  ]
})J";

class FormatStudioPanesFrameTest : public test::StudioFrameFixture {
 protected:
  void openPaymentsStudio() {
    openLog("payments.log", kPaymentsLog);
    chooseMenuItem(cmd::kCreateFormatForLog);
    studio().importDefinition(utf8ToUtf16(folder.write("payments.vnkformat.json", kPaymentsFormat)));
    ASSERT_TRUE(
        waitForPreviewOf([](const FormatPreview& preview) { return preview.parse.values.size() == 8; }));
  }

  // Clicks SOURCE where the surface shows the display offset, as the user does.
  void clickSource(std::uint64_t offset) {
    CLineSurface& surface = *studio().sourceView();
    surface.viewport()->repaint();
    const int y = static_cast<int>(surface.rowHeightPixels() / 2);
    for (int x = 0; x < surface.viewport()->width(); ++x) {
      std::uint64_t at = 0;
      if (surface.offsetAt(QPoint(x, y), at) && at == offset) {
        QTest::mouseClick(surface.viewport(), Qt::LeftButton, {}, QPoint(x, y));
        return;
      }
    }
    FAIL() << "no place shows offset " << offset;
  }

  std::string currentField() {
    QTreeWidgetItem* item = studio().fieldsList()->currentItem();
    return item != nullptr && item->isSelected() ? item->text(0).toStdString() : std::string();
  }
};

TEST_F(FormatStudioPanesFrameTest, TheFieldsListShowsEachFieldsOriginRoleTypeAndState) {
  openPaymentsStudio();
  QTreeWidget* fields = studio().fieldsList();
  EXPECT_EQ(listColumn(fields, 0),
            (std::vector<std::string>{"ts", "level", "logger", "n", "code", "msg", "tag", "verb"}));
  EXPECT_EQ(listColumn(fields, 1), (std::vector<std::string>{"10:00:00", "ERROR", "svc.Pay", "42", "x7",
                                                             "payment failed", "", "payment"}));
  EXPECT_EQ(listColumn(fields, 2), (std::vector<std::string>{"common", "common", "common", "common", "common",
                                                             "common", "common", "failures"}));
  EXPECT_EQ(listColumn(fields, 3),
            (std::vector<std::string>{"timestamp", "severity", "logger", "", "", "message", "", ""}));
  EXPECT_EQ(listColumn(fields, 4),
            (std::vector<std::string>{"text", "text", "text", "integer", "integer", "text", "text", "text"}));
  const std::vector<std::string> states = listColumn(fields, 5);
  EXPECT_EQ(states[0], "extracted");
  EXPECT_EQ(states[4], "conversion failed - not a whole number - the raw value is kept");
  EXPECT_EQ(states[6], "missing (optional)");
  // Text lost is a warning, text that was not there to take is muted; an extracted field keeps the
  // list's own colour.
  EXPECT_EQ(fields->topLevelItem(4)->foreground(3).color(), ui::currentTheme().warning);
  EXPECT_EQ(fields->topLevelItem(6)->foreground(0).color(), ui::currentTheme().textMuted);
  EXPECT_EQ(fields->topLevelItem(0)->foreground(0).style(), Qt::NoBrush);

  // A theme switch of the main window colours them anew.
  const QColor lightWarning = ui::currentTheme().warning;
  struct LightAgain {
    CMainFrame& frame;
    ~LightAgain() { frame.dispatchCommand(cmd::kThemeLight); }
  } lightAgain{*frame};
  frame->dispatchCommand(cmd::kThemeDark);
  ASSERT_TRUE(ui::currentTheme().dark);
  EXPECT_NE(ui::currentTheme().warning, lightWarning);
  EXPECT_EQ(fields->topLevelItem(4)->foreground(3).color(), ui::currentTheme().warning);
}

// Without a Summary the RECORD pane says why: a record whose common pattern matched is of the format even
// when one of its fields did not convert; one it did not match is not.
TEST_F(FormatStudioPanesFrameTest, WithoutASummaryTheRecordPaneSaysWhetherTheRecordIsOfTheFormat) {
  openLog("words.log", "abc\n");
  chooseMenuItem(cmd::kCreateFormatForLog);
  studio().importDefinition(utf8ToUtf16(folder.write("words.vnkformat.json", R"J({
    "schemaVersion": 1, "id": "words", "name": "Words", "framing": {"kind": "line"},
    "envelope": {"pattern": "^(?<n>\\w+)$"}, "fields": [{"id": "n", "group": "n", "type": "integer"}]})J")));
  ASSERT_TRUE(waitForPreviewOf(
      [](const FormatPreview& preview) { return preview.parse.status == MatchOutcome::Partial; }));
  EXPECT_EQ(studio().summaryView()->placeholder(),
            u"No Summary: no field has the Severity or Message role and no mapping is set.");

  studio().selectNode(StudioNode{static_cast<std::uint8_t>(StudioNodeKind::CommonPattern), -1, -1});
  typeIntoRow(20, QStringLiteral("^(?<n>\\d+)$"));
  ASSERT_TRUE(waitForPreviewOf(
      [](const FormatPreview& preview) { return preview.parse.status == MatchOutcome::EnvelopeMissed; }));
  EXPECT_EQ(studio().summaryView()->placeholder(), u"The record is not of this format (see PIPELINE).");
}

TEST_F(FormatStudioPanesFrameTest,
       SourceColoursEachCaptureAfterTheExpandedTabAndAClickSelectsTheNarrowestField) {
  openPaymentsStudio();
  CLineSurface& source = *studio().sourceView();
  // The tab at column 8 takes four columns: everything after it moves three to the right.
  EXPECT_EQ(source.text(), u"10:00:00    ERROR svc.Pay 42 x7 payment failed");
  std::vector<std::tuple<std::uint64_t, std::uint64_t, int>> runs;
  for (const SurfaceSpan& run : source.colourRuns()) runs.emplace_back(run.start, run.end, run.value);
  // Timestamp 15, an error level 6, the logger 1, numbers 3 (the failed one too); the message is not
  // coloured, and the extracted word inside it is coloured as any other field.
  EXPECT_EQ(runs, (std::vector<std::tuple<std::uint64_t, std::uint64_t, int>>{
                      {0, 8, 15}, {12, 17, 6}, {18, 25, 1}, {26, 28, 3}, {29, 31, 3}, {32, 39, 2}}));
  EXPECT_TRUE(source.marks().empty());

  // Right after the tab: the level, marked in SOURCE.
  clickSource(12);
  EXPECT_EQ(currentField(), "level");
  ASSERT_EQ(source.marks().size(), 1u);
  EXPECT_EQ(source.marks()[0].start, 12u);
  EXPECT_EQ(source.marks()[0].end, 17u);
  // Inside the message's first word two fields hold the text: the shorter one wins.
  clickSource(34);
  EXPECT_EQ(currentField(), "verb");
  clickSource(43);
  EXPECT_EQ(currentField(), "msg");
  ASSERT_EQ(source.marks().size(), 1u);
  EXPECT_EQ(source.marks()[0].start, 32u);
  EXPECT_EQ(source.marks()[0].end, 46u);

  // Choosing a row in the Fields list marks its text; a field that captured nothing clears the mark.
  studio().showSummary(false);
  QTreeWidget* fields = studio().fieldsList();
  fields->setCurrentItem(fields->topLevelItem(1));
  ASSERT_EQ(source.marks().size(), 1u);
  EXPECT_EQ(source.marks()[0].start, 12u);
  fields->setCurrentItem(fields->topLevelItem(6));
  EXPECT_TRUE(source.marks().empty());
}

TEST_F(FormatStudioPanesFrameTest, ADiagnosticClickedSelectsItsRecordTypeAndFocusesTheRowItNames) {
  openLog("payments.log", kPaymentsLog);
  chooseMenuItem(cmd::kCreateFormatForLog);
  // A second record type whose match pattern does not compile.
  std::string definition = kPaymentsFormat;
  definition.insert(definition.rfind(']'), R"J(, {"id": "broken", "match": "(x"})J");
  studio().importDefinition(utf8ToUtf16(folder.write("broken.vnkformat.json", definition)));
  ASSERT_TRUE(
      waitForPreviewOf([](const FormatPreview& preview) { return hasErrorDiagnostic(preview.diagnostics); }));
  QTreeWidget* diagnostics = studio().diagnosticsList();
  QTreeWidgetItem* broken = nullptr;
  for (int i = 0; i < diagnostics->topLevelItemCount(); ++i)
    if (diagnostics->topLevelItem(i)->text(1) == QStringLiteral("recordTypes[1].match.pattern"))
      broken = diagnostics->topLevelItem(i);
  ASSERT_NE(broken, nullptr) << ::testing::PrintToString(listColumn(diagnostics, 1));

  studio().activateWindow();
  diagnostics->scrollToItem(broken);
  QTest::mouseClick(diagnostics->viewport(), Qt::LeftButton, {},
                    diagnostics->visualItemRect(broken).center());
  EXPECT_EQ(studio().selection(), (StudioNode{static_cast<std::uint8_t>(StudioNodeKind::RecordType), 1, -1}));
  const CFormatStudio::EditorRow* pattern = row(34);
  ASSERT_NE(pattern, nullptr);
  EXPECT_TRUE(waitForQtCondition([&] { return QApplication::focusWidget() == pattern->control; }));
}

TEST_F(FormatStudioPanesFrameTest, TheSplittersMoveWithTheMouseWithinTheirLimits) {
  openLog("jobs.log", kJobsLog);
  chooseMenuItem(cmd::kCreateFormatForLog);
  studio().resize(1400, 860);
  ASSERT_TRUE(waitForQtCondition([&] { return studio().width() == 1400; }));
  EXPECT_EQ(studio().definitionWidth(), 480);
  const int firstSource = studio().sourceWidth();
  EXPECT_GT(firstSource, 160);

  const auto drag = [&](int which, int toX) {
    const QRect strip = studio().splitterRect(which);
    ASSERT_FALSE(strip.isEmpty());
    QTest::mousePress(&studio(), Qt::LeftButton, {}, strip.center());
    QTest::mouseMove(&studio(), QPoint(toX, strip.center().y()));
    QTest::mouseRelease(&studio(), Qt::LeftButton, {}, QPoint(toX, strip.center().y()));
    QApplication::processEvents();
  };
  drag(1, 600);
  EXPECT_EQ(studio().definitionWidth(), 600);
  EXPECT_EQ(studio().splitterRect(1).left(), 600);
  // The left column keeps 320 pixels; the right area keeps 520.
  drag(1, 100);
  EXPECT_EQ(studio().definitionWidth(), 320);
  drag(1, 1390);
  EXPECT_EQ(studio().definitionWidth(), 1400 - 520);

  drag(1, 480);
  const int sourceLeft = studio().sourceView()->mapTo(&studio(), QPoint(0, 0)).x();
  drag(2, sourceLeft + 300);
  EXPECT_EQ(studio().sourceWidth(), 300);
  EXPECT_EQ(studio().sourceView()->width(), 300);
  drag(2, sourceLeft + 10);
  EXPECT_EQ(studio().sourceWidth(), 160);
  // A press elsewhere drags nothing.
  QTest::mousePress(&studio(), Qt::LeftButton, {}, QPoint(4, 4));
  QTest::mouseMove(&studio(), QPoint(700, 4));
  QTest::mouseRelease(&studio(), Qt::LeftButton, {}, QPoint(700, 4));
  EXPECT_EQ(studio().definitionWidth(), 480);
}

// In restricted output the definition is exported below the output root only, named in the program's
// own save window.
TEST_F(FormatStudioPanesFrameTest, ExportInAForensicSessionLandsBelowTheOutputRootOnly) {
  openLog("jobs.log", kJobsLog);
  chooseMenuItem(cmd::kCreateFormatForLog);
  defineJobsFormat();
  struct NormalAgain {
    ~NormalAgain() { startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {}); }
  } normalAgain;
  const std::string root = folder.path("evidence");
  std::filesystem::create_directories(root);
  startForensicSession(PersistenceMode::RestrictedOutput,
                       OutputRootPair{utf8ToUtf16(root), utf8ToUtf16(root)}, folder.wide("data"), {});

  // More > Export Definition..., chosen with the keyboard once the menu shows.
  QTimer menuPoll;
  menuPoll.setInterval(10);
  bool menuSeen = false;
  QObject::connect(&menuPoll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr || menuSeen) return;
    menuSeen = true;
    for (QAction* action : menu->actions())
      if (action->text() == QStringLiteral("&Export Definition...")) menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  menuPoll.start();
  bool refusedOutside = false;
  ModalAnswers answers({[&](QWidget& dialog) {
    auto* save = dynamic_cast<CForensicSaveDlg*>(&dialog);
    ASSERT_NE(save, nullptr) << dialog.windowTitle().toStdString();
    save->nameEdit()->selectAll();
    QTest::keyClicks(save->nameEdit(), "../outside");
    refusedOutside = !save->saveButton()->isEnabled();
    save->nameEdit()->selectAll();
    QTest::keyClicks(save->nameEdit(), "jobs-export");
    ASSERT_TRUE(save->saveButton()->isEnabled()) << save->note()->text().toStdString();
    QTest::mouseClick(save->saveButton(), Qt::LeftButton);
  }});
  QTest::mouseClick(studioButton("M&ore \u25BE"), Qt::LeftButton);
  EXPECT_TRUE(menuSeen);
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_TRUE(refusedOutside);
  const std::string exported = root + "/jobs-export.vnkformat.json";
  EXPECT_TRUE(std::filesystem::exists(exported)) << toUtf8(studio().statusText());
  EXPECT_TRUE(studio().statusText().starts_with(u"Exported (definition only): "))
      << toUtf8(studio().statusText());
  EXPECT_FALSE(std::filesystem::exists(folder.path("outside.vnkformat.json")));
}

TEST(StudioSourceTest, EachCaptureTakesTheColourOfItsRoleOrType) {
  struct Case {
    SemanticRole role;
    FieldType type;
    std::optional<double> severity;
    std::u16string_view captured;
    std::uint8_t colour;
  };
  const Case cases[] = {
      {SemanticRole::Timestamp, FieldType::Text, std::nullopt, u"10:00", kSourceTimestampClass},
      {SemanticRole::Severity, FieldType::Text, std::nullopt, u"ERROR", kSourceErrorLevelClass},
      {SemanticRole::Severity, FieldType::Text, std::nullopt, u"WARN", kSourceWarningLevelClass},
      {SemanticRole::Severity, FieldType::Text, std::nullopt, u"INFO", kSourceOtherLevelClass},
      {SemanticRole::Severity, FieldType::Text, std::nullopt, u"whatever", kSourceOtherLevelClass},
      // A number mapped from the severity table wins over the word.
      {SemanticRole::Severity, FieldType::Text, 4.0, u"E", kSourceWarningLevelClass},
      {SemanticRole::Message, FieldType::Integer, std::nullopt, u"12", 0},
      {SemanticRole::None, FieldType::Decimal, std::nullopt, u"1.5", kSourceNumberClass},
      {SemanticRole::Logger, FieldType::Text, std::nullopt, u"a.B", kSourceLoggerClass},
      {SemanticRole::Host, FieldType::Text, std::nullopt, u"h", kSourceFieldClass},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sourceSpanClass(c.role, c.type, c.severity, c.captured), c.colour)
        << static_cast<int>(c.role) << " " << std::string(c.captured.begin(), c.captured.end());
}

FieldValue captured(std::u16string id, std::uint32_t begin, std::uint32_t end, SemanticRole role = {}) {
  FieldValue value;
  value.id = std::move(id);
  value.begin = begin;
  value.end = end;
  value.hasRange = true;
  value.role = role;
  return value;
}

// A header line before the record: the record's ranges count from its own start.
TEST(StudioSourceTest, OverlappingCapturesColourOnlyTheFirstAndOffsetsCountFromTheRecordStart) {
  FormatPreview preview;
  preview.sampleText = u"h\nabcdef";
  preview.recordStart = 2;
  preview.recordText = u"abcdef";
  preview.parse.values = {captured(u"outer", 0, 4), captured(u"inner", 1, 3), captured(u"after", 4, 6),
                          captured(u"bad", 5, 9)};
  const SourceDisplay display = buildSourceDisplay(preview);
  ASSERT_EQ(display.spans.size(), 2u);
  EXPECT_EQ(display.spans[0].start, 2u);
  EXPECT_EQ(display.spans[0].end, 6u);
  EXPECT_EQ(display.spans[1].start, 6u);
  EXPECT_EQ(display.spans[1].end, 8u);

  EXPECT_EQ(fieldAtDisplayOffset(preview, display.offsets, 4), std::optional<std::size_t>(1));
  EXPECT_EQ(fieldAtDisplayOffset(preview, display.offsets, 2), std::optional<std::size_t>(0));
  EXPECT_EQ(fieldAtDisplayOffset(preview, display.offsets, 0), std::nullopt);
}

}  // namespace
}  // namespace qv::app
