// The filter dialog through its one entry point: what the fields give on OK, the query it shows while
// the user types, Advanced mode and its own query, and bad fields refused in the error colour.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "app/dialogs/eventfilter/CEventFilterDlg.h"
#include "support/window/PaintedColor.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// Opens the dialog and lets `act` work on it while it runs modally; a dialog `act` leaves open is
// cancelled.
std::optional<EventFilter> runFilterDialogWith(const EventFilter& initial,
                                               const std::function<void(QDialog&)>& act,
                                               std::vector<std::u16string> providers = {u"Disk", u"Tcpip"}) {
  // The channel name turns up in the dialog's source line, "System".
  EventLogSource source;
  source.channel = u"System";
  // Queued before the blocking call below and run by the dialog's own event loop, when the dialog
  // is already the active modal widget.
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
    // Without this a dialog that `act` leaves open would keep the modal call from returning. It
    // also means that a refused OK comes back as an empty result.
    if (dialog->isVisible()) dialog->reject();
  });
  return runEventFilterDialog(nullptr, source, initial, providers);
}

template <typename Control>
Control* filterControl(QDialog& dialog, const char* name) {
  auto* control = dialog.findChild<Control*>(QString::fromLatin1(name));
  // A fatal assertion cannot be used in a function that returns a value, so a missing control is
  // recorded as a failure and null is handed back.
  EXPECT_NE(control, nullptr) << name;
  return control;
}

// The index is the box's position from 0 to 4, one below the level number in the query: box 0
// gives Level=1 and box 3 gives Level=4.
QCheckBox* filterLevelBox(QDialog& dialog, int index) {
  return filterControl<QCheckBox>(dialog, kEventFilterLevelNames[index]);
}
QString filterQueryText(QDialog& dialog) {
  return filterControl<QPlainTextEdit>(dialog, kEventFilterQueryName)->toPlainText();
}
QString filterMessageText(QDialog& dialog) {
  return filterControl<QLabel>(dialog, kEventFilterMessageName)->text();
}
// Clicks the button as a user would, so the dialog's own checks run. It does not promise that the
// dialog closes: with bad fields it stays open.
void pressFilterOk(QDialog& dialog) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("OK")) QTest::mouseClick(button, Qt::LeftButton);
  }
}

TEST(CEventFilterDlgTest, TheFieldsOfAFilterComeBackOnOk) {
  EventFilter initial;
  // Two flags give three levels in the query, because Information also takes in Level=0.
  initial.levels = kEventLevelError | kEventLevelInformation;
  initial.providers = {u"Service Control Manager", u"Disk"};
  // Mixes a single id with a range; the query turns the first into an equality and the second into
  // a pair of bounds, joined by "or".
  initial.eventIds = u"7031, 7034-7036";
  initial.text = u"stopped";
  const auto result = runFilterDialogWith(initial, [](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Filter Events"));
    EXPECT_EQ(filterControl<QLabel>(dialog, kEventFilterSourceName)->text(),
              QStringLiteral("systemd journal \u00b7 System  \u00b7  Local Computer"));
    // Error is the second box and Information the fourth.
    const bool checked[5] = {false, true, false, true, false};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(filterLevelBox(dialog, i)->isChecked(), checked[i]) << i;
    EXPECT_EQ(filterControl<QComboBox>(dialog, kEventFilterProviderName)->currentText(),
              QStringLiteral("Service Control Manager; Disk"));
    EXPECT_EQ(filterQueryText(dialog),
              QStringLiteral(
                  "*[System[(Level=0 or Level=2 or Level=4) and Provider[@Name='Service Control Manager' "
                  "or @Name='Disk'] and (EventID=7031 or (EventID>=7034 and EventID<=7036))]]"));
    EXPECT_TRUE(filterControl<QPlainTextEdit>(dialog, kEventFilterQueryName)->isReadOnly());
    // The text "stopped" has no place in the query above, and the message tells the user that such
    // a rest is filtered by the reader.
    EXPECT_TRUE(filterMessageText(dialog).startsWith(QStringLiteral("The log's reader filters the rest;")));
    pressFilterOk(dialog);
  });
  ASSERT_TRUE(result);
  // The full round trip: names joined by "; " in the box and the ids as typed must come back as
  // the same filter, including the text.
  EXPECT_EQ(*result, initial);
}

