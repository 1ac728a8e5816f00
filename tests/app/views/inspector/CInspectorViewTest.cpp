/*
 * Drives a shown CInspectorView with models and checks what it lays out, paints, selects and
 * sends. The fixture owns the view and a sink widget set as its command target; tests hand over a
 * model through setContent, find click points in currentLayout, and read back the selection,
 * scroll position, callbacks and grabbed images. Some tests compare the repainted region and the
 * screen with a paint of the whole panel, others compare the view with a new one given the same
 * model. The theme is shared by all views, so the fixture sets it before the view is made, and
 * tests that change it put it back.
 */
#include "app/views/inspector/CInspectorView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/InspectorFonts.h"
#include "app/views/inspector/InspectorLayout.h"
#include "core/text/utf/Utf.h"
#include "support/window/PaintRegions.h"
#include "support/window/ScreenImage.h"
#include "ui/MenuDriver.h"
#include "ui/base/CommandEvent.h"
#include "ui/iconbutton/CIconButton.h"
#include "ui/icons/Glyph.h"
#include "ui/panelheader/CPanelHeader.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// Collects the commands the Inspector sends to the main window.
class InspectorCommandSink : public QWidget {
 public:
  // Kept in order of arrival, so a test checks the order of the commands as well as their number.
  std::vector<int> commands;

 protected:
  // Takes command events and reports them as handled; the rest go on to QWidget, so the sink still
  // behaves as an ordinary widget.
  bool event(QEvent* event) override {
    if (event->type() == ui::CommandEvent::eventType()) {
      // The type was compared just above, and that is what makes this cast valid.
      commands.push_back(static_cast<ui::CommandEvent*>(event)->command());
      return true;
    }
    return QWidget::event(event);
  }
};

// Builds the model that tests start from: File at index 0 with three rows and an action, Record at
// 1 with two field rows, Monitoring at 2 with one row. Tests address sections and rows by these
// indexes, so a row put in here shifts what they click and expect. The result is a separate copy
// that the caller may alter.
InspectorModel inspectorFileModel(std::u16string path = u"/var/log/app/server.log") {
  InspectorModel model;
  model.hasDocument = 1;
  model.viewId = 3;
  model.findAvailable = true;
  model.alertAvailable = true;
  model.name = u"server.log";
  model.folder = u"/var/log/app";
  model.path = std::move(path);
  model.live = true;
  InspectorSection file{InspectorSectionId::File, u"File", u"12 MB", {}, {}};
  file.add(u"Size", u"12,345,678 bytes");
  file.add(u"Encoding", u"UTF-8", InspectorAction::ChooseEncoding);
  file.add(u"Folder", u"/var/log/app");
  file.actions.push_back({u"Go To Time...", InspectorAction::GoToTime});
  InspectorSection record{InspectorSectionId::Record, u"Record", u"", {}, {}};
  InspectorRow& level = record.add(u"level", u"ERROR");
  level.isField = true;
  level.error = true;
  level.hasRange = true;
  // From 100 to 105 is five bytes, the length of ERROR, with the end excluded. A click on this row
  // has to report just this range; the msg row has none.
  level.rangeStart = 100;
  level.rangeEnd = 105;
  InspectorRow& text = record.add(u"msg", u"disk full");
  text.isField = true;
  InspectorSection monitoring{InspectorSectionId::Monitoring, u"Monitoring", u"off", {}, {}};
  monitoring.add(u"Background", u"Off", InspectorAction::BackgroundMonitoring);
  model.sections = {file, record, monitoring};
  return model;
}

// Gives a test a shown view of 360 by 700 whose commands go to sink. sink is declared before view,
// so the view, which points to it, is destroyed first.
class CInspectorViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The theme outlives a test, so it is set here to fix colours and sizes whatever ran before.
    // At 96 the scale is 1, and the pixel numbers in the tests count on that.
    ui::currentTheme().apply(false, 96);
    sink.resize(10, 10);
    view = std::make_unique<CInspectorView>();
    view->commandTarget = &sink;
    view->resize(360, 700);
    // The view has to be shown, as Qt reports a child of a hidden parent as not visible, and tests
    // ask the buttons for isVisible.
    view->show();
  }
  // The centre of a hit area of a kind, in client pixels.
  QPoint areaPoint(InspectorHitKind kind, std::size_t section, std::size_t row = kNoInspectorIndex) const {
    // Areas are kept in content coordinates, so the scroll position is taken away to get a
    // viewport point. The first match wins, and a row left at kNoInspectorIndex finds areas that
    // belong to no row, such as a section title. The layout is read at the time of the call, so
    // take the point again after anything that moves rows.
    for (const InspectorHitArea& area : view->currentLayout().areas) {
      if (area.hit.kind == kind && area.hit.section == section && area.hit.row == row)
        return area.rect.center() - QPoint(0, view->scrollPosition());
    }
    // This records a failure without ending the test; the caller goes on with the point (0, 0).
    ADD_FAILURE() << "no area";
    return {};
  }
  std::vector<std::string> badgeTexts() const {
    std::vector<std::string> out;
    for (const InspectorBadge& badge : view->badges()) out.push_back(toUtf8(badge.text));
    return out;
  }

  InspectorCommandSink sink;
  std::unique_ptr<CInspectorView> view;
};

