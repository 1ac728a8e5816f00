/*
 * Lays out record summaries as cards and checks the resulting items, then the links, the message
 * pane, scrolling and painting. A test makes a RecordSummary, mostly with cardSummary, hands it to
 * a new view through show and finds the laid-out items by kind or link. Mouse clicks, keys and
 * wheel turns are sent as Qt events, and their effect is read back from the view or from the
 * callbacks set on it. The theme is shared by all views, so its size has to be set before a view
 * is made or told to apply it.
 */
#include "app/views/summary/CSummaryView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// The item has no range, tone, meaning or raw value yet; callers add those they need.
SummaryItem summaryField(std::u16string label, std::u16string value) {
  SummaryItem item;
  item.label = std::move(label);
  item.value = std::move(value);
  return item;
}

// A record with a badge, one section of fields and, when given, a message.
RecordSummary cardSummary(std::u16string_view message = {}, std::size_t shownUnits = 4'096) {
  RecordSummary summary;
  summary.ok = true;
  summary.title = u"GET /index.html";
  SummaryItem status = summaryField(u"Status", u"404");
  status.meaning = u"Not Found";
  status.tone = SummaryTone::Warning;
  summary.statusItem = status;
  RecordSummary::Section section;
  section.caption = u"Request";
  SummaryItem method = summaryField(u"Method", u"GET");
  // The range makes this field lead to its place in the source when clicked. Duration below has
  // none, which lets a test tell the two apart.
  method.hasRange = true;
  method.start = 0;
  method.end = 3;
  section.items.push_back(method);
  SummaryItem time = summaryField(u"Duration", u"1.5 s");
  time.rawValue = u"1500";
  time.meaning = u"slow";
  time.tone = SummaryTone::Error;
  section.items.push_back(time);
  summary.sections.push_back(section);
  // Without a message both the item and the block flag stay unset, and the card has no message
  // part at all.
  if (!message.empty()) {
    // The value holds just the first shownUnits UTF-16 units while fullText keeps the whole. A
    // message of 3,000 with 1,000 shown thus counts as shortened; with the default of 4,096 it
    // would not.
    SummaryItem item = summaryField(u"Message", std::u16string(message.substr(0, shownUnits)));
    item.fullText = message;
    item.fullLength = static_cast<std::int64_t>(message.size());
    item.hasRange = true;
    summary.messageItem = item;
    summary.messageBlock = true;
  }
  summary.notes.push_back(u"The line was read as plain text.");
  return summary;
}

class CSummaryViewTest : public ::testing::Test {
 protected:
  // Some tests change the size of the shared theme, so each one starts again from 96 dpi.
  void SetUp() override { ui::currentTheme().apply(false, 96); }

  // Every call replaces the view, so nothing such as an expanded message carries over, and item
  // pointers taken from the former view are no longer valid.
  void show(const RecordSummary* summary, QSize size = QSize(500, 400)) {
    view = std::make_unique<CSummaryView>(*context);
    view->resize(size);
    view->setSummary(summary, u"No record at the caret.");
    view->show();
  }
  // The pointers lead into the view's own list. After a click, a resize or a new summary that lays
  // the card out again they have to be fetched anew.
  std::vector<const SummaryLayoutItem*> ofKind(SummaryItemKind kind) const {
    std::vector<const SummaryLayoutItem*> out;
    for (const SummaryLayoutItem& item : view->items()) {
      if (item.kind == kind) out.push_back(&item);
    }
    return out;
  }
  // Gives the first link of this sort, or null when the card does not offer it.
  const SummaryLayoutItem* link(SummaryLink which) const {
    for (const SummaryLayoutItem& item : view->items()) {
      if (item.kind == SummaryItemKind::Link && item.link == which) return &item;
    }
    return nullptr;
  }
  std::vector<std::string> linkTexts() const {
    std::vector<std::string> out;
    for (const SummaryLayoutItem* item : ofKind(SummaryItemKind::Link)) out.push_back(toUtf8(item->text));
    return out;
  }
  // Item rectangles are measured from the top of the card, mouse positions from the top of the
  // viewport; the scroll offset is the difference.
  void click(const SummaryLayoutItem& item) {
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      item.rect.center() - QPoint(0, view->scrollY()));
  }

  // The view is made with a reference to the context, so the context is declared first and
  // destroyed last.
  std::unique_ptr<RenderContext> context = RenderContext::create().value();
  std::unique_ptr<CSummaryView> view;
};

