#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "core/text/utf/Utf.h"
#include "formats/detection/ContentDetection.h"

namespace qv {
namespace {

// Lines of words that include "#", the parts of every marker and "EF:", none of them whole.
std::u16string prose(std::size_t lines, std::size_t seed) {
  constexpr std::u16string_view kWords[] = {u"order", u"placed",   u"for", u"customer", u"#",   u"payment",
                                            u"retry", u"Time",     u"Tcp", u"port",     u"CEF", u"LEEF",
                                            u"EF:",   u"Argument", u"Id",  u"Command"};
  constexpr std::size_t kCount = std::size(kWords);
  std::u16string text;
  for (std::size_t i = 0; i < lines; ++i) {
    const std::size_t words = 3 + ((i + seed) * 5) % 20;
    for (std::size_t j = 0; j < words; ++j) {
      if (j > 0) text += u' ';
      text += kWords[((i + seed) * 7 + j * 3) % kCount];
    }
    text += u'\n';
  }
  return text;
}

std::u16string repeated(std::size_t count, const std::function<std::u16string(std::size_t)>& line) {
  std::u16string text;
  for (std::size_t i = 0; i < count; ++i) text += line(i);
  return text;
}

// Heads far longer than one wide step, with the markers deep inside them or absent, and lines where the
// CEF and LEEF markers share their ending: the kind and score each has always been detected as.
TEST(HeadMarkerDetectionTest, LongHeadsKeepTheirKinds) {
  const std::u16string header = u"Time                 Id Command    Argument\n";
  const auto number = [](std::size_t i) { return utf8ToUtf16(std::to_string(i)); };
  struct Case {
    const char* name;
    std::u16string text;
    FormatKind kind;
    std::int32_t score;
  };
  const Case cases[] = {
      {"slow log time and port",
       prose(300, 1) + u"# Time: 2024-05-01T10:00:00Z\n" + prose(50, 2) + u"Tcp port: 3306\n" + prose(100, 3),
       kFormatMySqlSlow, 90},
      {"slow log time without port", prose(300, 1) + u"# Time: 2024-05-01T10:00:00Z\n" + prose(100, 3),
       kFormatText, 0},
      {"query time deep", prose(300, 4) + u"# Query_time: 2.5  Lock_time: 0\n" + prose(10, 5),
       kFormatMySqlSlow, 90},
      {"general header deep", prose(400, 6) + header + prose(50, 7), kFormatMySqlGeneral, 90},
      {"prose", prose(600, 8), kFormatText, 0},
      {"cef naming leef",
       repeated(900,
                [&](std::size_t i) {
                  return u"Oct 11 22:14:15 host CEF:0|Vendor|Product|1.0|" + number(i) +
                         u"|Attack|10|src=1.2.3.4 LEEF\n";
                }),
       kFormatCef, 90},
      {"leef naming cef",
       repeated(900,
                [&](std::size_t i) {
                  return u"LEEF:1.0|Vendor|Product|1.0|" + number(i) + u"|src=1.2.3.4 CEF EF:\n";
                }),
       kFormatLeef, 90},
      {"leef and cef lines",
       repeated(900,
                [&](std::size_t i) {
                  return i % 3 ? u"LEEF:1.0|V|P|1|" + number(i) + u"|a=b\n"
                               : u"x CEF:0|V|P|1|" + number(i) + u"|a\n";
                }),
       kFormatLeef, 90},
  };
  for (const Case& c : cases) {
    // As a probe samples a file: a 64 KiB head and a 16 KiB tail.
    const std::u16string_view text = c.text;
    const std::u16string_view head = text.substr(0, 64 * 1024);
    const std::u16string_view tail = text.substr(text.size() - std::min<std::size_t>(text.size(), 16 * 1024));
    const ContentDetection detection = detectFormatByContent(u"sample.log", head, tail);
    EXPECT_EQ(detection.kind, c.kind) << c.name;
    EXPECT_EQ(detection.score, c.score) << c.name;
  }
}

}  // namespace
}  // namespace qv
