/*
 * Writes recent items as JSON lines and compares them byte for byte, then parses one such line
 * back to show that the identity survives the trip.
 */
#include "core/settings/RecentItemLines.h"

#include <gtest/gtest.h>

#include "core/json/JsonLines.h"
#include "core/time/TimeText.h"

namespace qv {
namespace {

TEST(RecentItemLinesTest, WritesOneObjectPerItemInListOrder) {
  const std::int64_t time = *parseIsoUtc(std::string_view("2024-05-01T10:00:00.250Z"));
  FileIdentity id{1, {}};
  id.fileId[15] = 0xAB;
  // Adding 10'000 moves the text from .250 to .251, so times count steps of 100 ns. 4294967295 is
  // the largest count that 32 bits hold, and the item without an identity gets no "fid".
  const std::vector<RecentItem> items = {
      {u"/logs/a \"b\".log", time, 3, id},
      {u"/logs/\u00e9", time + 10'000, 4'294'967'295u, std::nullopt},
  };
  EXPECT_EQ(
      writeRecentItemLines("file", items),
      "{\"t\":\"file\",\"path\":\"/logs/a \\\"b\\\".log\",\"utc\":\"2024-05-01T10:00:00.250Z\",\"count\":3,"
      "\"fid\":\"0000000000000001-000000000000000000000000000000ab\"}\n"
      "{\"t\":\"file\",\"path\":\"/logs/\xc3\xa9\",\"utc\":\"2024-05-01T10:00:00.251Z\","
      "\"count\":4294967295}\n");
  EXPECT_EQ(writeRecentItemLines("folder", {}), "");
}

TEST(RecentItemLinesTest, LinesReadBackWithTheirIdentity) {
  FileIdentity id{0xFEDCBA9876543210, {}};
  // Byte i becomes i * 17, from 00 up to ff, so all sixteen differ and a changed byte order would
  // show.
  for (std::size_t i = 0; i < id.fileId.size(); ++i) id.fileId[i] = static_cast<std::uint8_t>(i * 17);
  const std::string lines = writeRecentItemLines("folder", {{u"/srv/x", 5, 2, id}});
  ASSERT_EQ(lines.back(), '\n');
  auto members = parseFlatJsonLine(std::string_view(lines).substr(0, lines.size() - 1));
  ASSERT_TRUE(members) << members.error();
  EXPECT_EQ(jsonLineText(*members, "t"), "folder");
  EXPECT_EQ(jsonLineText(*members, "path"), "/srv/x");
  EXPECT_EQ(jsonLineInteger(*members, "count"), 2);
  const auto fid = jsonLineText(*members, "fid");
  ASSERT_TRUE(fid);
  EXPECT_EQ(parseIdText(utf8ToWideLenient(*fid)), id);
}

}  // namespace
}  // namespace qv