TEST_F(CSummaryViewTest, WithoutASummaryOnlyThePlaceholderIsLaidOut) {
  show(nullptr);
  ASSERT_EQ(view->items().size(), 1u);
  EXPECT_EQ(view->items()[0].kind, SummaryItemKind::Placeholder);
  EXPECT_EQ(view->items()[0].text, u"No record at the caret.");
  // A summary whose ok is not set is treated like none: its title is ignored and the placeholder
  // takes the new words.
  RecordSummary failed;
  failed.title = u"ignored";
  view->setSummary(&failed, u"Nothing parsed.");
  ASSERT_EQ(view->items().size(), 1u);
  EXPECT_EQ(view->items()[0].text, u"Nothing parsed.");
  EXPECT_EQ(view->surface(), nullptr);
}

TEST_F(CSummaryViewTest, TheCardLaysOutBadgeTitleSectionsAndNotes) {
  const RecordSummary summary = cardSummary();
  show(&summary);
  const auto badge = ofKind(SummaryItemKind::Badge);
  ASSERT_EQ(badge.size(), 1u);
  // Value and meaning are joined by two blanks into one badge; the tone picks its colour.
  EXPECT_EQ(badge[0]->text, u"404  Not Found");
  EXPECT_EQ(badge[0]->colour, ui::currentTheme().warning);
  const auto title = ofKind(SummaryItemKind::Title);
  ASSERT_EQ(title.size(), 1u);
  EXPECT_GT(title[0]->rect.left(), badge[0]->rect.right());  // the title follows the badge
  const auto captions = ofKind(SummaryItemKind::Caption);
  ASSERT_EQ(captions.size(), 1u);
  // Captions are put in capitals by the layout; the summary itself says "Request".
  EXPECT_EQ(captions[0]->text, u"REQUEST");
  ASSERT_EQ(ofKind(SummaryItemKind::Label).size(), 2u);
  const auto raw = ofKind(SummaryItemKind::RawValue);
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0]->text, u"(1500)");
  const auto meanings = ofKind(SummaryItemKind::Meaning);
  ASSERT_EQ(meanings.size(), 1u);
  EXPECT_EQ(meanings[0]->colour, ui::currentTheme().error);
  const auto notes = ofKind(SummaryItemKind::Note);
  ASSERT_EQ(notes.size(), 1u);
  // QRect::bottom() is the last row of pixels inside the rectangle, so 1 is added to get the edge
  // below it. A gap of 4, scaled with the theme, and 12 more pixels follow.
  EXPECT_EQ(view->contentHeight(), notes[0]->rect.bottom() + 1 + ui::currentTheme().scale(4) + 12);
  // No message part at all: no surface.
  EXPECT_EQ(view->surface(), nullptr);
  EXPECT_TRUE(link(SummaryLink::Copy) == nullptr);
}

// Short values (an event ID, a task) get the whole width of their text, at 1, 1.5 and 2 times the
// size: a width rounded down would make the painting cut them to an ellipsis.
TEST_F(CSummaryViewTest, ShortValuesAreLaidOutAsWideAsTheirText) {
  RecordSummary summary;
  summary.ok = true;
  summary.title = u"Event 4624";
  RecordSummary::Section section;
  for (const char16_t* value : {u"4624", u"Logon", u"12544", u"Information"})
    section.items.push_back(summaryField(u"Event ID", value));
  summary.sections.push_back(section);
  for (const std::uint32_t dpi : {96u, 144u, 192u}) {
    ui::currentTheme().apply(false, dpi);
    // The view is made after the theme got its new size, so it is laid out in that font from the
    // start.
    show(&summary);
    const QFont font = ui::currentTheme().uiFont ? *ui::currentTheme().uiFont : view->font();
    for (const SummaryLayoutItem* value : ofKind(SummaryItemKind::Value)) {
      const QString text = QString::fromStdU16String(value->text);
      // Advances can be fractions: a text of 27.3 pixels needs a width of 28, not 27.
      EXPECT_GE(value->rect.width(), QFontMetricsF(font).horizontalAdvance(text))
          << text.toStdString() << dpi;
      // Eliding gives the text back unchanged exactly when it fits, which is the condition for
      // painting it whole.
      EXPECT_EQ(QFontMetrics(font).elidedText(text, Qt::ElideRight, value->rect.width()), text) << dpi;
    }
  }
  ui::currentTheme().apply(false, 96);
}