// A section's summary takes only the room right of its title: a long time range is cut, never drawn
// over "Time range", at 1, 1.5 and 2 times the size.
TEST_F(CInspectorViewTest, ALongSummaryLeavesTheSectionTitleAlone) {
  for (const std::uint32_t dpi : {96u, 144u, 192u}) {
    ui::currentTheme().apply(false, dpi);
    // Puts the Time range section first, so its header is at index 0, and paints it with the given
    // summary. Nothing else differs between two calls at one scale.
    const auto paintedWith = [&](std::u16string summary) {
      InspectorModel model = inspectorFileModel();
      InspectorSection range{InspectorSectionId::TimeRange, u"Time range", std::move(summary), {}, {}};
      range.add(u"From", u"2026-03-01 08:00:00.000");
      model.sections.insert(model.sections.begin(), range);
      view->setContent(model);
      view->viewport()->repaint();
      return view->viewport()->grab().toImage();
    };
    // The picture with an empty summary is the reference: where the second one differs from it,
    // the summary was painted.
    const QImage bare = paintedWith(u"");
    const QImage summed = paintedWith(u"2026-03-01 08:00:00.000 - 2026-03-01 23:59:59.999 (15 h 59 min)");
    const InspectorSectionLayout& header = view->currentLayout().sections.at(0);
    // The layout counts in logical pixels and the image in device pixels, so the bounds below are
    // multiplied by this ratio.
    const qreal ratio = bare.devicePixelRatio();
    // The title starts at 30, scaled, and its width is measured in the section font. Up to this x
    // the two pictures must agree pixel for pixel.
    const int titleRight =
        ui::currentTheme().scale(30) +
        QFontMetrics(InspectorFonts::current(*view).section).horizontalAdvance(QStringLiteral("Time range"));
    for (int y = static_cast<int>(header.top * ratio);
         y < static_cast<int>((header.top + header.headerHeight) * ratio); ++y)
      for (int x = 0; x < static_cast<int>(titleRight * ratio); ++x)
        ASSERT_EQ(bare.pixel(x, y), summed.pixel(x, y)) << dpi << " at " << x << "," << y;
  }
  // Puts the scale back for what follows. A failed ASSERT above returns before this line, and then
  // the next SetUp does it.
  ui::currentTheme().apply(false, 96);
}

TEST_F(CInspectorViewTest, WithoutADocumentOnlyTheTwoCentredTextsShow) {
  const QImage image = view->viewport()->grab().toImage();
  // The button ids follow one another from kPauseButton to kMoreButton, which lets a loop reach
  // all of them.
  for (int id = CInspectorView::kPauseButton; id <= CInspectorView::kMoreButton; ++id)
    EXPECT_FALSE(view->button(id)->isVisible()) << id;
  EXPECT_TRUE(view->currentLayout().areas.empty());
  const QColor background = ui::currentTheme().window;
  // Tells whether a strip of the image holds a pixel that is not background; top is included and
  // bottom is not. The calls below place one text in 36 to 59 and the other in 60 to 99, with
  // empty strips above and below.
  const auto inked = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) != background) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(inked(36, 60));
  EXPECT_TRUE(inked(60, 100));
  EXPECT_FALSE(inked(0, 30));
  EXPECT_FALSE(inked(110, 300));
}

