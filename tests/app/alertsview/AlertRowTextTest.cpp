// The texts of alert events: grouped digits to read, plain digits to copy and export, and a filter that
// looks at the alert's name and the whole path, ignoring case.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/alertsview/AlertRowText.h"
#include "core/text/utf/Utf.h"
#include "support/files/ScopedTimeZone.h"

namespace qv::app {
namespace {

// Builds the row the tests here start from. It sets neither a time nor an alert number, so the
// Time cell is empty and no number follows the name. The offset and match count are both above
// 999, so grouped and plain digits come out differently.
AlertRow rowOf(std::u16string name, std::u16string path, bool unread) {
  AlertRow row;
  row.id = 7;
  row.alertName = std::move(name);
  row.path = std::move(path);
  row.unread = unread;
  row.offset = 1'234'567;
  row.matchCount = 1'234;
  return row;
}

TEST(AlertRowText, CellsGroupDigitsAndShowOnlyTheFileName) {
  const AlertRow row = rowOf(u"Disk full", u"/var/log/app/syslog.1", true);
  EXPECT_EQ(alertCellText(row, AlertColumn::Time), u"");  // no time recorded
  EXPECT_EQ(alertCellText(row, AlertColumn::Alert), u"Disk full");
  EXPECT_EQ(alertCellText(row, AlertColumn::File), u"syslog.1");
  EXPECT_EQ(alertCellText(row, AlertColumn::Matches), u"1,234");
  EXPECT_EQ(alertCellText(row, AlertColumn::Offset), u"1,234,567");
  EXPECT_EQ(alertCellText(row, AlertColumn::State), u"Unread");

  struct Case {
    std::u16string_view path;
    std::u16string_view name;
  };
  constexpr Case kNames[] = {{u"/a/b.log", u"b.log"},
                             {u"C:\\logs\\x.log", u"x.log"},
                             {u"plain.log", u"plain.log"},
                             {u"/trailing/", u""}};
  for (const Case& c : kNames) EXPECT_EQ(alertFileNameOf(c.path), c.name) << utf16ToUtf8(c.path);
}

TEST(AlertRowText, TheFilterMatchesNameOrAnyPartOfThePathIgnoringCase) {
  const AlertRow unread = rowOf(u"Disk FULL", u"/srv/Payments/app.log", true);
  const AlertRow read = rowOf(u"Login failed", u"/var/log/auth.log", false);
  struct Case {
    std::u16string_view filter;  // lower case, as the view keeps it
    bool unreadOnly;
    bool unreadPasses;
    bool readPasses;
  };
  // The two conditions are combined: a row must contain the filter text and, with unreadOnly set,
  // also be unread. So "auth" with unreadOnly rejects both rows, as the unread one lacks the text
  // and the matching one is read.
  constexpr Case kCases[] = {
      {u"", false, true, true},          {u"", true, true, false},      {u"disk full", false, true, false},
      {u"payments", false, true, false},  // a folder, not the file name
      {u"log", false, true, true},       {u"auth", true, false, false}, {u"nothing", false, false, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(alertRowPasses(unread, c.filter, c.unreadOnly), c.unreadPasses) << utf16ToUtf8(c.filter);
    EXPECT_EQ(alertRowPasses(read, c.filter, c.unreadOnly), c.readPasses) << utf16ToUtf8(c.filter);
  }
}

TEST(AlertRowText, TimesAreLocalWithMillisecondsOnlyWhereCopied) {
  // Times are formatted in the local zone, so the zone is fixed to keep the expected texts the
  // same on every machine.
  const test::ScopedTimeZone zone("UTC");
  AlertRow row = rowOf(u"Disk full", u"/a.log", false);
  // The value counts 100-nanosecond ticks since 1601. Its last seven digits, 2'500'000, are a
  // quarter of a second, hence .250.
  row.time = 133'537'536'002'500'000;  // 2024-03-01 08:00:00.250 UTC
  EXPECT_EQ(alertCellText(row, AlertColumn::Time), u"2024-03-01 08:00:00");
  // The stamp has 23 characters, so 24 also takes in the tab that ends the time field.
  EXPECT_EQ(alertCopyLine(row).substr(0, 24), u"2024-03-01 08:00:00.250\t");
  EXPECT_EQ(alertExportTable({&row}).rows[0][0], u"2024-03-01 08:00:00.250");
}

TEST(AlertRowText, CopyDetailsAndExportWritePlainDigits) {
  AlertRow row = rowOf(u"Disk full", u"/var/log/app.log", false);
  // The leading tab is the empty time field, kept so that the later fields stay in their columns.
  EXPECT_EQ(alertCopyLine(row), u"\tDisk full\t/var/log/app.log\t1234\t1234567\tRead");

  // With no preview and no alert number, the Preview line and the "(#...)" suffix are left out,
  // while an empty time keeps its label.
  EXPECT_EQ(
      alertDetailsText(row, u""),
      u"Time: \r\nAlert: Disk full\r\nFile: /var/log/app.log\r\nOffset: 1234567\r\nMatches: 1234\r\nState: "
      u"Read");
  row.alertNumber = 12;
  row.unread = true;
  EXPECT_EQ(alertDetailsText(row, u"disk full on /"),
            u"Time: \r\nAlert: Disk full (#12)\r\nFile: /var/log/app.log\r\nOffset: 1234567\r\nMatches: "
            u"1234\r\nState: Unread\r\nPreview: disk full on /");

  const RowTable table = alertExportTable({&row});
  EXPECT_EQ(table.columns,
            (std::vector<std::u16string>{u"Time", u"Rule", u"Path", u"Offset", u"Matches", u"State"}));
  ASSERT_EQ(table.rows.size(), 1u);
  // The alert number set above shows in the details text but not in the exported name.
  EXPECT_EQ(table.rows[0], (std::vector<std::u16string>{u"", u"Disk full", u"/var/log/app.log", u"1234567",
                                                        u"1234", u"Unread"}));
}

}  // namespace
}  // namespace qv::app