TEST(CEventFilterDlgTest, AllLevelsAreEveryLevelAndBlankIdsNoIdFilter) {
  const auto result = runFilterDialogWith({}, [](QDialog& dialog) {
    EXPECT_EQ(filterMessageText(dialog), QStringLiteral("No filter: every event."));
    // With all five boxes checked the level condition drops out of the query, just as with none
    // checked.
    for (int i = 0; i < 5; ++i) QTest::mouseClick(filterLevelBox(dialog, i), Qt::LeftButton);
    // Blanks and a tab count as an empty field, neither as an error nor as an id condition.
    QTest::keyClicks(filterControl<QLineEdit>(dialog, kEventFilterIdsName), QStringLiteral(" \t "));
    EXPECT_EQ(filterQueryText(dialog), QStringLiteral("*"));
    EXPECT_EQ(filterMessageText(dialog), QStringLiteral("No filter: every event."));
    pressFilterOk(dialog);
  });
  ASSERT_TRUE(result);
  // The checked boxes must not come back as level flags, or the result would count as a filter.
  EXPECT_TRUE(result->isEmpty());

  const auto information = runFilterDialogWith({}, [](QDialog& dialog) {
    QTest::mouseClick(filterLevelBox(dialog, 3), Qt::LeftButton);
    EXPECT_EQ(filterQueryText(dialog), QStringLiteral("*[System[(Level=0 or Level=4)]]"));
    pressFilterOk(dialog);
  });
  ASSERT_TRUE(information);
  // 0x11 has bits 0 and 4 set, matching Level=0 and Level=4 in the query shown.
  EXPECT_EQ(information->levels, 0x11u) << "Information includes LogAlways";
}

TEST(CEventFilterDlgTest, BadFieldsAreRefusedInTheErrorColourAndKeepTheDialogOpen) {
  struct Case {
    const char* control;
    QString typed;
    QString message;
  };
  // One case for each way a field can fail: 70000 is above the limit of 65535, 7036-7034 runs
  // backwards, and the name holds both kinds of quote, which no single XPath string literal can
  // contain.
  const Case cases[] = {
      {kEventFilterIdsName, QStringLiteral("70000"),
       QStringLiteral("Event ID: '70000' is not an event ID (0-65535)")},
      {kEventFilterIdsName, QStringLiteral("7036-7034"),
       QStringLiteral("Event ID: '7036-7034': the range is reversed")},
      {kEventFilterProviderName, QStringLiteral("it's \"odd\""),
       QStringLiteral("the provider name 'it's \"odd\"' cannot be queried")},
  };
  for (const Case& c : cases) {
    // Noted from inside the callback, since the helper cancels the dialog afterwards and it would
    // look closed by then.
    bool stayedOpen = false;
    const auto result = runFilterDialogWith({}, [&](QDialog& dialog) {
      dialog.show();
      QWidget* field = filterControl<QWidget>(dialog, c.control);
      // The provider field is an editable combo box and the id field a line edit, and each takes
      // its text through a different call.
      if (auto* combo = qobject_cast<QComboBox*>(field)) {
        combo->setEditText(c.typed);
      } else {
        qobject_cast<QLineEdit*>(field)->setText(c.typed);
      }
      // The message is there while typing, before OK is pressed; the same text is expected again
      // after the refused OK.
      EXPECT_EQ(filterMessageText(dialog), c.message);
      EXPECT_EQ(filterQueryText(dialog), QString()) << "no query while the fields make none";
      pressFilterOk(dialog);
      stayedOpen = dialog.isVisible();
      EXPECT_EQ(filterMessageText(dialog), c.message);
      // The refused field gets the focus. For the combo box the focus widget may be its inner line
      // edit, so a descendant counts too.
      EXPECT_TRUE(dialog.focusWidget() == field || field->isAncestorOf(dialog.focusWidget())) << c.control;
      EXPECT_TRUE(test::paintsColor(*filterControl<QLabel>(dialog, kEventFilterMessageName),
                                    ui::currentTheme().error));
    });
    EXPECT_TRUE(stayedOpen) << ui::fromQString(c.typed).size();
    // Nothing was accepted: the helper's cancel ended the dialog.
    EXPECT_FALSE(result);
  }
}