TEST_F(CInspectorViewTest, BadgesFollowTheLiveStateNewLinesAndMonitoring) {
  struct Case {
    bool live;
    std::uint64_t newLines;
    bool background;
    const char* warning;
    std::vector<std::string> badges;
  };
  // While live, 50 new lines give no badge; paused, 12,345 give "+12,345 new", and 0 gives none. A
  // warning comes before the state, and MONITORED comes last.
  const Case cases[] = {
      {true, 0, false, "", {"LIVE"}},
      {true, 50, false, "", {"LIVE"}},
      {false, 12'345, false, "", {"PAUSED", "+12,345 new"}},
      {false, 0, true, "File missing", {"File missing", "PAUSED", "MONITORED"}},
  };
  for (const Case& c : cases) {
    InspectorModel model = inspectorFileModel();
    model.live = c.live;
    model.newWhilePaused = c.newLines;
    model.background = c.background;
    model.warning = utf8ToUtf16(c.warning);
    // The same view takes the cases one after another, so badges left over from an earlier case
    // would fail the comparison.
    view->setContent(model);
    EXPECT_EQ(badgeTexts(), c.badges) << c.newLines;
  }
}

TEST_F(CInspectorViewTest, ThePauseButtonReadsGoLiveWhilePausedAndSendsItsCommand) {
  InspectorModel model = inspectorFileModel();
  model.live = false;
  view->setContent(model);
  ui::CIconButton* pause = view->button(CInspectorView::kPauseButton);
  EXPECT_TRUE(pause->isVisible());
  EXPECT_EQ(pause->text(), u"Go Live");
  EXPECT_EQ(pause->tooltip(), u"Follow the end of the file (F5)");
  EXPECT_EQ(pause->glyph(), ui::kGlyphPlay);
  // The same button object is checked again after the change: setContent updates it in place, so
  // the pointer taken above remains usable.
  model.live = true;
  view->setContent(model);
  EXPECT_EQ(pause->text(), u"Pause");
  EXPECT_EQ(pause->tooltip(), u"Pause following the end (Shift+F5)");
  EXPECT_EQ(pause->glyph(), ui::kGlyphPause);
  // The model is live again by now, so the first click sends 40061, the command of the Pause
  // state. Find and Alert add theirs in click order.
  QTest::mouseClick(pause, Qt::LeftButton);
  QTest::mouseClick(view->button(CInspectorView::kFindButton), Qt::LeftButton);
  QTest::mouseClick(view->button(CInspectorView::kAlertButton), Qt::LeftButton);
  EXPECT_EQ(sink.commands, (std::vector<int>{40061, 40025, 40130}));
}

TEST_F(CInspectorViewTest, FindAndAlertShowOnlyWhenTheModelAllowsThem) {
  InspectorModel model = inspectorFileModel();
  model.findAvailable = false;
  // Only findAvailable was turned off; the model still allows Alert, so hiding one button must
  // leave the others alone.
  view->setContent(model);
  EXPECT_FALSE(view->button(CInspectorView::kFindButton)->isVisible());
  EXPECT_TRUE(view->button(CInspectorView::kAlertButton)->isVisible());
  EXPECT_TRUE(view->button(CInspectorView::kMoreButton)->isVisible());
}

TEST_F(CInspectorViewTest, ANarrowPanelShowsTheFourButtonsAsIcons) {
  view->setContent(inspectorFileModel());
  // 150 is too narrow for the button texts, so the buttons fall back to icons.
  view->resize(150, 500);
  // Indexed by the id less kPauseButton: three buttons of 32, then kMoreButton with 28.
  const std::vector<int> widths{32, 32, 32, 28};
  for (int id = CInspectorView::kPauseButton; id <= CInspectorView::kMoreButton; ++id) {
    ui::CIconButton* button = view->button(id);
    EXPECT_TRUE(button->text().empty()) << id;
    EXPECT_EQ(button->width(), widths[static_cast<std::size_t>(id - CInspectorView::kPauseButton)]) << id;
  }
  // With room again the texts return, and the width is once more the measured one and not the
  // fixed 32 of the icon form.
  view->resize(600, 500);
  EXPECT_EQ(view->button(CInspectorView::kPauseButton)->text(), u"Pause");
  EXPECT_EQ(view->button(CInspectorView::kFindButton)->text(), u"Find");
  EXPECT_EQ(view->button(CInspectorView::kPauseButton)->width(),
            ui::measureControlWidth(*view->button(CInspectorView::kPauseButton)));
}

TEST_F(CInspectorViewTest, SectionsOpenByDefaultExceptMonitoringRotationAndEngine) {
  view->setContent(inspectorFileModel());
  EXPECT_TRUE(view->sectionOpen(0));
  EXPECT_TRUE(view->sectionOpen(1));
  EXPECT_FALSE(view->sectionOpen(2));
  // A closed section has no row layouts although the model holds a row for it, so code that walks
  // the layout must not count on one entry per model row.
  EXPECT_TRUE(view->currentLayout().sections[2].rows.empty());
  std::vector<std::uint32_t> masks;
  view->onSectionsToggled = [&masks](std::uint32_t mask) { masks.push_back(mask); };
  // The title area is looked up again for each click, since opening or closing a section changes
  // the layout.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                    areaPoint(InspectorHitKind::SectionTitle, 2));
  EXPECT_TRUE(view->sectionOpen(2));
  EXPECT_EQ(view->currentLayout().sections[2].rows.size(), 1u);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                    areaPoint(InspectorHitKind::SectionTitle, 2));
  EXPECT_FALSE(view->sectionOpen(2));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                    areaPoint(InspectorHitKind::SectionTitle, 0));
  EXPECT_FALSE(view->sectionOpen(0));
  // A bit is set while a section differs from its default. Opening Monitoring sets bit 5, closing
  // it again gives 0, and closing File, which is open by default, sets bit 0. The bit is not the
  // position in the model: Monitoring sits at index 2.
  EXPECT_EQ(masks, (std::vector<std::uint32_t>{1U << 5, 0, 1U << 0}));
}

TEST_F(CInspectorViewTest, UpAndDownMoveTheSelectionAmongRowsOfOpenSectionsAndStopAtTheEnds) {
  view->setContent(inspectorFileModel());
  view->setFocus();
  QTest::keyClick(view.get(), Qt::Key_Up);  // from nothing: the last row of an open section
  // Monitoring is closed, so its row is passed over and the last reachable row is msg, row 1 of
  // section 1.
  EXPECT_EQ(view->selection().section, 1u);
  EXPECT_EQ(view->selection().row, 1u);
  QTest::keyClick(view.get(), Qt::Key_Down);
  EXPECT_EQ(view->selection().row, 1u);  // stays at the end
  // The open sections hold 3 + 2 rows, so four steps lead from the last to the first. The other
  // two presses show that the selection stops there and does not wrap round.
  for (int i = 0; i < 6; ++i) QTest::keyClick(view.get(), Qt::Key_Up);
  EXPECT_EQ(view->selection().section, 0u);
  EXPECT_EQ(view->selection().row, 0u);
  QTest::keyClick(view.get(), Qt::Key_Down);
  EXPECT_EQ(view->selection().row, 1u);
}

TEST_F(CInspectorViewTest, RightClosesTheSelectedRowsSectionAndLeftChangesNothing) {
  view->setContent(inspectorFileModel());
  view->setFocus();
  // With nothing selected, Down takes the first row, which lies in section 0.
  QTest::keyClick(view.get(), Qt::Key_Down);
  ASSERT_TRUE(view->selection().hasRow());
  QTest::keyClick(view.get(), Qt::Key_Left);
  EXPECT_TRUE(view->sectionOpen(0));
  EXPECT_TRUE(view->selection().hasRow());
  // Closing the section takes the selected row out of the layout, so the selection is dropped with
  // it.
  QTest::keyClick(view.get(), Qt::Key_Right);
  EXPECT_FALSE(view->sectionOpen(0));
  EXPECT_FALSE(view->selection().hasRow());
  // Without a selection neither key does anything.
  QTest::keyClick(view.get(), Qt::Key_Left);
  QTest::keyClick(view.get(), Qt::Key_Right);
  EXPECT_FALSE(view->sectionOpen(0));
  // Right had no selected row to work from this time, so the open Record section must not have
  // been closed.
  EXPECT_TRUE(view->sectionOpen(1));
}