// The card keeps its measurements from record to record: a theme at another size lays the same view out
// in the new font's heights and widths, not in those it measured before.
TEST_F(CSummaryViewTest, AThemeChangeLaysTheSameCardOutInTheNewFont) {
  const RecordSummary summary = cardSummary();
  show(&summary);
  // The size goes up and then back to 96, so measurements kept from the larger font would show as
  // well.
  for (const std::uint32_t dpi : {192u, 96u}) {
    ui::currentTheme().apply(false, dpi);
    // Changing the shared theme does not by itself tell this view; applyTheme makes it measure and
    // lay out again.
    view->applyTheme();
    const QFont font = ui::currentTheme().uiFont ? *ui::currentTheme().uiFont : view->font();
    const int height = QFontMetrics(font).boundingRect(QStringLiteral("Ag")).height();
    const auto labels = ofKind(SummaryItemKind::Label);
    ASSERT_FALSE(labels.empty());
    for (const SummaryLayoutItem* label : labels) EXPECT_EQ(label->rect.height(), height) << dpi;
    for (const SummaryLayoutItem* value : ofKind(SummaryItemKind::Value)) {
      const QString text = QString::fromStdU16String(value->text);
      // The width is the advance rounded up to whole pixels and no more.
      EXPECT_EQ(value->rect.width(), static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text))))
          << text.toStdString() << dpi;
    }
  }
}

TEST_F(CSummaryViewTest, AValueOfMoreThan400CharactersIsCutWithAnEllipsis) {
  RecordSummary summary = cardSummary();
  // One character over the limit: 400 stay and the ellipsis takes the place of the last.
  summary.sections[0].items[0].value = std::u16string(401, u'v');
  show(&summary);
  const auto values = ofKind(SummaryItemKind::Value);
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values[0]->text, std::u16string(400, u'v') + u"\u2026");
}

TEST_F(CSummaryViewTest, AMessageBlockWithoutAMessageFieldSaysSo) {
  RecordSummary summary = cardSummary();
  // The flag is set but there is no message item, so the part gets its caption and a note in place
  // of a pane.
  summary.messageBlock = true;
  show(&summary);
  const auto captions = ofKind(SummaryItemKind::Caption);
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(captions[1]->text, u"MESSAGE");
  const auto notes = ofKind(SummaryItemKind::Note);
  ASSERT_EQ(notes.size(), 2u);
  // The note on the missing message stands before the summary's own note, so it is the first of
  // the two.
  EXPECT_EQ(notes[0]->text, u"No field of this record has the Message role.");
}

TEST_F(CSummaryViewTest, ShortenedMessagesOfferTheFullMessageWithTheirSize) {
  struct Case {
    std::size_t length;
    std::size_t shown;
    std::vector<std::string> links;
    const char* sizeText;  // empty: none
  };
  // Large sizes are divided by 1,024 per step: 3,000 gives 2.9 K and 2,000,000 gives 1.9 M. A
  // length of 1,500 is written out in the link and gets no size item of its own. The message of 40
  // is shown whole, so it has no link to expand it and its copy link does not say "Full".
  const Case cases[] = {
      {3'000,
       1'000,
       {"Show Full Message (2.9 K characters)", "Show in Source", "Copy Full Message"},
       "2.9 K characters"},
      {1'500, 1'000, {"Show Full Message (1500 characters)", "Show in Source", "Copy Full Message"}, ""},
      {40, 40, {"Show in Source", "Copy Message"}, ""},
      {2'000'000,
       4'096,
       {"Show Full Message (1.9 M characters)", "Show in Source", "Copy Full Message"},
       "1.9 M characters"},
  };
  for (const Case& c : cases) {
    const std::u16string message(c.length, u'm');
    const RecordSummary summary = cardSummary(message, c.shown);
    show(&summary);
    EXPECT_EQ(linkTexts(), c.links) << c.length;
    const auto size = ofKind(SummaryItemKind::MessageSize);
    if (*c.sizeText == 0) {
      EXPECT_TRUE(size.empty()) << c.length;
    } else {
      ASSERT_EQ(size.size(), 1u) << c.length;
      EXPECT_EQ(toUtf8(size[0]->text), c.sizeText);
    }
  }
}

