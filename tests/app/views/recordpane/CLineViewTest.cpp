/*
 * Drives the record pane through a fake host and checks what a user would meet: texts, field rows,
 * menus, layout, painted pixels, and the calls that come back to the host. A test sets up the
 * settings it needs, calls open() with a format and raw bytes, then moves the caret or sends
 * commands and mouse or key events, and reads the result from the pane, the host's records or the
 * shared settings. Changes made to the host's view reach the pane when refresh() runs, so they are
 * followed by one. Menus never appear on screen, as a stub answers them with a preset command.
 */
#include "app/views/recordpane/CLineView.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "RecordPaneHost.h"
#include "app/views/linesurface/CLineSurface.h"
#include "app/views/recordpane/FieldListView.h"
#include "app/views/render/RenderContext.h"
#include "app/views/services/ViewTrace.h"
#include "app/views/summary/CSummaryView.h"
#include "support/window/PaintRegions.h"
#include "support/window/ScreenImage.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

using test::RecordPaneHost;

// Holds one host and one pane at a time, both replaced by open(), while the settings and the
// render context last for the whole test. A test can therefore open a second document and see what
// the settings carried over from the first. The members of the fixture are destroyed in reverse
// order, so the pane goes before its host, settings and context.
class CLineViewTest : public ::testing::Test {
 protected:
  // Builds a new host and pane for the given bytes and ends with a refresh, so the pane already
  // shows the record at the host's caret on return. Settings that should affect the first view
  // must be changed before this call.
  void open(FormatKind kind, std::string bytes, QSize size = QSize(900, 300)) {
    host = std::make_unique<RecordPaneHost>(kind, std::move(bytes));
    pane = std::make_unique<CLineView>(*context, settings);
    pane->setCallbacks(host->callbacks());
    pane->setExportService(host.get());
    // Stands in for the popup: it keeps a copy of the menu for the test to examine and returns
    // chooseInMenu as the user's choice. It captures the fixture, so a test can change the answer
    // between two menus without setting the runner again.
    pane->menuRunner = [this](const PaneMenu& menu, QPoint) {
      shownMenus.push_back(menu);
      return chooseInMenu;
    };
    pane->createWindow(nullptr);
    pane->resize(size);
    pane->show();
    pane->setActive(true);
    pane->refresh();
  }
  // Caret and anchor move together, which leaves no selection; a test that wants one sets the two
  // apart and refreshes by itself.
  void moveCaret(std::uint64_t position) {
    host->view.caret = host->view.anchor = position;
    pane->refresh();
  }
  // Reads the text through the list's model, by the row and column shown, so a filter or another
  // view changes what a given row returns.
  std::u16string cell(int row, int column) const {
    return ui::fromQString(pane->fieldList().model()->index(row, column).data().toString());
  }

  // Declared before the pane, so it is still alive while the pane, which was constructed with it,
  // is destroyed.
  std::unique_ptr<RenderContext> context = RenderContext::create().value();
  Settings settings;
  std::unique_ptr<RecordPaneHost> host;
  std::unique_ptr<CLineView> pane;
  std::vector<PaneMenu> shownMenus;
  // The command id the next menu returns. It stays at 0 in tests that want a menu recorded without
  // a command being run.
  int chooseInMenu = 0;
};

TEST_F(CLineViewTest, WithNoFileTheSurfacesSayWhereTheRecordAppears) {
  open(kFormatText, "x\n");
  host->open = false;
  pane->refresh();
  EXPECT_EQ(pane->headerTitle(), u"Record");
  EXPECT_EQ(pane->textSurface().placeholder(), u"No file - the record at the caret appears here.");
  EXPECT_TRUE(pane->statusText().empty());
  // Taken after the pane has settled into its empty state, so the second refresh must leave the
  // count of line reads exactly where it was.
  const int reads = host->lineReads;
  pane->refresh();  // nothing shown: nothing to do
  EXPECT_EQ(host->lineReads, reads);
  EXPECT_EQ(pane->toolKey(), u"line");
  EXPECT_EQ(pane->title(), u"Record");
}