TEST_F(CInspectorViewTest, EnterRunsTheRowsActionAndCtrlCCopiesItsValue) {
  view->setContent(inspectorFileModel());
  view->setFocus();
  std::vector<InspectorAction> actions;
  std::vector<std::pair<std::u16string, std::u16string>> copies;
  // The callbacks are replaced by recorders, so the actions and the copied text are read from
  // local lists.
  view->onAction = [&actions](InspectorAction action, QPoint) { actions.push_back(action); };
  view->copyText = [&copies](const std::u16string& text, std::u16string_view words) {
    copies.emplace_back(text, std::u16string(words));
  };
  // The first Down selects Size, where Return must leave the list empty. The second selects
  // Encoding, so Return gives ChooseEncoding and Ctrl+C copies UTF-8.
  QTest::keyClick(view.get(), Qt::Key_Down);
  QTest::keyClick(view.get(), Qt::Key_Return);  // Size has no action
  QTest::keyClick(view.get(), Qt::Key_Down);
  QTest::keyClick(view.get(), Qt::Key_Return);
  QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(actions, (std::vector<InspectorAction>{InspectorAction::ChooseEncoding}));
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].first, u"UTF-8");
  // The second argument is the wording that names what was copied, apart from the copied text
  // itself.
  EXPECT_EQ(copies[0].second, u"the value");
}

TEST_F(CInspectorViewTest, ClicksSelectRowsRunLinksAndMarkFieldRanges) {
  view->setContent(inspectorFileModel());
  std::vector<InspectorAction> actions;
  std::vector<ByteRange> ranges;
  view->onAction = [&actions](InspectorAction action, QPoint) { actions.push_back(action); };
  view->onFieldSelected = [&ranges](ByteRange range) { ranges.push_back(range); };
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, areaPoint(InspectorHitKind::Row, 1, 0));
  EXPECT_EQ(view->selection().section, 1u);
  // The level row is a field with a range, so selecting it reports 100 to 105 exactly once.
  EXPECT_EQ(ranges, (std::vector<ByteRange>{{100, 105}}));
  // A click on a value link both selects its row and runs the row's action, here ChooseEncoding.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                    areaPoint(InspectorHitKind::ValueLink, 0, 1));
  EXPECT_EQ(view->selection().row, 1u);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                    areaPoint(InspectorHitKind::ValueLink, kNoInspectorIndex));  // the folder
  for (const InspectorHitArea& area : view->currentLayout().areas) {
    // This rect is in content coordinates and is clicked as it stands, which fits while the view
    // is scrolled to 0.
    if (area.hit.kind == InspectorHitKind::SectionAction)
      QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, area.rect.center());
  }
  EXPECT_EQ(actions,
            (std::vector<InspectorAction>{InspectorAction::ChooseEncoding, InspectorAction::RevealInExplorer,
                                          InspectorAction::GoToTime}));
  // Still one range: the Encoding row, the folder link and the section action have none to report.
  EXPECT_EQ(ranges.size(), 1u);
}

