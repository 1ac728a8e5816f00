// An alert event's match or whole line read again from its file: the line's ends in UTF-8 and UTF-16,
// with CR LF breaks, at the very start of the file, and a path that is no longer a regular file.

#include <gtest/gtest.h>

#include <string>

#include "app/alertsview/AlertEventText.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"

namespace qv::app {
namespace {

std::string utf16le(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

TEST(AlertEventText, ReadsTheMatchOrItsWholeLine) {
  test::TempFolder folder;
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    std::uint64_t offset;
    std::uint32_t length;
    std::u16string match;
    std::u16string line;
  };
  const Case cases[] = {
      {"utf8.log", "one\ntwo DISK FULL here\nthree", {}, 8, 9, u"DISK FULL", u"two DISK FULL here"},
      {"crlf.log", "one\r\nDISK FULL\r\nthree\r\n", {}, 5, 9, u"DISK FULL", u"DISK FULL"},
      {"first.log", "DISK FULL at the start", {}, 0, 4, u"DISK", u"DISK FULL at the start"},
      {"no-length.log", "a\nb\n", {}, 2, 0, u"b", u"b"},
      {"utf16.log",
       utf16le(u"one\r\nx DISK \u00E9\r\n"),
       {EncodingKind::Utf16Le, 0, false},
       14,
       8,
       u"DISK",
       u"x DISK \u00E9"},
  };
  for (const Case& c : cases) {
    const std::u16string path = utf8ToUtf16(folder.write(c.name, c.bytes));
    const Result<std::u16string> match = readAlertEventText(path, c.encoding, c.offset, c.length, false);
    const Result<std::u16string> line = readAlertEventText(path, c.encoding, c.offset, c.length, true);
    ASSERT_TRUE(match && line) << c.name;
    EXPECT_EQ(*match, c.match) << c.name;
    EXPECT_EQ(*line, c.line) << c.name;
  }
  EXPECT_FALSE(readAlertEventText(folder.wide(""), {}, 0, 1, true)) << "a folder is not read";
  EXPECT_FALSE(readAlertEventText(folder.wide("missing.log"), {}, 0, 1, false));
}

}  // namespace
}  // namespace qv::app
