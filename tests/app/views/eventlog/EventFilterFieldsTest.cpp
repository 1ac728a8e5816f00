/*
 * Checks the way from the filter dialog's fields to an EventFilter and its query, first on plain
 * EventFilterFields and then through the dialog itself. readEventFilterFields gives a reading with
 * the filter and query, or an error and the control it belongs to; eventFilterFieldsOf goes the
 * other way. The dialog tests queue their actions on a timer before the modal call, find controls
 * by numeric object names and look at the filter returned.
 */
#include "app/views/eventlog/EventFilterFields.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "app/views/eventlog/EventFilterDialog.h"
#include "core/text/Utf.h"

namespace qv::app {
namespace {

TEST(EventFilterFieldsTest, LevelBoxesMakeTheMaskAndAllOfThemMeanEveryLevel) {
  EventFilterFields fields;
  EXPECT_EQ(readEventFilterFields(fields).filter.levels, 0u);
  // The fourth box stands for two levels: bits 0 and 4 give 1 + 16 = 17. The first two boxes give
  // bits 1 and 2, so 2 + 4 = 6.
  fields.levels = {false, false, false, true, false};
  EXPECT_EQ(readEventFilterFields(fields).filter.levels, 17u) << "Information includes LogAlways";
  fields.levels = {true, true, false, false, false};
  EXPECT_EQ(readEventFilterFields(fields).filter.levels, 6u);
  // All five boxes give 0, the same as none, so a filter that leaves no level out counts as empty.
  fields.levels = {true, true, true, true, true};
  EXPECT_EQ(readEventFilterFields(fields).filter.levels, 0u);
  EXPECT_TRUE(readEventFilterFields(fields).filter.isEmpty());
}

TEST(EventFilterFieldsTest, FieldsAreCheckedAndTheirQueryIsBuilt) {
  EventFilterFields fields;
  fields.eventIds = u" \t ";
  EventFilterReading reading = readEventFilterFields(fields);
  EXPECT_TRUE(reading.error.empty());
  EXPECT_TRUE(reading.filter.eventIds.empty()) << "blanks are no event-ID filter";
  EXPECT_EQ(utf16ToUtf8(eventFilterHint(reading.filter)), "No filter: every event.");

  fields.eventIds = u"7036";
  fields.providers = u"Service Control Manager";
  reading = readEventFilterFields(fields);
  EXPECT_TRUE(reading.error.empty()) << utf16ToUtf8(reading.error);
  EXPECT_NE(reading.query.find(u"7036"), std::u16string::npos) << utf16ToUtf8(reading.query);
  EXPECT_EQ(reading.filter.providers, std::vector<std::u16string>{u"Service Control Manager"});

  fields.eventIds = u"70000";
  // 70000 is over the 16-bit limit of 65535; the reading then names the control and carries no
  // query.
  reading = readEventFilterFields(fields);
  EXPECT_FALSE(reading.error.empty()) << "an ID above 65535";
  EXPECT_EQ(reading.errorControl, kEventIdsControl);
  EXPECT_TRUE(reading.query.empty());

  // Advanced keeps the typed query and ignores the levels, providers and IDs.
  fields.advanced = true;
  fields.xpath = u"*[System[Level=2]]";
  reading = readEventFilterFields(fields);
  EXPECT_TRUE(reading.error.empty()) << utf16ToUtf8(reading.error);
  EXPECT_EQ(reading.filter.xpath, fields.xpath);
  EXPECT_TRUE(reading.filter.providers.empty());
}

TEST(EventFilterFieldsTest, AFilterRoundTripsThroughItsFields) {
  EventFilter filter;
  filter.levels = 2 | 4;
  filter.providers = {u"A", u"B"};
  filter.eventIds = u"1-5";
  filter.text = u"disk";
  const EventFilterReading reading = readEventFilterFields(eventFilterFieldsOf(filter));
  EXPECT_EQ(reading.filter, filter);
  EXPECT_NE(utf16ToUtf8(eventFilterHint(filter)).find("the text is matched by Varnek"), std::string::npos);
}

// Runs the dialog, letting `act` work on it once it shows.
std::optional<EventFilter> runFilterDialogWith(const EventFilter& initial,
                                               std::function<void(QWidget&)> act) {
  // Queued before the dialog opens, because runEventFilterDialog does not return until the dialog
  // is closed; the timer fires inside its event loop. act has to close the dialog, or the call
  // below keeps waiting.
  QTimer::singleShot(0, [act] {
    if (QWidget* dialog = QApplication::activeModalWidget()) act(*dialog);
  });
  EventLogSource source;
  source.channel = u"System";
  return runEventFilterDialog(nullptr, source, initial, {u"", u"Disk", u"Ntfs"});
}

template <typename T>
T& filterControl(QWidget& dialog, int id) {
  // findChild gives null when no child has both this type and this name, so T must match the
  // control behind the id.
  return *dialog.findChild<T*>(QString::number(id));
}

TEST(EventFilterFieldsTest, TheDialogRefusesABadFieldAndGivesTheFilterOnOk) {
  EventFilter initial;
  initial.levels = 4;
  const auto chosen = runFilterDialogWith(initial, [](QWidget& dialog) {
    EXPECT_TRUE(filterControl<QCheckBox>(dialog, 1332).isChecked());
    EXPECT_EQ(filterControl<QComboBox>(dialog, kEventProvidersControl).count(), 2)
        << "empty names are not listed";
    filterControl<QLineEdit>(dialog, kEventIdsControl).setText(QStringLiteral("99999"));
    filterControl<QPushButton>(dialog, 1).click();
    EXPECT_TRUE(dialog.isVisible()) << "an invalid ID keeps the dialog open";
    EXPECT_FALSE(filterControl<QLabel>(dialog, 1341).text().isEmpty());
    filterControl<QLineEdit>(dialog, kEventIdsControl).setText(QStringLiteral("7036"));
    EXPECT_TRUE(filterControl<QPlainTextEdit>(dialog, kEventXPathControl).toPlainText().contains("7036"));
    // Box 1331 adds bit 1 to the initial 4 of box 1332, which makes the 2 + 4 = 6 expected below.
    filterControl<QCheckBox>(dialog, 1331).setChecked(true);
    filterControl<QPushButton>(dialog, 1).click();
  });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->levels, 6u);
  EXPECT_EQ(chosen->eventIds, u"7036");
}

TEST(EventFilterFieldsTest, AdvancedStartsFromTheGeneratedQueryAndKeepsWhatWasTyped) {
  EventFilter initial;
  initial.eventIds = u"42";
  const auto chosen = runFilterDialogWith(initial, [](QWidget& dialog) {
    auto& query = filterControl<QPlainTextEdit>(dialog, kEventXPathControl);
    const QString generated = query.toPlainText();
    EXPECT_TRUE(generated.contains("42"));
    auto& advanced = filterControl<QCheckBox>(dialog, 1339);
    advanced.setChecked(true);
    EXPECT_EQ(query.toPlainText(), generated);
    query.setPlainText(QStringLiteral("*[System[Level=1]]"));
    // Turning Advanced off shows the generated query again, yet the typed one is kept and comes
    // back when the box is set again.
    advanced.setChecked(false);
    EXPECT_EQ(query.toPlainText(), generated);
    advanced.setChecked(true);
    EXPECT_EQ(query.toPlainText(), QStringLiteral("*[System[Level=1]]"));
    filterControl<QPushButton>(dialog, 1).click();
  });
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->xpath, u"*[System[Level=1]]");
  // Button 2 leaves the dialog without a result, so the optional is empty, which differs from an
  // empty filter.
  EXPECT_FALSE(
      runFilterDialogWith({}, [](QWidget& dialog) { filterControl<QPushButton>(dialog, 2).click(); }));
}

}  // namespace
}  // namespace qv::app