TEST(CEventFilterDlgTest, AdvancedStartsFromTheFieldsQueryAndKeepsTheUsersOwnText) {
  const auto result = runFilterDialogWith({}, [](QDialog& dialog) {
    QTest::mouseClick(filterLevelBox(dialog, 0), Qt::LeftButton);
    auto* advanced = filterControl<QCheckBox>(dialog, kEventFilterAdvancedName);
    auto* query = filterControl<QPlainTextEdit>(dialog, kEventFilterQueryName);
    // Advanced takes over the query made from the fields as its starting text and opens the box
    // for editing, while the level boxes are locked because the query now speaks for them.
    advanced->setChecked(true);
    EXPECT_EQ(query->toPlainText(), QStringLiteral("*[System[(Level=1)]]"));
    EXPECT_FALSE(query->isReadOnly());
    EXPECT_FALSE(filterLevelBox(dialog, 0)->isEnabled());
    // The text filter is not part of the query, so it stays usable in Advanced mode.
    EXPECT_TRUE(filterControl<QLineEdit>(dialog, kEventFilterTextName)->isEnabled());
    EXPECT_EQ(filterControl<QLabel>(dialog, kEventFilterQueryCaptionName)->text(),
              QStringLiteral("&XPath query (one Select; checked when the tab runs it):"));

    query->setPlainText(QStringLiteral("*[System[EventID=4624]]"));
    // Leaving Advanced shows the fields' query again but keeps the user's text aside; checking the
    // box again brings back EventID=4624, not Level=1.
    advanced->setChecked(false);
    EXPECT_EQ(query->toPlainText(), QStringLiteral("*[System[(Level=1)]]"));
    EXPECT_TRUE(filterLevelBox(dialog, 0)->isEnabled());
    advanced->setChecked(true);
    EXPECT_EQ(query->toPlainText(), QStringLiteral("*[System[EventID=4624]]"));

    query->setPlainText(QStringLiteral("<QueryList/>"));
    EXPECT_TRUE(filterMessageText(dialog).startsWith(
        QStringLiteral("a structured query (<QueryList>) is not supported")));
    // The structured query is reported as an error, so a supported one is put back before OK.
    query->setPlainText(QStringLiteral("*[System[EventID=4624]]"));
    pressFilterOk(dialog);
  });
  ASSERT_TRUE(result);
  EXPECT_EQ(result->xpath, u"*[System[EventID=4624]]");
  // The first level box is still checked from the start of the test, yet its flag must not be
  // returned beside the query.
  EXPECT_EQ(result->levels, 0u) << "the query replaces the levels";
}