TEST_F(CInspectorViewTest, AFiftyLineValueWrapsToTwelveLinesAndItsTooltipIsCut) {
  InspectorModel model = inspectorFileModel();
  std::u16string value;
  for (int i = 0; i < 50; ++i)
    value += u"line " + utf8ToUtf16(std::to_string(i)) + std::u16string(40, u'z') + u"\n";
  // File already has rows 0 to 2, so this row gets index 3, which the tooltip lookup below uses.
  InspectorRow& row = model.sections[0].add(u"Text", value);
  row.wrap = true;
  view->setContent(model);
  const InspectorRowLayout& layout = view->currentLayout().sections[0].rows.back();
  EXPECT_EQ(layout.lines, 12);
  const std::u16string tip = view->tooltipAt(areaPoint(InspectorHitKind::Row, 0, 3));
  // The limit of 1,000 covers the label too. The fifty lines come to 2,390 characters, and the
  // text starts with "Text: " before the value, so both checks hold only for a cut made after
  // joining them.
  EXPECT_EQ(tip.size(), 1'000u);
  EXPECT_EQ(tip.substr(0, 12), u"Text: line 0");
  // A short row shows no tooltip; the folder shows the path.
  EXPECT_EQ(view->tooltipAt(areaPoint(InspectorHitKind::Row, 0, 0)), u"");
  EXPECT_EQ(view->tooltipAt(areaPoint(InspectorHitKind::ValueLink, kNoInspectorIndex)),
            u"/var/log/app/server.log");
}

TEST_F(CInspectorViewTest, ANewModelForAnotherDocumentScrollsToTheTopAndDropsTheSelection) {
  InspectorModel model = inspectorFileModel();
  // Sixty rows more than the usual two make the content taller than the 700 pixels of the view,
  // without which there would be nothing to scroll.
  for (int i = 0; i < 60; ++i) model.sections[1].add(u"row", utf8ToUtf16(std::to_string(i)));
  view->setContent(model);
  view->setFocus();
  // Up from no selection goes to the last row, which the view has to scroll to in order to show
  // it.
  QTest::keyClick(view.get(), Qt::Key_Up);  // the last row, scrolled into view
  EXPECT_GT(view->scrollPosition(), 0);
  const int scrolled = view->scrollPosition();
  view->setContent(model);  // the same document: kept
  EXPECT_EQ(view->scrollPosition(), scrolled);
  EXPECT_TRUE(view->selection().hasRow());
  // Another file of the same folder and the same rows: the bar and the buttons go to the top too.
  InspectorModel other = model;
  // A different path makes this another document, though the folder and the rows are the same.
  other.path = u"/var/log/app/other.log";
  other.name = u"other.log";
  view->setContent(other);
  EXPECT_EQ(view->scrollPosition(), 0);
  EXPECT_EQ(view->verticalScrollBar()->value(), 0);
  EXPECT_FALSE(view->selection().hasRow());
  // A view that was never scrolled is the reference: a button or the bar left at the old offset
  // would show as a difference between the pictures.
  CInspectorView fresh;
  fresh.resize(view->size());
  fresh.show();
  fresh.setContent(other);
  // Lets pending layout and paint work finish before the pictures are compared.
  QApplication::processEvents();
  EXPECT_EQ(view->viewport()->grab().toImage(), fresh.viewport()->grab().toImage());
}

TEST_F(CInspectorViewTest, TheModelCanAskForTheCaretsFieldToBeSelected) {
  InspectorModel model = inspectorFileModel();
  // The model names the field by section and row index, here msg, and setContent selects it
  // without a click or key.
  model.selectedSection = 1;
  model.selectedRow = 1;
  view->setContent(model);
  EXPECT_EQ(view->selection().section, 1u);
  EXPECT_EQ(view->selection().row, 1u);
}

TEST_F(CInspectorViewTest, AHugeModelScrollsByKeysWheelAndBar) {
  InspectorModel model = inspectorFileModel();
  // Ten thousand rows give far more than one page, so a page step and the end position are not cut
  // short by the content's height.
  for (int i = 0; i < 10'000; ++i) model.sections[0].add(u"row", utf8ToUtf16(std::to_string(i)));
  view->setContent(model);
  view->setFocus();
  const int page = view->viewport()->height();
  QTest::keyClick(view.get(), Qt::Key_PageDown);
  // Page Down moves by exactly the height of the viewport.
  EXPECT_EQ(view->scrollPosition(), page);
  QTest::keyClick(view.get(), Qt::Key_End);
  // The last position shows the end of the content at the lower edge, hence the height less one
  // page. The scroll bar has to hold the same value as the view.
  const int bottom = view->currentLayout().contentHeight - page;
  EXPECT_EQ(view->scrollPosition(), bottom);
  EXPECT_EQ(view->verticalScrollBar()->value(), bottom);
  QTest::keyClick(view.get(), Qt::Key_Home);
  EXPECT_EQ(view->scrollPosition(), 0);
  // An angle delta of -120 is one notch downwards; the empty pixel delta leaves the angle as the
  // only measure of the movement.
  QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &wheel);
  // One notch moves by the system's number of lines, at most 10, with 22 pixels to a line. With 3
  // lines that is 66, and the single step of the bar below brings it to 88.
  EXPECT_EQ(view->scrollPosition(), std::min(QApplication::wheelScrollLines(), 10) * 22);
  view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(view->scrollPosition(), std::min(QApplication::wheelScrollLines(), 10) * 22 + 22);
  // The buttons move with the content.
  EXPECT_LT(view->button(CInspectorView::kPauseButton)->y(), view->currentLayout().buttonTop);
}

TEST_F(CInspectorViewTest, TheRowMenuOffersCopiesAndFieldActions) {
  view->setContent(inspectorFileModel());
  std::vector<FieldAction> fieldActions;
  view->onFieldAction = [&fieldActions](FieldAction action, const InspectorRow& row) {
    fieldActions.push_back(action);
    EXPECT_EQ(row.label, u"level");
  };
  // The right click selects the row; the menu itself is asked for by the event sent below.
  QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier,
                    areaPoint(InspectorHitKind::Row, 1, 0));
  ASSERT_EQ(view->selection().section, 1u);
  QStringList texts;
  // Registered before the event is sent, because texts is read straight after sendEvent and the
  // menu has to be dealt with by then.
  ui::test::whenMenuOpens([&texts](QMenu& menu) {
    for (QAction* action : menu.actions()) {
      if (!action->isSeparator()) texts.push_back(action->text());
    }
    // The texts are collected first, since Return on the active item triggers it and ends the
    // menu.
    for (QAction* action : menu.actions()) {
      if (action->text() == QStringLiteral("Find &Field = Value")) menu.setActiveAction(action);
    }
    QTest::keyClick(&menu, Qt::Key_Return);
  });
  // With the Keyboard reason the menu belongs to the selected row, level, although the point (5,
  // 5) does not lie on it. The check in onFieldAction relies on that.
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                          view->viewport()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(view.get(), &event);
  const QStringList expected{QStringLiteral("Copy &Value\tCtrl+C"),
                             QStringLiteral("Copy Field &Name"),
                             QStringLiteral("Copy &Field and Value"),
                             QStringLiteral("Find This &Value"),
                             QStringLiteral("Find Records with This F&ield"),
                             QStringLiteral("Find &Field = Value"),
                             QStringLiteral("Find Value in F&older..."),
                             QStringLiteral("Create Alert for This V&alue..."),
                             QStringLiteral("Create Alert for Field = Val&ue...")};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(fieldActions, (std::vector<FieldAction>{FieldAction::FindFieldValue}));
}