TEST_F(CLineViewTest, EachFormatOpensInItsViewWithItsContent) {
  struct Case {
    FormatKind kind;
    std::string bytes;
    std::uint64_t caret;
    RecordViewKind view;
    std::u16string title;
  };
  // The carets are byte offsets into the whole document. In the text case the second line starts
  // at 11 with the tab, so 12 is the letter after it. In the CSV case the lines start at 0, 9 and
  // 16, so 17 lies in the row of bob.
  const Case cases[] = {
      {kFormatText, "first line\n\tsecond\x01line\n", 12, RecordViewKind::Text, u"Line"},
      {kFormatJsonl, "{\"level\":\"info\",\"user\":{\"id\":7,\"name\":\"ann\"}}\n", 3, RecordViewKind::Tree,
       u"JSON record"},
      {kFormatLogfmt, "level=info user=bob msg=\"hi there\"\n", 0, RecordViewKind::Fields, u"Record"},
      {kFormatCsv, "name,age\nann,41\nbob,7\n", 17, RecordViewKind::Fields, u"Row"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    open(c.kind, c.bytes);
    moveCaret(c.caret);
    EXPECT_EQ(pane->effectiveView(), c.view);
    EXPECT_EQ(pane->headerTitle(), c.title);
    EXPECT_NE(pane->statusText().find(u"Test format"), std::u16string::npos);
    switch (c.view) {
      case RecordViewKind::Text:
        // Tabs expanded to the tab width, controls as their Control Pictures signs.
        EXPECT_EQ(pane->textSurface().text(), u"    second\u2401line");
        EXPECT_TRUE(pane->textSurface().isVisible());
        // Offsets in the surface count displayed characters, not bytes: the caret is one byte into
        // the line, but the tab before it became four spaces, which gives 4.
        EXPECT_EQ(pane->textSurface().caret().offset, 4U);
        EXPECT_TRUE(pane->textSurface().caret().present);  // after the expanded tab
        break;
      case RecordViewKind::Tree:
        EXPECT_TRUE(pane->fieldList().isVisible());
        ASSERT_GE(pane->fieldRows().size(), 3U);
        EXPECT_EQ(cell(0, 0), u"level");
        // The Tree view has its values in column 2, whereas the Fields view checked after the loop
        // has them in column 1.
        EXPECT_EQ(cell(0, 2), u"info");
        break;
      default:
        EXPECT_TRUE(pane->fieldList().isVisible());
        EXPECT_TRUE(pane->filterEdit().isVisible());
        ASSERT_FALSE(pane->fieldRows().empty());
        break;
    }
  }
  // The CSV row's fields are named by the header line.
  EXPECT_EQ(cell(0, 0), u"name");
  // The pane still shows the last case of the loop here, the CSV row with the caret on it, so
  // these checks depend on CSV staying last in the table.
  EXPECT_EQ(cell(0, 1), u"bob");
  EXPECT_EQ(pane->fieldList().model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Column");
}

TEST_F(CLineViewTest, TreeShowsNestedStepsIndentedAndPrettyAndSummaryViews) {
  open(kFormatJsonl, "{\"level\":\"error\",\"msg\":\"disk full\",\"user\":{\"id\":7}}\n");
  ASSERT_EQ(pane->effectiveView(), RecordViewKind::Tree);
  // The names are gathered from every row and searched, so the test does not depend on where the
  // nested field stands in the list.
  std::vector<std::u16string> names;
  for (int row = 0; row < static_cast<int>(pane->fieldRows().size()); ++row) names.push_back(cell(row, 0));
  // One level of nesting puts three spaces before the name: id lies inside user.
  EXPECT_NE(std::find(names.begin(), names.end(), u"   id"), names.end());

  pane->setView(RecordViewKind::Pretty);
  EXPECT_TRUE(pane->textSurface().isVisible());
  EXPECT_NE(pane->textSurface().text().find(u"\n  \"msg\": \"disk full\""), std::u16string::npos);
  EXPECT_TRUE(pane->textSurface().selectable());
  // A chosen view is remembered as a pair of format name and view name, and the newest pair is at
  // the back.
  EXPECT_EQ(settings.line.modes.back(), LineMode(u"jsonl", u"pretty"));

  pane->setView(RecordViewKind::Summary);
  EXPECT_TRUE(pane->summaryView().isVisible());
  ASSERT_NE(pane->summaryView().surface(), nullptr);  // the message in its own line surface
  EXPECT_EQ(pane->summaryView().surface()->text(), u"disk full");

  pane->setView(RecordViewKind::Auto);  // Auto forgets the format's entry
  EXPECT_TRUE(settings.line.modes.empty());
  EXPECT_EQ(pane->viewButtonText(), u"View: Auto (Tree) \u25BE");
}

TEST_F(CLineViewTest, TheTextViewIsPaintedByTheLineSurface) {
  open(kFormatText, "hello world\n", QSize(600, 200));
  ASSERT_EQ(pane->effectiveView(), RecordViewKind::Text);
  CLineSurface& surface = pane->textSurface();
  // The grab paints the pane at once. It has to come before shownRows() is read, since the rows
  // examined below are the ones prepared by that paint.
  const QImage image = pane->grab().toImage();
  // The surface prepared the row it painted, and its ink lies in the surface's first row.
  ASSERT_GE(surface.shownRows().count, 1U);
  EXPECT_EQ(surface.shownRows().rows[0].text, u"hello world");
  const QPoint origin = surface.viewport()->mapTo(pane.get(), QPoint(0, 0));
  const QColor background = context->color(kViewBackground);
  // Counts the pixels in the first text row, between two character columns, that differ from the
  // background. Column 0 starts 2 pixels inside the surface, the same inset the click below adds.
  // The positions are those of the surface's viewport mapped into the pane, because the image is
  // of the whole pane.
  const auto inkBetween = [&](float fromColumn, float toColumn) {
    int ink = 0;
    const int rowHeight = static_cast<int>(context->metrics.lineHeight);
    for (int y = origin.y(); y < origin.y() + rowHeight; ++y) {
      for (int x = origin.x() + 2 + static_cast<int>(fromColumn * context->metrics.charWidth);
           x < origin.x() + 2 + static_cast<int>(toColumn * context->metrics.charWidth); ++x) {
        if (image.pixelColor(x, y) != background) ++ink;
      }
    }
    return ink;
  };
  EXPECT_GT(inkBetween(0, 11), 20);  // "hello world"
  // The text ends at column 11; starting at 14 leaves room for a caret drawn at the end of the
  // line.
  EXPECT_EQ(inkBetween(14, 30), 0);  // past the line's end, beyond the caret
  // A click in the surface puts the file view's caret on the byte under it.
  QTest::mouseClick(surface.viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(2 + static_cast<int>(6.2f * context->metrics.charWidth),
                           static_cast<int>(context->metrics.lineHeight / 2)));
  // The click lies 6.2 character widths into the text, a little right of the left edge of column
  // 6, so it lands on the w, which is byte 6 as the line starts at 0.
  EXPECT_EQ(host->carets, std::vector<std::uint64_t>({6}));
}

// Every step of a refresh and both paints are timed in the live trace under their kinds and steps.
TEST_F(CLineViewTest, TheRefreshStepsAndThePaintsAreTimed) {
  // The buffer is declared before the redirect and so outlives it, and both stand before open(),
  // or the steps of the first refresh would not be in the buffer.
  LiveTraceBuffer buffer(std::string("trace.csv"));
  ViewTraceRedirect redirect(buffer);
  settings.line.layout = 2;  // Split: the source surface is filled too
  // Remembering the summary for jsonl in advance makes the very first refresh build that view,
  // with no later switch adding steps of its own.
  settings.line.modes.emplace_back(u"jsonl", u"summary");
  open(kFormatJsonl, "{\"level\":\"error\",\"msg\":\"disk full\"}\n", QSize(700, 300));
  ASSERT_EQ(pane->effectiveView(), RecordViewKind::Summary);
  pane->grab();
  // Looks for an event of this kind and step anywhere in the buffer. The order of the events and
  // how often one occurs do not matter.
  const auto recorded = [&](ViewTraceKind kind, std::uint64_t step) {
    for (std::int64_t i = 0; i < buffer.count(); ++i) {
      const LiveTraceEvent& event = buffer.events()[i];
      if (event.kind == kind && event.value == step) return true;
    }
    return false;
  };
  for (std::uint64_t step = 1; step <= 6; ++step) EXPECT_TRUE(recorded(kTraceRecordPane, step)) << step;
  EXPECT_TRUE(recorded(kTraceOtherPaint, 4));  // a surface's paint
  EXPECT_TRUE(recorded(kTraceOtherPaint, 5));  // the header's
}

// The caret on the next record repaints the header's texts and the card's content, never the frame of
// the card's message surface nor the header's buttons; the screen shows what a paint of the whole pane
// shows.
TEST_F(CLineViewTest, ANewRecordRepaintsTheHeaderTextsAndTheScreenShowsTheWholePane) {
  // The first record is kept apart because its length is needed later: it is the offset at which
  // the second record starts.
  const std::string first = "{\"level\":\"error\",\"msg\":\"disk full\",\"user\":\"ann\"}\n";
  open(kFormatJsonl, first + "{\"level\":\"info\",\"msg\":\"disk checked again\",\"user\":\"bo\"}\n",
       QSize(700, 300));
  pane->setView(RecordViewKind::Summary);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
  // Lets the paints still pending from opening and from the change of view run out before the
  // filters go in, so that what they record stems from the caret move.
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  CLineSurface* message = pane->summaryView().surface();
  ASSERT_NE(message, nullptr);
  ASSERT_TRUE(message->isVisible());
  test::PaintRegions panePaints;
  test::PaintRegions framePaints;
  pane->installEventFilter(&panePaints);
  // The filter sits on the surface itself and not on its viewport. The new message text is painted
  // in the viewport, so that paint is not counted as one of the frame.
  message->installEventFilter(&framePaints);

  // Three bytes into the second record, which is enough to make it the record at the caret.
  moveCaret(first.size() + 3);
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  EXPECT_EQ(message->text(), u"disk checked again");
  const PaneGeometry& geometry = pane->geometryOfPane();
  ASSERT_FALSE(panePaints.regions.empty());
  // A bounding rectangle inside the header proves that the whole region is. The button is tested
  // with the region itself, since a bounding rectangle may span the button without any of it being
  // painted.
  for (const QRegion& region : panePaints.regions) {
    EXPECT_TRUE(geometry.header.contains(region.boundingRect()));
    EXPECT_FALSE(region.intersects(geometry.viewButton));
  }
  EXPECT_TRUE(framePaints.regions.empty());
  // Checks the other side of painting less: had a needed part been left out, the pixels on the
  // screen would differ from those of a full paint.
  EXPECT_EQ(test::shownOnScreen(*pane), test::paintedWhole(*pane));
}

TEST_F(CLineViewTest, TheSummaryMenuShowsTheFullMessageOrLess) {
  std::string message;
  // The doubled backslash puts the two characters of a JSON escape into the bytes, so the record
  // stays on one line of the file while its decoded message has thirty lines.
  for (int i = 0; i < 30; ++i) message += "step " + std::to_string(i) + " of the message\\n";
  open(kFormatJsonl, "{\"level\":\"error\",\"msg\":\"" + message + "\",\"user\":\"ann\"}\n", QSize(700, 500));
  pane->setView(RecordViewKind::Summary);
  CSummaryView& card = pane->summaryView();
  ASSERT_TRUE(card.isVisible());
  ASSERT_NE(card.surface(), nullptr);
  // Finds the message by the Copy link on its layout item. It is called afresh at every use, so no
  // item pointer from before a toggle is used after it.
  const auto messageItem = [&card]() -> const SummaryItem* {
    for (const SummaryLayoutItem& laid : card.items()) {
      if (laid.link == SummaryLink::Copy) return laid.item;
    }
    return nullptr;
  };
  ASSERT_NE(messageItem(), nullptr);
  // This is the length of the shown text in characters, not a number of lines; the expanded
  // message must not be shorter.
  const std::size_t collapsedLines = card.surface()->text().size();

  PaneMenu menu = pane->messageMenuItems(messageItem());
  ASSERT_NE(findPaneMenuItem(menu, kCmdToggleFullMessage), nullptr);
  EXPECT_EQ(findPaneMenuItem(menu, kCmdToggleFullMessage)->text, u"Show &Full Message");
  EXPECT_TRUE(findPaneMenuItem(menu, kCmdToggleFullMessage)->enabled);
  // Scrolled away from the top on purpose, so that the check for 0 after expanding shows that the
  // toggle resets the scroll position.
  card.updateScroll(40);
  chooseInMenu = kCmdToggleFullMessage;
  pane->messageMenu(messageItem(), QPoint());
  EXPECT_TRUE(card.expanded());
  EXPECT_EQ(card.scrollY(), 0);
  // The surface is 4 pixels plus its rows high. Collapsed it has exactly 6 rows, as checked
  // further down, so 7 or more means it has grown.
  EXPECT_GE(card.surfaceRect().height(), 4 + 7 * static_cast<int>(card.surface()->rowHeightPixels()));
  EXPECT_GE(card.surface()->text().size(), collapsedLines);
  EXPECT_EQ(findPaneMenuItem(pane->messageMenuItems(messageItem()), kCmdToggleFullMessage)->text,
            u"Show &Less");
  // chooseInMenu still holds the toggle command, so the same call now collapses the message again.
  pane->messageMenu(messageItem(), QPoint());
  EXPECT_FALSE(card.expanded());
  EXPECT_EQ(card.surfaceRect().height(), 4 + 6 * static_cast<int>(card.surface()->rowHeightPixels()));

  // A right click on a field of the card opens the field's menu; a click on it marks it in the file view.
  const SummaryLayoutItem* value = nullptr;
  // Takes the last value on the card that has a byte range, because a value without one could not
  // be marked in the file view.
  for (const SummaryLayoutItem& laid : card.items()) {
    if (laid.kind == SummaryItemKind::Value && laid.item != nullptr && laid.item->hasRange) value = &laid;
  }
  ASSERT_NE(value, nullptr);
  // Item rectangles are in the card's content, so the scroll position is taken off to get the
  // point in the viewport where the mouse event goes.
  const QPoint at = value->rect.center() - QPoint(0, card.scrollY());
  shownMenus.clear();
  chooseInMenu = 0;
  QTest::mouseClick(card.viewport(), Qt::RightButton, Qt::NoModifier, at);
  ASSERT_EQ(shownMenus.size(), 1U);
  EXPECT_NE(findPaneMenuItem(shownMenus[0], kCmdCopyValue), nullptr);
  // Cleared so that the count below covers the left click alone.
  host->selected.clear();
  QTest::mouseClick(card.viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(host->selected.size(), 1U);
}

TEST_F(CLineViewTest, PrettyOfATextLineShowsItsPlaceholder) {
  settings.line.modes.emplace_back(u"jsonl", u"pretty");
  open(kFormatJsonl, "not json at all\n");
  // The remembered choice stays Pretty even though this record cannot be shown that way; the
  // surface is left empty and its placeholder gives the reason.
  EXPECT_EQ(pane->chosenView(), RecordViewKind::Pretty);
  EXPECT_EQ(pane->textSurface().text(), u"");
  EXPECT_EQ(pane->textSurface().placeholder(),
            u"This record is not a JSON value - Pretty shows JSON records.");
}

TEST_F(CLineViewTest, FollowsTheCaretAndSelectsTheFieldAtIt) {
  open(kFormatLogfmt, "a=1 b=2\nc=333 d=4\n");
  ASSERT_EQ(pane->effectiveView(), RecordViewKind::Fields);
  EXPECT_EQ(cell(0, 1), u"1");
  // The second line starts at byte 8 and has 9 bytes without its line feed. Byte 15 is thus column
  // 15 - 8 + 1 = 8 and lies in the second field, which is row 1.
  moveCaret(15);  // on "d=4" of the second line
  EXPECT_EQ(cell(0, 0), u"c");
  EXPECT_EQ(pane->selectedFieldRows(), std::vector<int>({1}));
  EXPECT_TRUE(host->selected.empty());  // the pane's own selection marks nothing
  EXPECT_EQ(pane->statusText(), u"Line 2  \u00B7  Col 8  \u00B7  9 B  \u00B7  2 fields  \u00B7  Test format");

  // Choosing a row marks its field in the file view.
  pane->fieldList().selectRow(0);
  ASSERT_EQ(host->selected.size(), 1U);
  // The range is in document bytes with its end excluded: c=333 takes bytes 8 to 12.
  EXPECT_EQ(host->selected[0], (ByteRange{8, 13}));

  // Split: the source side shows the caret's line with the caret and the selection marked.
  pane->setPaneLayout(PaneLayout::Split);
  EXPECT_EQ(settings.line.layout, 2);
  EXPECT_TRUE(pane->sourceSurface().isVisible());
  // Anchor 10 and caret 12 are document positions. With the line starting at 8 they become the
  // mark from 2 to 4 and the caret at 4 in the source surface.
  host->view.anchor = 10;
  host->view.caret = 12;
  pane->refresh();
  EXPECT_EQ(pane->sourceSurface().text(), u"c=333 d=4");
  EXPECT_EQ(pane->sourceSurface().caret().offset, 4U);
  ASSERT_EQ(pane->sourceSurface().marks().size(), 1U);
  EXPECT_EQ(pane->sourceSurface().marks()[0].start, 2U);
  EXPECT_EQ(pane->sourceSurface().marks()[0].end, 4U);
  // The way back from a displayed position to the document: 8 + 6 = 14, the d of the second field.
  EXPECT_EQ(pane->bytePositionOf(6), 14U);
}

TEST_F(CLineViewTest, SwitchingDocumentsRestoresTheRememberedView) {
  settings.line.modes.emplace_back(u"logfmt", u"text");
  settings.line.modes.emplace_back(u"logfmt", u"source");  // the last pair wins; source counts as Auto
  open(kFormatLogfmt, "a=1\n");
  EXPECT_EQ(pane->chosenView(), RecordViewKind::Auto);
  EXPECT_EQ(pane->effectiveView(), RecordViewKind::Fields);
  // Replaces the whole list, so the pair that counted as Auto is gone. The pane built by the next
  // open() takes its view from the one pair left.
  settings.line.modes = {{u"logfmt", u"text"}};
  open(kFormatLogfmt, "a=1\n");
  EXPECT_EQ(pane->effectiveView(), RecordViewKind::Text);
  EXPECT_EQ(pane->textSurface().text(), u"a=1");
}

TEST_F(CLineViewTest, CopyMenuOffersWhatTheViewHas) {
  open(kFormatJsonl, "{\"level\":\"info\",\"msg\":\"a\\tb\",\"tags\":[1]}\n");
  pane->setView(RecordViewKind::Fields);
  PaneMenu menu = pane->copyMenuItems();
  EXPECT_EQ(findPaneMenuItem(menu, kCmdCopySource)->text, u"Copy Source Line");
  EXPECT_FALSE(findPaneMenuItem(menu, kCmdCopySource)->enabled);  // the Fields view reads no line
  EXPECT_FALSE(findPaneMenuItem(menu, kCmdCopyPretty)->enabled);
  EXPECT_FALSE(findPaneMenuItem(menu, kCmdCopySelectedFields)->enabled);
  EXPECT_TRUE(findPaneMenuItem(menu, kCmdCopyFieldsJson)->enabled);
  EXPECT_EQ(findPaneMenuItem(menu, kCmdCopyDisplayed), nullptr);

  chooseInMenu = kCmdCopyFieldsJson;
  pane->copyMenu(QPoint());
  ASSERT_EQ(host->copies.size(), 1U);
  EXPECT_EQ(host->copies[0].second, u"the fields as JSON");
  EXPECT_EQ(host->copies[0].first.find(u"\"tags\""), std::u16string::npos);  // arrays left out
  // In JSON the tab inside the value stays escaped. In the tab-separated copy below it becomes a
  // space, since a real tab would split the value into two columns.
  EXPECT_NE(host->copies[0].first.find(u"\"msg\":\"a\\tb\""), std::u16string::npos);

  chooseInMenu = kCmdCopyFieldsTsv;
  pane->copyMenu(QPoint());
  EXPECT_NE(host->copies[1].first.find(u"msg\tstring\ta b"), std::u16string::npos);

  // Copy Summary needs the Summary view and a layout other than Source.
  pane->setView(RecordViewKind::Summary);
  EXPECT_TRUE(findPaneMenuItem(pane->copyMenuItems(), kCmdCopySummary)->enabled);
  pane->setPaneLayout(PaneLayout::Source);
  menu = pane->copyMenuItems();
  EXPECT_FALSE(findPaneMenuItem(menu, kCmdCopySummary)->enabled);
  EXPECT_TRUE(findPaneMenuItem(menu, kCmdCopySource)->enabled);  // the source side reads the line
  EXPECT_TRUE(pane->geometryOfPane().viewButton.isEmpty());
}

TEST_F(CLineViewTest, FieldMenuUsesTagWordsForFix) {
  // The literal is cut after each separator because a hex escape takes in every hex digit that
  // follows: written together, the separator and the 9 of the next tag would be read as one
  // character.
  open(kFormatFix,
       "8=FIX.4.2\x01"
       "9=40\x01"
       "35=D\x01"
       "55=IBM\x01"
       "10=123\x01\n");
  pane->setView(RecordViewKind::Fields);
  ASSERT_FALSE(pane->fieldRows().empty());
  // Looks the row up by its tag, so the test does not rely on which rows the pane lists before it.
  int row = -1;
  for (int r = 0; r < static_cast<int>(pane->fieldRows().size()); ++r) {
    if (cell(r, 0) == u"55") row = r;
  }
  ASSERT_GE(row, 0);
  const PaneMenu menu = pane->fieldMenuItems(row);
  EXPECT_EQ(findPaneMenuItem(menu, kCmdCopyName)->text, u"Copy Field &Name");
  EXPECT_EQ(findPaneMenuItem(menu, kCmdCopyNameValue)->text, u"Copy Tag=Value");
  EXPECT_EQ(findPaneMenuItem(menu, kCmdFieldActionBase + 1)->text, u"Find Same Ta&g");
  EXPECT_EQ(findPaneMenuItem(menu, kCmdFieldActionBase + 2)->text, u"Find Tag + Value");
  EXPECT_NE(findPaneMenuItem(menu, kCmdCopyTag), nullptr);
  EXPECT_TRUE(findPaneMenuItem(menu, kCmdShowInSource)->enabled);
  // rfind with position 0 can match at the start alone, so this tests a prefix and leaves the rest
  // of the title open.
  EXPECT_EQ(pane->headerTitle().rfind(u"FIX \u2014 ", 0), 0U);
  EXPECT_EQ(findPaneMenuItem(pane->copyMenuItems(), kCmdCopyDisplayed)->text,
            u"Copy Displayed Text (| separators)");

  pane->runCommand(kCmdCopyNameValue, row);
  EXPECT_EQ(host->copies.back(), std::make_pair(std::u16string(u"55=IBM"), std::u16string(u"tag=value")));
  pane->runCommand(kCmdFieldActionBase + 2, row);
  ASSERT_EQ(host->actions.size(), 1U);
  EXPECT_EQ(host->actions[0].first, FieldAction::FindFieldValue);
  EXPECT_EQ(host->actions[0].second, u"55|IBM");
  pane->runCommand(kCmdShowInSource, row);
  EXPECT_EQ(host->shownInViewer, 1);

  // Without a row only the list commands are offered.
  pane->fieldList().clearSelection();
  // A row of -1 stands for a menu opened beside the rows. The selection is cleared first, or Copy
  // Selected Fields could still be enabled.
  const PaneMenu empty = pane->fieldMenuItems(-1);
  EXPECT_EQ(empty.size(), 4U);
  EXPECT_FALSE(findPaneMenuItem(empty, kCmdCopySelectedFields)->enabled);
}

TEST_F(CLineViewTest, FilterAndExportNameTheFields) {
  open(kFormatLogfmt, "level=info user=Bob msg=\"x\"\n");
  pane->filterEdit().setText(QStringLiteral("BOB"));
  // fieldRows() holds the indexes of the fields in the record, not positions in the list: the one
  // row left is field 1, user. The match ignores case and looks at the value too.
  EXPECT_EQ(pane->fieldRows(), std::vector<std::uint64_t>({1}));
  pane->filterEdit().setText(QStringLiteral("zzz"));
  EXPECT_TRUE(pane->fieldRows().empty());
  EXPECT_EQ(pane->fieldList().emptyText(), u"No field matches the filter.");
  EXPECT_FALSE(findPaneMenuItem(pane->fieldMenuItems(-1), kCmdExportFields)->enabled);
  // The filter has to go before row 2 can be selected, as the list is empty while nothing matches.
  pane->filterEdit().clear();

  pane->fieldList().selectRow(2);
  pane->exportFields();
  ASSERT_EQ(host->exports.size(), 1U);
  const TableExportRequest& request = host->exports[0];
  EXPECT_EQ(request.name, u"fields");
  EXPECT_EQ(request.rowCount, 3U);
  EXPECT_EQ(request.selectedCount, 1U);
  // The request carries a function that builds the table on demand; its argument chooses between
  // the selected rows and all three.
  const RowTable all = request.makeTable(false);
  EXPECT_EQ(all.columns, (std::vector<std::u16string>{u"Key", u"Value"}));
  ASSERT_EQ(all.rows.size(), 3U);
  const RowTable chosen = request.makeTable(true);
  ASSERT_EQ(chosen.rows.size(), 1U);
  EXPECT_EQ(chosen.rows[0][0], u"msg");
}

TEST_F(CLineViewTest, ViewAndLayoutMenusCheckTheCurrentChoice) {
  open(kFormatCsv, "a,b\n1,2\n", QSize(700, 200));
  PaneMenu views = pane->viewMenuItems();
  ASSERT_EQ(views.size(), 4U);  // Auto, separator, Text, Fields
  EXPECT_EQ(views[0].text, u"Auto (Fields)");
  EXPECT_TRUE(views[0].checked);
  EXPECT_EQ(views[2].text, u"Text");
  EXPECT_EQ(views[3].text, u"Fields");
  const PaneMenu layouts = pane->layoutMenuItems();
  EXPECT_TRUE(layouts[1].checked);
  // The ids in the View menu are the base plus the number of the view, so an id does not depend on
  // the item's position in a menu that leaves out views the format lacks.
  chooseInMenu = kCmdViewBase + static_cast<int>(RecordViewKind::Text);
  pane->viewMenu();
  EXPECT_EQ(pane->effectiveView(), RecordViewKind::Text);
  EXPECT_EQ(settings.line.modes, (std::vector<LineMode>{{u"csv", u"text"}}));
  EXPECT_GE(host->settingsChanges, 1);
}

TEST_F(CLineViewTest, HeaderButtonsLineUpFromTheRightAndPaint) {
  open(kFormatLogfmt, "a=1\n", QSize(900, 200));
  pane->setFormatButton(u"logfmt", u"Chosen by content", true);
  const PaneGeometry& g = pane->geometryOfPane();
  EXPECT_EQ(g.header.height(), 28);
  // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the edge. From the
  // right, the gaps are 8 pixels to the pane's edge, 6 between buttons and 8 before the filter
  // box.
  EXPECT_EQ(g.viewButton.right() + 1, 900 - 8);
  EXPECT_EQ(g.layoutButton.right() + 1, g.viewButton.left() - 6);
  EXPECT_EQ(g.formatButton.right() + 1, g.layoutButton.left() - 6);
  EXPECT_EQ(g.filterBox.right() + 1, g.formatButton.left() - 8);
  EXPECT_EQ(g.filterBox.width(), 180);
  EXPECT_EQ(pane->formatButtonText(), u"Format: logfmt \u25BE");
  EXPECT_EQ(pane->fieldList().geometry(), g.recordSide);

  const QImage image = pane->grab().toImage();
  const ui::Theme& theme = ui::currentTheme();
  EXPECT_EQ(image.pixelColor(2, 2), theme.panel);    // the header's background
  // The header is 28 pixels high, so row 27 is its last one.
  EXPECT_EQ(image.pixelColor(2, 27), theme.border);  // its bottom line
  EXPECT_EQ(image.pixelColor(g.layoutButton.left() + 1, g.layoutButton.top() + 1), theme.pressed);

  // Source layout: no View button, no filter box.
  pane->setPaneLayout(PaneLayout::Source);
  EXPECT_TRUE(pane->geometryOfPane().viewButton.isEmpty());
  EXPECT_EQ(pane->geometryOfPane().layoutButton.right() + 1, 900 - 8);
  EXPECT_FALSE(pane->filterEdit().isVisible());
}

TEST_F(CLineViewTest, SplitterKeepsItsBoundsAndDragsBetweenTwoAndEightHundred) {
  settings.line.layout = 2;
  // 1005 pixels less the 5 of the splitter leave 1000 to share, so a ratio in thousandths equals
  // the source side's width in pixels.
  open(kFormatText, "hello\n", QSize(1005, 200));
  PaneGeometry g = pane->geometryOfPane();
  EXPECT_EQ(g.splitter.width(), 5);
  EXPECT_EQ(g.sourceSide.width(), 500);
  EXPECT_EQ(g.recordSide.width(), 500);
  const QImage image = pane->grab().toImage();
  EXPECT_EQ(image.pixelColor(g.splitter.left() + 2, 100), ui::currentTheme().border);

  const QPoint onSplitter(g.splitter.center().x(), 100);
  QTest::mousePress(pane.get(), Qt::LeftButton, {}, onSplitter);
  // The pointer leaves the splitter while the button is down and the drag goes on. Near either
  // edge the ratio stops at 200 or 800.
  QTest::mouseMove(pane.get(), QPoint(3, 100));
  EXPECT_EQ(settings.line.splitRatio, 200U);
  QTest::mouseMove(pane.get(), QPoint(1000, 100));
  EXPECT_EQ(settings.line.splitRatio, 800U);
  QTest::mouseRelease(pane.get(), Qt::LeftButton, {}, QPoint(1000, 100));
  // The drag has moved the splitter, so its place is read again; a double click at the old one
  // would miss it.
  g = pane->geometryOfPane();
  QTest::mouseDClick(pane.get(), Qt::LeftButton, {}, QPoint(g.splitter.center().x(), 100));
  EXPECT_EQ(settings.line.splitRatio, 500U);

  // Narrow: the 120-pixel minimum applies only from 240 pixels beside the splitter.
  PaneGeometryInput input;
  input.layout = PaneLayout::Split;
  input.splitRatio = 200;
  input.client = QSize(205, 100);
  const QFontMetrics metrics(pane->font());
  // 200 pixels beside the splitter at 200 thousandths give 40, and being under 240 they get no
  // minimum. In the last case 300 pixels would give 60, which is raised to 120.
  EXPECT_EQ(layOutRecordPaneGeometry(input, metrics).sourceSide.width(), 40);
  input.client = QSize(1005, 100);
  input.splitRatio = 100;  // clamped to 200
  EXPECT_EQ(layOutRecordPaneGeometry(input, metrics).sourceSide.width(), 200);
  input.client = QSize(305, 100);
  input.splitRatio = 200;
  EXPECT_EQ(layOutRecordPaneGeometry(input, metrics).sourceSide.width(), 120);
}

TEST_F(CLineViewTest, TabMovesThroughTheHeaderButtonsAndBack) {
  settings.line.layout = 2;
  open(kFormatText, "hello\n");
  // Gives the header its Format button, so the focus indexes below run from 0, Format, over 1,
  // Layout, to 2, View.
  pane->setFormatButton(u"Plain text", u"", true);
  pane->activateWindow();
  // Keyboard focus is reported for the active window alone, so the focus checks below need the
  // pane to be active first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
  pane->sourceSurface().setFocus();
  QTest::keyClick(&pane->sourceSurface(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(pane->hasFocus());
  EXPECT_EQ(pane->headerFocus(), 2);  // the last button, View
  QTest::keyClick(pane.get(), Qt::Key_Left);
  EXPECT_EQ(pane->headerFocus(), 1);
  QTest::keyClick(pane.get(), Qt::Key_Right);
  EXPECT_EQ(pane->headerFocus(), 2);
  QTest::keyClick(pane.get(), Qt::Key_Tab);  // past the last button: back to the surface
  EXPECT_TRUE(pane->sourceSurface().hasFocus());
  QTest::keyClick(&pane->sourceSurface(), Qt::Key_Tab);
  EXPECT_EQ(pane->headerFocus(), 0);  // the first button, Format
  chooseInMenu = 0;
  QTest::keyClick(pane.get(), Qt::Key_Right);
  QTest::keyClick(pane.get(), Qt::Key_Return);  // opens the Layout menu
  ASSERT_FALSE(shownMenus.empty());
  EXPECT_EQ(shownMenus.back()[0].id, kCmdLayoutSource);
}

TEST_F(CLineViewTest, HeaderActionsToggleSettingsAndAskTheHost) {
  open(kFormatText, "hello\n");
  const std::vector<HeaderAction> actions = pane->headerActions();
  ASSERT_EQ(actions.size(), 5U);
  EXPECT_EQ(actions[0].glyph, u'\xE751');
  EXPECT_TRUE(actions[0].checked);
  EXPECT_FALSE(actions[3].enabled);  // Export: this host offers no export of a scope
  // The numbers passed here start at 1, while the list above is indexed from 0, so 5 is the last
  // of the five actions.
  pane->runHeaderAction(1);
  EXPECT_FALSE(settings.line.wrap);
  EXPECT_FALSE(pane->sourceSurface().wraps());
  EXPECT_FALSE(pane->textSurface().wraps());
  pane->runHeaderAction(2);
  EXPECT_FALSE(settings.line.colorize);
  // One report for each of the two toggles; opening the pane must not have reported any.
  EXPECT_EQ(host->settingsChanges, 2);
  pane->runHeaderAction(5);
  EXPECT_EQ(host->shownInViewer, 1);
}

TEST_F(CLineViewTest, EventRecordsUseTheEventLayout) {
  open(kFormatText, "x\n");
  // The record is handed to the pane directly instead of being read at the host's caret, and its
  // title replaces the one the format would give.
  EventRecordDetails details;
  details.logId = 3;
  details.recordId = 99;
  details.record = test::makePaneRecord(kFormatXml, u"<Event><System/></Event>");
  details.title = u"Event 4624";
  details.status = u"Security";
  pane->showEventRecord(details);
  EXPECT_TRUE(pane->eventMode());
  EXPECT_EQ(pane->headerTitle(), u"Event 4624");
  EXPECT_EQ(pane->recordLayout().textViewName, u"XML");
  EXPECT_EQ(findPaneMenuItem(pane->copyMenuItems(), kCmdCopySource)->text, u"Copy XML");
  pane->setView(RecordViewKind::Text);
  // Event records remember their view under a name of their own, so the choice made here does not
  // change how text files open.
  EXPECT_EQ(settings.line.modes.back(), LineMode(u"windows-event", u"text"));
  EXPECT_EQ(pane->textSurface().text(), u"<Event><System/></Event>");
  // A document refresh leaves event mode.
  pane->refresh();
  EXPECT_FALSE(pane->eventMode());
}

}  // namespace
}  // namespace qv::app