TEST_F(CSummaryViewTest, TheMessagePaneShowsTheShortenedValueUntilExpanded) {
  std::u16string message;
  for (int i = 0; i < 40; ++i) message += u"line\tof the message\r\n";
  const RecordSummary summary = cardSummary(message, 100);
  show(&summary);
  ASSERT_NE(view->surface(), nullptr);
  EXPECT_TRUE(view->surface()->isVisible());
  // Tabs expanded to 4 columns, CRs before feeds dropped, only the shown 100 units.
  EXPECT_EQ(view->surface()->text().substr(0, 24), u"line    of the message\nl");
  // A line has 21 units with its CR and feed. Four of them take 84 of the 100 shown, and the other
  // 16 begin a fifth.
  EXPECT_EQ(view->surface()->lines().size(), 5u);
  const int r = static_cast<int>(view->surface()->rowHeightPixels());
  // The pane is as high as its rows and 4 pixels more.
  EXPECT_EQ(view->surfaceRect().height(), 4 + 5 * r);
  const SummaryLayoutItem* more = link(SummaryLink::ShowFull);
  ASSERT_NE(more, nullptr);
  click(*more);
  EXPECT_TRUE(view->expanded());
  // The 40 lines end with a feed, which leaves an empty line after it.
  EXPECT_EQ(view->surface()->lines().size(), 41u);
  EXPECT_EQ(linkTexts(), (std::vector<std::string>{"Show Less", "Show in Source", "Copy Full Message"}));
  // Expanding replaced the link, so it is looked up afresh here.
  click(*link(SummaryLink::ShowLess));
  EXPECT_FALSE(view->expanded());
}

TEST_F(CSummaryViewTest, AnExpandedMessageTakesAtMostTwoThirdsOfTheView) {
  std::u16string message;
  for (int i = 0; i < 200; ++i) message += u"row\n";
  const RecordSummary summary = cardSummary(message);
  show(&summary, QSize(500, 600));
  // The 800 units are within what is shown, yet the link is there: a message with more rows than
  // the collapsed pane has room for can be expanded too.
  click(*link(SummaryLink::ShowFull));
  const int r = static_cast<int>(view->surface()->rowHeightPixels());
  // Only whole rows count, and at least 6 are allowed. A viewport 600 high with rows of 20 would
  // give 400 / 20 = 20 rows.
  const int limit = std::max(6, (2 * view->viewport()->height() / 3) / r);
  EXPECT_EQ(view->surfaceRect().height(), 4 + limit * r);
}

TEST_F(CSummaryViewTest, ACollapsedPaneKeepsItsRowsUntilTheWidthChangesOrItIsExpanded) {
  std::u16string tall;
  for (int i = 0; i < 5; ++i) tall += u"row\n";
  const RecordSummary first = cardSummary(tall);
  const RecordSummary second = cardSummary(u"one line");
  show(&first);
  const int r = static_cast<int>(view->surface()->rowHeightPixels());
  EXPECT_EQ(view->collapsedRows(), 6u);  // five rows and the empty one after the last feed
  view->setSummary(&second, u"");
  // The second message needs one row but the pane keeps the 6 of the first, so its height does not
  // jump from record to record.
  EXPECT_EQ(view->surfaceRect().height(), 4 + 6 * r);
  // Just the width changes, from 500 to 520; that drops the kept height, and the pane is sized for
  // the one line it has.
  view->resize(520, 400);
  EXPECT_EQ(view->collapsedRows(), 1u);
  EXPECT_EQ(view->surfaceRect().height(), 4 + r);
}