TEST_F(CInspectorViewTest, CopyTextsJoinNameAndValueAsTheRowKindWants) {
  InspectorRow field;
  field.label = u"user";
  field.value = u"ann…";
  // The shown value is cut, so the copy must come from fullValue. The property below leaves
  // fullValue empty, and then value is what gets copied.
  field.fullValue = u"annabel";
  field.isField = true;
  InspectorRow property;
  property.label = u"Size";
  property.value = u"12 bytes";
  EXPECT_EQ(CInspectorView::copyValueText(field), u"annabel");
  // A field joins as name=value, a plain property as "name: value"; isField decides.
  EXPECT_EQ(CInspectorView::copyNameAndValueText(field), u"user=annabel");
  EXPECT_EQ(CInspectorView::copyNameAndValueText(property), u"Size: 12 bytes");
}

TEST_F(CInspectorViewTest, TheSelectedRowIsPaintedInTheSelectionColourWhileFocused) {
  view->setContent(inspectorFileModel());
  // The focus event is sent directly, so the selection colour does not depend on the desktop
  // making the window active.
  QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(view.get(), &focusIn);
  QTest::keyClick(view.get(), Qt::Key_Down);
  const QPoint inRow = areaPoint(InspectorHitKind::Row, 0, 0);
  const QImage image = view->viewport()->grab().toImage();
  // Four pixels from the right edge lie past the short value, so this reads the row's background
  // and shows that the selection fills the full width.
  EXPECT_EQ(image.pixelColor(view->viewport()->width() - 4, inRow.y()), ui::currentTheme().selection);
  const QPoint other = areaPoint(InspectorHitKind::Row, 1, 1);
  EXPECT_EQ(image.pixelColor(view->viewport()->width() - 4, other.y()), ui::currentTheme().window);
}

TEST_F(CInspectorViewTest, ThePanelsHeaderButtonsSendTheInspectorCommands) {
  CInspectorPanel panel;
  panel.commandTarget = &sink;
  panel.resize(300, 500);
  panel.show();
  // The view begins below the header, which takes the first 30 pixels.
  EXPECT_EQ(panel.view()->geometry().top(), 30);
  ui::CIconButton* collapse = panel.header()->collapseButton();
  ui::CIconButton* hide = panel.header()->closeButton();
  QTest::mouseClick(collapse, Qt::LeftButton, {}, collapse->rect().center());
  QTest::mouseClick(hide, Qt::LeftButton, {}, hide->rect().center());
  // Collapse sends 40301 and close sends 40051, in click order.
  EXPECT_EQ(sink.commands, (std::vector<int>{40301, 40051}));
}

// A new record under the caret repaints the rows whose texts changed; the screen shows what a paint
// of the whole panel shows, and a change of more than texts repaints the whole panel.
TEST_F(CInspectorViewTest, ANewRecordRepaintsItsRowsAndTheScreenShowsTheWholePanel) {
  // A window that is not exposed gets no paint events, and then the recorded regions would say
  // nothing.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  view->setContent(inspectorFileModel());
  // Several rounds let the first paints and anything they queue run out before recording starts.
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  test::PaintRegions paints;
  view->viewport()->installEventFilter(&paints);
  const auto onScreen = [&] { return test::shownOnScreen(*view->viewport()); };
  const auto fullPaint = [&] { return test::paintedWhole(*view->viewport()); };

  // The same sections and row counts with other values: only the first two rows of Record differ,
  // in text and in the error mark.
  InspectorModel next = inspectorFileModel();
  next.sections[1].rows[0].value = u"WARN";
  next.sections[1].rows[0].error = false;
  next.sections[1].rows[1].value = u"disk nearly full";
  view->setContent(next);
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  // Both changed rows have to arrive in one paint; a second paint event would make this fail.
  ASSERT_EQ(paints.regions.size(), 1u);
  const QRect renewed = paints.regions.front().boundingRect();
  const InspectorSectionLayout& record = view->currentLayout().sections[1];
  EXPECT_EQ(renewed.top(), record.rows[0].top - view->scrollPosition());
  // The viewport is about 700 high, so a quarter is some 175 pixels, ample for two rows and far
  // less than the whole panel.
  EXPECT_LT(renewed.height(), view->viewport()->height() / 4);
  // The region says what was painted anew; this comparison says it was enough, as a stale pixel
  // would differ from the full paint.
  EXPECT_EQ(onScreen(), fullPaint());

  // The second part starts from an empty list, so front() is the first paint of the next change.
  paints.regions.clear();
  next.name = u"other.log";
  next.sections[2].rows.push_back(next.sections[2].rows[0]);
  view->setContent(next);
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  ASSERT_FALSE(paints.regions.empty());
  EXPECT_EQ(paints.regions.front().boundingRect(), view->viewport()->rect());
  EXPECT_EQ(onScreen(), fullPaint());
}