TEST(CEventFilterDlgTest, AFilterWithItsOwnQueryOpensInAdvancedAndClearEmptiesEverything) {
  EventFilter initial;
  // A filter that carries a query of its own is what makes the dialog open with Advanced already
  // checked.
  initial.xpath = u"*[System[Level=2]]";
  initial.text = u"disk";
  const auto result = runFilterDialogWith(initial, [](QDialog& dialog) {
    EXPECT_TRUE(filterControl<QCheckBox>(dialog, kEventFilterAdvancedName)->isChecked());
    EXPECT_EQ(filterQueryText(dialog), QStringLiteral("*[System[Level=2]]"));
    // Clear has to leave Advanced mode as well as empty the fields, so the preview falls back to
    // "*".
    QTest::mouseClick(filterControl<QPushButton>(dialog, kEventFilterClearName), Qt::LeftButton);
    EXPECT_FALSE(filterControl<QCheckBox>(dialog, kEventFilterAdvancedName)->isChecked());
    EXPECT_EQ(filterControl<QLineEdit>(dialog, kEventFilterTextName)->text(), QString());
    EXPECT_EQ(filterQueryText(dialog), QStringLiteral("*"));
    // Switching Advanced on again would restore a remembered query; "*" shows that Clear dropped
    // that memory too.
    filterControl<QCheckBox>(dialog, kEventFilterAdvancedName)->setChecked(true);
    EXPECT_EQ(filterQueryText(dialog), QStringLiteral("*")) << "the cleared query of the user is gone";
    pressFilterOk(dialog);
  });
  ASSERT_TRUE(result);
  // OK was pressed in Advanced mode, so the result carries the shown "*" as its query and not an
  // empty one.
  EXPECT_EQ(result->xpath, u"*");
}

TEST(CEventFilterDlgTest, APickedProviderShowsInThePreviewAtOnceAndTheListHoldsTheFirstThousand) {
  // The blank name in front must be left out of the list: the first item below is Provider0. With
  // 1,200 real names after it, the list ends at its limit of 1,000.
  std::vector<std::u16string> many = {u""};
  for (int i = 0; i < 1'200; ++i) many.push_back(u"Provider" + ui::fromQString(QString::number(i)));
  const auto result = runFilterDialogWith(
      {},
      [](QDialog& dialog) {
        auto* providers = filterControl<QComboBox>(dialog, kEventFilterProviderName);
        EXPECT_EQ(providers->count(), 1'000);
        EXPECT_EQ(providers->itemText(0), QStringLiteral("Provider0"));
        // Sent by hand while the current index has not moved yet, so the preview must follow the
        // index that the signal brings.
        Q_EMIT providers->activated(7);
        EXPECT_EQ(filterQueryText(dialog), QStringLiteral("*[System[Provider[@Name='Provider7']]]"));
        // Makes the pick real before OK, so that the result is read from the box's own state.
        providers->setCurrentIndex(7);
        pressFilterOk(dialog);
      },
      many);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->providers, std::vector<std::u16string>{u"Provider7"});
}

TEST(CEventFilterDlgTest, TheDialogPaintsItsFieldsAndTheirQuery) {
  EventFilter initial;
  initial.levels = kEventLevelWarning;
  // The returned filter is ignored: the callback leaves the dialog open, and the helper cancels it
  // after the pictures are taken.
  runFilterDialogWith(initial, [](QDialog& dialog) {
    const QImage shot = dialog.grab().toImage();
    EXPECT_GT(shot.width(), 300);
    EXPECT_GT(shot.height(), 300);
    auto* query = filterControl<QPlainTextEdit>(dialog, kEventFilterQueryName);
    // Takes the viewport alone, so the frame of the box cannot pass for painted text.
    const QImage queryShot = query->viewport()->grab().toImage();
    // The query's text is painted: the box is not one plain colour.
    const QRgb background = queryShot.pixel(queryShot.width() - 1, queryShot.height() - 1);
    // The comparison colour comes from the bottom right corner, away from the short query that
    // begins at the top left; the loops stop at the first pixel that differs.
    bool painted = false;
    for (int y = 0; y < queryShot.height() && !painted; ++y)
      for (int x = 0; x < queryShot.width() && !painted; ++x) painted = queryShot.pixel(x, y) != background;
    EXPECT_TRUE(painted);
    // Finding the theme's text colour in either picture is enough, in the whole dialog or in the
    // source label by itself.
    EXPECT_TRUE(
        test::paintsColor(dialog, ui::currentTheme().text) ||
        test::paintsColor(*filterControl<QLabel>(dialog, kEventFilterSourceName), ui::currentTheme().text));
  });
}

}  // namespace
}  // namespace qv::app