TEST_F(CSummaryViewTest, LinksAndFieldsReportToTheOwner) {
  const std::u16string message(3'000, u'x');
  const RecordSummary summary = cardSummary(message, 1'000);
  show(&summary);
  std::vector<std::u16string> shown;
  std::vector<std::pair<std::u16string, std::u16string>> copies;
  view->onShowInSource = [&shown](const SummaryItem& item) { shown.push_back(item.label); };
  view->onCopy = [&copies](std::u16string text, std::u16string words) { copies.emplace_back(text, words); };
  click(*link(SummaryLink::Copy));
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].first.size(), 3'000u);  // the whole message, not the shown part
  EXPECT_EQ(copies[0].second, u"the message");
  click(*link(SummaryLink::ShowInSource));
  click(*ofKind(SummaryItemKind::Value)[0]);  // Method has a range
  click(*ofKind(SummaryItemKind::Value)[1]);  // Duration has none
  // Clicking Duration adds nothing, as it has no range to show. The order is that of the clicks.
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"Message", u"Method"}));
}

TEST_F(CSummaryViewTest, ARightClickAndTabGoToTheOwner) {
  const RecordSummary summary = cardSummary(u"short");
  show(&summary);
  std::vector<std::u16string> menus;
  std::vector<bool> tabs;
  view->onContextMenu = [&menus](const SummaryItem* item, QPoint) {
    menus.push_back(item != nullptr ? item->label : u"(none)");
  };
  view->onTab = [&tabs](bool shift) { tabs.push_back(shift); };
  const SummaryLayoutItem& label = *ofKind(SummaryItemKind::Label)[1];
  QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, label.rect.center());
  // No item lies in this corner of the card, so the menu is asked for without one, as a null
  // pointer.
  QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(490, 5));
  EXPECT_EQ(menus, (std::vector<std::u16string>{u"Duration", u"(none)"}));
  QTest::keyClick(view.get(), Qt::Key_Tab);
  // This key goes to the message pane, not to the card, and still reaches the card's owner, with
  // shift reported as true.
  QTest::keyClick(view->surface(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(tabs, (std::vector<bool>{false, true}));
}

TEST_F(CSummaryViewTest, AShortViewScrollsByWheelAndBarAndMovesTheMessagePane) {
  std::u16string message;
  for (int i = 0; i < 3; ++i) message += u"row\n";
  RecordSummary summary = cardSummary(message);
  // The extra notes make the card taller than the 150 pixels of the view, so that there is
  // something to scroll.
  for (int i = 0; i < 30; ++i) summary.notes.push_back(u"another note");
  show(&summary, QSize(400, 150));
  EXPECT_TRUE(view->verticalScrollBar()->isEnabled());
  const int top = view->surface()->geometry().top();
  // An angle of 120 is one notch of a usual wheel; negative turns scroll down. One notch moves the
  // card by 60 pixels.
  QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &wheel);
  EXPECT_EQ(view->scrollY(), 60);
  // The pane is a widget of its own, so it has to be moved along with the painted card.
  EXPECT_EQ(view->surface()->geometry().top(), top - 60);
  view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // A single step of the bar is 20 pixels, added to the 60 of the wheel.
  EXPECT_EQ(view->scrollY(), 80);
  // A target far past the end is held at the last offset that still fills the viewport.
  view->updateScroll(1'000'000);
  EXPECT_EQ(view->scrollY(), view->contentHeight() - view->viewport()->height());
}

TEST_F(CSummaryViewTest, PaintingShowsTheBadgeAndTheAccentBarBesideTheMessage) {
  const RecordSummary summary = cardSummary(u"a message");
  show(&summary);
  const QImage image = view->viewport()->grab().toImage();
  const SummaryLayoutItem& badge = *ofKind(SummaryItemKind::Badge)[0];
  // The point is 3 pixels inside the left edge, where the badge shows its fill and not its text.
  EXPECT_EQ(image.pixelColor(badge.rect.left() + 3, badge.rect.center().y()), ui::currentTheme().warning);
  const QRect pane = view->surfaceRect();
  // The accent bar runs to the left of the pane, outside its rectangle.
  EXPECT_EQ(image.pixelColor(pane.left() - 5, pane.center().y()), ui::currentTheme().accent);
  EXPECT_EQ(image.pixelColor(view->viewport()->width() - 2, view->viewport()->height() - 2),
            ui::currentTheme().window);
}

}  // namespace
}  // namespace qv::app