// The window hands the panel the same model several times a frame: nothing is laid out or painted again,
// and a field the model asks to be selected is selected again after the user picked another row.
TEST_F(CInspectorViewTest, TheSameModelAgainRepaintsNothingAndKeepsTheCaretsFieldSelected) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  InspectorModel model = inspectorFileModel();
  model.selectedSection = 1;
  model.selectedRow = 1;
  view->setContent(model);
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  test::PaintRegions paints;
  view->viewport()->installEventFilter(&paints);

  // An equal model must cost no paint at all, so the list stays empty even after the events have
  // run.
  view->setContent(model);
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  EXPECT_TRUE(paints.regions.empty());

  // The user moves the selection from msg to level, while the model goes on asking for msg.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, areaPoint(InspectorHitKind::Row, 1, 0));
  ASSERT_EQ(view->selection().row, 0u);
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  // The click has painted too. Its regions are dropped after the rounds above, so what is recorded
  // from here comes from setContent.
  paints.regions.clear();
  view->setContent(model);
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  // The model is equal to the one before and the selection still returns to row 1, so a shortcut
  // for equal models must come after the requested selection is applied.
  EXPECT_EQ(view->selection().section, 1u);
  EXPECT_EQ(view->selection().row, 1u);
  EXPECT_FALSE(paints.regions.empty());
  EXPECT_EQ(test::shownOnScreen(*view->viewport()), test::paintedWhole(*view->viewport()));
}

// A pause, a row more in the record, a section laid out anew at its height and a new summary repaint the
// badges, that section, what lies below the new row and the summary; the title, the section titles and
// the rows above stay, and the screen shows what a paint of the whole panel shows.
TEST_F(CInspectorViewTest, AChangeThatMovesRowsRepaintsFromTheMoveDown) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  view->setContent(inspectorFileModel());
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  test::PaintRegions paints;
  view->viewport()->installEventFilter(&paints);
  // The two flags say whether the first File row and the File title belong to the repainted
  // region; the title's flag is false unless a case sets it.
  struct Change {
    const char* what;
    void (*apply)(InspectorModel&);
    bool fileRepainted;
    bool fileTitleRepainted = false;
  };
  const Change changes[] = {
      {"paused", [](InspectorModel& model) { model.live = false; }, false},
      {"a row more", [](InspectorModel& model) { model.sections[1].add(u"Selection", u"5 B"); }, false},
      {"longer label", [](InspectorModel& model) { model.sections[0].rows[0].label = u"Size on the disk"; },
       true, true},
      {"summary", [](InspectorModel& model) { model.sections[0].summary = u"13,000,000 MB"; }, false},
  };
  // One model goes through the whole loop, so the changes add up: the summary case runs on a
  // paused model with an extra row and the longer label.
  InspectorModel model = inspectorFileModel();
  for (const Change& change : changes) {
    paints.regions.clear();
    change.apply(model);
    view->setContent(model);
    for (int round = 0; round < 3; ++round) QApplication::processEvents();
    ASSERT_EQ(paints.regions.size(), 1u) << change.what;
    const QRegion& renewed = paints.regions.front();
    const InspectorLayout& layout = view->currentLayout();
    // The document's name is at the top and none of the changes touch it, so it must stay out of
    // the region in each case.
    EXPECT_FALSE(renewed.contains(QPoint(5, layout.nameTop + 2))) << change.what;
    EXPECT_EQ(renewed.contains(QPoint(5, layout.sections[0].rows[0].top + 2)), change.fileRepainted)
        << change.what;
    // The title text starts at 30, scaled, so 32 lies just inside it. The summary stands to its
    // right, which is why a new summary leaves this point alone.
    const QPoint fileTitle(ui::currentTheme().scale(32),
                           layout.sections[0].top + layout.sections[0].headerHeight / 2);
    EXPECT_EQ(renewed.contains(fileTitle), change.fileTitleRepainted) << change.what;
    EXPECT_EQ(test::shownOnScreen(*view->viewport()), test::paintedWhole(*view->viewport())) << change.what;
  }
}

// What a layout gives every row and hit area, as text a failure prints.
std::vector<std::string> layoutFacts(const InspectorLayout& layout) {
  // Two layouts compare equal here only if sections, rows and areas also come in the same order,
  // with the total height last. Comparing strings lets a failure show which entry differs.
  std::vector<std::string> out;
  for (const InspectorSectionLayout& section : layout.sections) {
    out.push_back("section " + std::to_string(section.top) + ".." + std::to_string(section.bottom) +
                  " label " + std::to_string(section.labelWidth) + (section.open ? " open" : " closed"));
    for (const InspectorRowLayout& row : section.rows)
      out.push_back("row " + std::to_string(row.top) + "+" + std::to_string(row.height) + " " +
                    std::to_string(row.valueLeft) + "-" + std::to_string(row.valueRight) + " lines " +
                    std::to_string(row.lines) + (row.labelCut ? " cut label" : "") + " area " +
                    std::to_string(row.area));
  }
  for (const InspectorHitArea& area : layout.areas)
    out.push_back("area " + std::to_string(static_cast<int>(area.hit.kind)) + " " +
                  std::to_string(area.hit.section) + "/" + std::to_string(area.hit.row) + " " +
                  std::to_string(area.rect.x()) + "," + std::to_string(area.rect.y()) + " " +
                  std::to_string(area.rect.width()) + "x" + std::to_string(area.rect.height()) +
                  (area.shortened ? " shortened" : ""));
  out.push_back("height " + std::to_string(layout.contentHeight));
  return out;
}

// A caret move brings the same rows with other values: the panel then lays out, hits and shows exactly
// what a fresh view given the new model does, whether only one-line values changed or the rows moved.
TEST_F(CInspectorViewTest, NewValuesLayOutAsInAFreshView) {
  const std::u16string tooLong =
      u"a value far too long for the room the panel gives it, cut at its end with an ellipsis";
  // The lambdas capture nothing, as a plain function pointer requires, so the long text is passed
  // to them as an argument.
  struct Change {
    const char* what;
    void (*apply)(InspectorModel&, const std::u16string&);
  };
  // Rows of section 1 as the loop below builds them: 0 level, 1 msg, 2 host with the cut value, 3
  // the cut label, 4 the wrapped stack.
  const Change changes[] = {
      {"a value grows past its room",
       [](InspectorModel& model, const std::u16string& text) { model.sections[1].rows[1].value = text; }},
      {"a cut value gets short",
       [](InspectorModel& model, const std::u16string&) { model.sections[1].rows[2].value = u"short"; }},
      {"a link's value changes width",
       [](InspectorModel& model, const std::u16string& text) { model.sections[0].rows[1].value = text; }},
      {"a link's value gets short",
       [](InspectorModel& model, const std::u16string&) { model.sections[0].rows[1].value = u"A"; }},
      {"a row with a cut label",
       [](InspectorModel& model, const std::u16string&) { model.sections[1].rows[3].value = u"other"; }},
      {"a wrapped value takes more lines",
       [](InspectorModel& model, const std::u16string& text) {
         // The text twice over needs more lines than "one line" did, so the row grows and what
         // lies below it moves.
         model.sections[1].rows[4].value = text + text;
       }},
      {"a label changes",
       [](InspectorModel& model, const std::u16string&) { model.sections[1].rows[0].label = u"severity"; }},
      {"a row comes",
       [](InspectorModel& model, const std::u16string&) { model.sections[1].add(u"thread", u"main"); }},
      {"the view pauses and loses Find",
       [](InspectorModel& model, const std::u16string&) {
         // Paused state, button row and a value change in one step, so a path for changed values
         // alone would leave the buttons and badges out of date.
         model.live = false;
         model.findAvailable = false;
         model.sections[1].rows[1].value = u"disk fine";
       }},
      {"a closed section changes",
       [](InspectorModel& model, const std::u16string& text) {
         // Section 2 is closed in both views, so neither the longer value nor the extra row may
         // turn up in the row layouts.
         model.sections[2].rows[0].value = text;
         model.sections[2].add(u"Checks", u"every second");
       }},
  };
  for (const Change& change : changes) {
    // Built anew for each change, so unlike the loop in the test before, no change builds on
    // another.
    InspectorModel model = inspectorFileModel();
    model.sections[1].add(u"host", tooLong);
    model.sections[1].add(u"a label too long for its column", u"value");
    model.sections[1].add(u"stack", u"one line").wrap = true;
    view->setContent(model);
    (void)view->viewport()->grab();
    // The grab above has painted the first model, so measured and cut texts exist by now and the
    // change has to replace them.
    change.apply(model, tooLong);
    view->setContent(model);
    QApplication::processEvents();
    CInspectorView fresh;
    fresh.resize(view->size());
    // Shown, so that its viewport has the size of the shown view's.
    fresh.show();
    fresh.setContent(model);
    QApplication::processEvents();
    // The layout is compared before the picture, as its text tells where two views part, while an
    // image can only say that they do.
    EXPECT_EQ(layoutFacts(view->currentLayout()), layoutFacts(fresh.currentLayout())) << change.what;
    EXPECT_EQ(view->viewport()->grab().toImage(), fresh.viewport()->grab().toImage()) << change.what;
  }
}

// The view keeps measured and prepared texts from paint to paint: after a change of text, width or
// theme (colours, or the scale and with it the fonts) it shows what a new view given the same shows.
TEST_F(CInspectorViewTest, AfterAChangeThePanelLooksAsAFreshOneDoes) {
  // apply gets the view and the model, since a case may change either one, or only the theme.
  struct Change {
    const char* what;
    void (*apply)(CInspectorView&, InspectorModel&);
  };
  const Change changes[] = {
      {"text",
       [](CInspectorView&, InspectorModel& model) { model.sections[1].rows[1].value = u"disk fine"; }},
      {"width", [](CInspectorView& shown, InspectorModel&) { shown.resize(250, 700); }},
      {"dark", [](CInspectorView&, InspectorModel&) { ui::currentTheme().apply(true, 96); }},
      {"scale", [](CInspectorView&, InspectorModel&) { ui::currentTheme().apply(false, 144); }},
  };
  for (const Change& change : changes) {
    // Undoes the width, dark and scale cases of an earlier round, so each case starts from the
    // same view.
    ui::currentTheme().apply(false, 96);
    view->resize(360, 700);
    InspectorModel model = inspectorFileModel();
    // A long value and label are cut: the cut texts are kept too.
    model.sections[1].add(u"a label too long for its column",
                          u"a value far too long for the room the panel "
                          u"gives it, cut at its end with an ellipsis");
    view->setContent(model);
    (void)view->viewport()->grab();
    change.apply(*view, model);
    // The host hands the model again when the theme changes.
    view->setContent(model);
    // The scroll bar shows or hides once the scroll area's layout ran.
    QApplication::processEvents();
    const QImage shown = view->viewport()->grab().toImage();
    // Made after the change, this view knows only the new theme, width and text, so a difference
    // comes from something the older view kept.
    CInspectorView fresh;
    fresh.resize(view->size());
    fresh.setContent(model);
    QApplication::processEvents();
    EXPECT_EQ(shown, fresh.viewport()->grab().toImage()) << change.what;
  }
  // The last case leaves the scale at 144; this returns the shared theme to the state the other
  // tests begin with.
  ui::currentTheme().apply(false, 96);
}

}  // namespace
}  // namespace qv::app
