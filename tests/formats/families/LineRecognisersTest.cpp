#include "formats/families/LineRecognisers.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

std::u16string_view recognisedSpanText(std::u16string_view text, TextSpan span) {
  return text.substr(span.begin, span.end - span.begin);
}

TEST(LineRecognisersTest, SplitsSampleLines) {
  auto lines = splitSampleLines(u"a\r\n\r\nb");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], u"a");
  EXPECT_EQ(lines[1], u"b");

  auto limited = splitSampleLines(u"x\ry\n\nz\r\n", 2);
  ASSERT_EQ(limited.size(), 2u);
  EXPECT_EQ(limited[1], u"y");

  auto skipped = splitSampleLines(u"tail of a line\nnext\n", kNoLineLimit, true);
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_EQ(skipped[0], u"next");
  EXPECT_TRUE(splitSampleLines(u"no break at all", kNoLineLimit, true).empty());
}

TEST(LineRecognisersTest, ShapeTests) {
  struct Case {
    bool (*test)(std::u16string_view);
    std::u16string_view text;
    bool expected;
  };
  const Case kCases[] = {
      {startsWithIsoDate, u"2024/05-01 x", true},
      {startsWithIsoDate, u"2024-05-01", true},
      {startsWithIsoDate, u"2024-05-1 x", false},
      {startsWithTimestamp, u"[2024-05-01 10:00", true},
      {startsWithTimestamp, u"10:00:00 x", true},
      {startsWithTimestamp, u"10:00:00", true},
      {startsWithTimestamp, u"10:00 am", false},
      {startsWithTimestamp, u"Oct 11 x", true},
      {startsWithTimestamp, u"October", false},
      {isTimeOfDay, u" 23:59:59\r", true},
      {isTimeOfDay, u"24:00:00", false},
      {isTimeOfDay, u"23:60:00", false},
      {isBsdSyslogHeader, u"<34>Oct 11 22:14:15 mymachine su: 'su root' failed", true},
      {isBsdSyslogHeader, u"Oct 11 22:14:15 host x", true},
      {isBsdSyslogHeader, u"Oct 11 22:14:15", false},
      {isBsdSyslogHeader, u"<12345>Oct 11 22:14:15 host x", false},
      {recognizeRequestLine, u"GET /index.html HTTP/1.1", true},
      {recognizeRequestLine, u"HTTP/1.1 200 OK", true},
      {recognizeRequestLine, u"PUT /x HTTP/1.1", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.test(c.text), c.expected) << toUtf8(c.text);
}

TEST(LineRecognisersTest, BracketedPrefixFindsTimestampLevelLoggerAndExtras) {
  std::u16string_view line =
      u"[2024-05-01 10:00:00.123] [INFO] [com.acme.Billing] [worker-3] [req=7] charged";
  BracketedPrefix prefix = parseBracketedPrefix(line);
  ASSERT_TRUE(prefix.matched);
  EXPECT_EQ(recognisedSpanText(line, prefix.timestamp), u"2024-05-01 10:00:00.123");
  EXPECT_EQ(recognisedSpanText(line, prefix.level), u"INFO");
  ASSERT_TRUE(prefix.hasLogger);
  EXPECT_EQ(recognisedSpanText(line, prefix.logger), u"com.acme.Billing");
  EXPECT_EQ(prefix.extraCount, 2u);
  EXPECT_EQ(recognisedSpanText(line, prefix.extras[1]), u"req=7");
  EXPECT_EQ(line.substr(prefix.messageStart), u"charged");

  BracketedPrefix fewer = parseBracketedPrefix(line, 1);
  EXPECT_EQ(fewer.extraCount, 2u);  // counted, but only one span kept
  EXPECT_TRUE(fewer.extras[1].empty());

  EXPECT_FALSE(parseBracketedPrefix(u"[a] [INFO] [x] y").matched);
  EXPECT_FALSE(parseBracketedPrefix(u"[2024-05-01 10:00:00] [HELLO] [x] y").matched);
  EXPECT_FALSE(parseBracketedPrefix(u"[2024-05-01 10:00:00 on node seven of the cluster] [INFO] x").matched);
}

TEST(LineRecognisersTest, LineHeaderOfFreeFormLines) {
  std::u16string_view line = u"2024-05-01T10:00:00.5Z ERROR com.acme.PaymentService: card declined";
  LineHeader header = analyzeLineHeader(line);
  EXPECT_FALSE(header.bracketed);
  EXPECT_TRUE(header.complete);
  EXPECT_EQ(recognisedSpanText(line, header.timestamp), u"2024-05-01T10:00:00.5Z");
  EXPECT_EQ(recognisedSpanText(line, header.level), u"ERROR");
  ASSERT_TRUE(header.hasLogger);
  EXPECT_EQ(recognisedSpanText(line, header.logger), u"com.acme.PaymentService");
  EXPECT_EQ(line.substr(header.messageStart), u"card declined");

  std::u16string_view noLogger = u"WARN - disk almost full";
  LineHeader bare = analyzeLineHeader(noLogger);
  EXPECT_TRUE(bare.hasLevel);
  EXPECT_FALSE(bare.hasTimestamp);
  EXPECT_FALSE(bare.complete);
  EXPECT_EQ(noLogger.substr(bare.messageStart), u"disk almost full");

  // An exception name is no logger; a level word inside another word is no level.
  LineHeader exception = analyzeLineHeader(u"2024-05-01 10:00:00 ERROR java.lang.IllegalStateException: bad");
  EXPECT_TRUE(exception.hasLevel);
  EXPECT_FALSE(exception.hasLogger);
  EXPECT_FALSE(analyzeLineHeader(u"2024-05-01 10:00:00 INFORMATIONAL x").hasLevel);
  EXPECT_FALSE(analyzeLineHeader(u"the ERROR came late").hasLevel);
}

TEST(LineRecognisersTest, HeaderLevelByWordOrderThenPlace) {
  struct Case {
    std::u16string_view line;
    std::u16string_view level;  // empty: none
    std::uint32_t begin;
  };
  const Case kCases[] = {
      // A word earlier in the list wins over one earlier in the line.
      {u"2024-05-01 10:00:00 INFO ERROR x", u"ERROR", 25},
      {u"2024-05-01 10:00:00 WARN Error x", u"WARN", 20},
      {u"2024-05-01 10:00:00 Info INFO x", u"INFO", 25},
      {u"2024-05-01 10:00:00 WARN ERR WARN ERR x", u"ERR", 25},
      // An occurrence without a lead or a trail is passed over for a later one, or for a shorter word.
      {u"2024-05-01 10:00:00 xERROR ERROR x", u"ERROR", 27},
      {u"2024-05-01 10:00:00 ERRORS ERR x", u"ERR", 27},
      {u"2024-05-01 10:00:00, Warning  CBS x", u"Warning", 21},
      {u"2024-05-01 10:00:00 [TRACE] x", u"TRACE", 21},
      {u"2024-05-01 10:00:00 DEBUG", u"DEBUG", 20},
      {u"2024-05-01 10:00:00 Err x", u"Err", 20},
      {u"2024-05-01T10:00:00Z|FATAL|x", u"FATAL", 21},
      {u"2024-05-01 10:00:00 Quiet x", u"", 0},
      // The time runs on over spaces before digits, in lines shorter and longer than one read of bytes,
      // and stops at 64 units.
      {u"2024-05-01 10 11 12 13 14 15 WARN x", u"WARN", 29},
      {u"10:00:00 WARN", u"WARN", 9},
      {u"[2024-05-01 10:00:00.123456789012] INFO x", u"INFO", 35},
      {u"2024-05-01 10:00:00.00000000000000000000000000000000000000000000000000 INFO x", u"", 0},
      // A level begins by the 48th unit.
      {u"2024-05-01 10:00:00 abcdefghijklmnopqrstuvwxyz VERBOSE x", u"VERBOSE", 47},
      {u"2024-05-01 10:00:00 abcdefghijklmnopqrstuvwxyza VERBOSE x", u"", 0},
      // Complete only with a time at the start, or as a bracketed prefix.
      {u"[2024-05-01 10:00:00] [ERROR] [Billing] failed", u"ERROR", 23},
      {u"WARN - disk almost full", u"WARN", 0},
      {u"up 2024-05-01 10:00:00 INFO x", u"", 0},
  };
  for (const auto& c : kCases) {
    const LineHeader header = analyzeLineHeader(c.line);
    EXPECT_EQ(lineHeaderComplete(c.line), header.complete) << toUtf8(c.line);
    // An ASCII line read as its bytes gives what its text gives, also when a long message follows.
    EXPECT_EQ(lineHeaderComplete(std::string_view(toUtf8(c.line))), header.complete) << toUtf8(c.line);
    const std::u16string longLine = std::u16string(c.line) + u" " + std::u16string(80, u'm');
    EXPECT_EQ(lineHeaderComplete(std::string_view(toUtf8(longLine))), analyzeLineHeader(longLine).complete)
        << toUtf8(longLine);
    // A long text whose head is ASCII is read as bytes, whatever follows its first units.
    const std::u16string accented = std::u16string(c.line) + u" " + std::u16string(80, u'\u00e9');
    for (const std::u16string& text : {longLine, accented})
      EXPECT_EQ(lineHeaderComplete(text), analyzeLineHeader(text).complete) << toUtf8(text);
    EXPECT_EQ(header.hasLevel, !c.level.empty()) << toUtf8(c.line);
    if (!header.hasLevel || c.level.empty()) continue;
    EXPECT_EQ(recognisedSpanText(c.line, header.level), c.level) << toUtf8(c.line);
    EXPECT_EQ(header.level.begin, c.begin) << toUtf8(c.line);
  }
}

// The place of the level the last long line had is tried first on the next: a line whose level stands
// elsewhere, one with another capital word or no lead there, and one without a time at the start must each
// be answered as on their own, in this order.
TEST(LineRecognisersTest, HeaderOfLongLinesAfterALevelElsewhere) {
  const std::u16string kMessage(60, u'm');
  const std::u16string_view kHeads[] = {
      u"2024-05-01T10:00:00.000Z WARN  [main] a.b.C - ",   u"2024-05-01T10:00:00.000Z ERRORS [main] INFO - ",
      u"2024-05-01T10:00:00.000Z Quiet [main] a.b.C - ",   u"2024-05-01T10:00:00.000Z INFO  [main] a.b.C - ",
      u"2024-05-01T10:00:00.000Z0INFO  [main] a.b.C - ",   u"2024-05-01T10:00:00.000Z INFO  [main] a.b.C - ",
      u"x024-05-01T10:00:00.000Z INFO  [main] a.b.C - ",   u"2024-05-01T10:00:00.000Z [main] DEBUG a.b.C - ",
      u"2024-05-01T10:00:00.000Z xDEBUGx [main] a.b.C - ",
  };
  for (const std::u16string_view head : kHeads) {
    const std::u16string line = std::u16string(head) + kMessage;
    EXPECT_EQ(lineHeaderComplete(std::string_view(toUtf8(line))), analyzeLineHeader(line).complete)
        << toUtf8(line);
  }
}

// Units past ASCII are read sixteen or eight at a time as bytes: none may pass for the ASCII character of
// its low byte (U+0120 for a space, U+0130 for a digit, U+0152 for R) or for any other.
TEST(LineRecognisersTest, HeaderOfTextWithUnitsPastAscii) {
  struct Case {
    std::u16string_view line;
    std::uint32_t timestampEnd;
    std::u16string_view level;  // empty: none
  };
  const Case kCases[] = {
      {u"2024-05-01 10:00:00.\u01301 INFO x", 19, u"INFO"},
      {u"2024-05-01 10:00:00\u0120ERROR x", 19, u""},
      {u"2024-05-01 10:00:00 E\u0152ROR x", 19, u""},
      {u"2024-05-01 10:00:00 ER\uFF32OR x", 19, u""},
      {u"2024-05-01 10:00:00 WARN\u0120x", 19, u""},
      {u"2024-05-01 10:00:00 \u00e9t\u00e9 WARN x", 19, u"WARN"},
  };
  for (const Case& c : kCases) {
    // Short, and long enough for whole loads.
    for (const std::u16string& line :
         {std::u16string(c.line), std::u16string(c.line) + std::u16string(60, u'm')}) {
      const LineHeader header = analyzeLineHeader(line);
      EXPECT_TRUE(header.hasTimestamp) << toUtf8(line);
      EXPECT_EQ(header.timestamp.end, c.timestampEnd) << toUtf8(line);
      EXPECT_EQ(header.hasLevel, !c.level.empty()) << toUtf8(line);
      EXPECT_EQ(lineHeaderComplete(line), !c.level.empty()) << toUtf8(line);
      if (header.hasLevel) {
        EXPECT_EQ(recognisedSpanText(line, header.level), c.level) << toUtf8(line);
      }
    }
  }
}

// Threads and loggers of every length, read sixteen units at a time: the run ends at the first unit that
// is no logger character, also one past ASCII whose low byte would be ("\u012E" for ".").
TEST(LineRecognisersTest, ThreadAndLoggerOfLongHeads) {
  struct Case {
    std::u16string_view rest;    // after "2024-05-01 10:00:00 ERROR "
    std::u16string_view thread;  // empty: none
    std::u16string_view logger;  // empty: none
    std::u16string_view message;
  };
  const Case kCases[] = {
      {u"[http-nio-8080-exec-8] com.example.shop.ShopApplication - failed", u"http-nio-8080-exec-8",
       u"com.example.shop.ShopApplication", u"failed"},
      {u"[main] com.acme.Svc1234 x", u"main", u"com.acme.Svc1234", u"x"},
      {u"[main] com.acme.Svc12345678901234567890123 x", u"main", u"com.acme.Svc12345678901234567890123",
       u"x"},
      {u"com.acme.Svc1234: x", u"", u"com.acme.Svc1234", u"x"},
      {u"[http-nio-8080-exec-8] com.example.sh\u00F6p.Application x", u"", u"http-nio-8080-exec-8",
       u"com.example.sh\u00F6p.Application x"},
      {u"com\u012Eexample.shop.ShopApplication x", u"", u"", u"com\u012Eexample.shop.ShopApplication x"},
      {u"[a b c d e f g h i j k l m n o p] com.acme.Svc x", u"a b c d e f g h i j k l m n o p",
       u"com.acme.Svc", u"x"},
      {u"[a b c d e f g h i j k l [m] com.acme.Svc x", u"", u"",
       u"[a b c d e f g h i j k l [m] com.acme.Svc x"},
  };
  for (const Case& c : kCases) {
    const std::u16string line = u"2024-05-01 10:00:00 ERROR " + std::u16string(c.rest);
    const LineHeader header = analyzeLineHeader(line);
    ASSERT_TRUE(header.complete) << toUtf8(line);
    EXPECT_EQ(header.hasThread ? recognisedSpanText(line, header.thread) : u"", c.thread) << toUtf8(line);
    EXPECT_EQ(header.hasLogger ? recognisedSpanText(line, header.logger) : u"", c.logger) << toUtf8(line);
    EXPECT_EQ(std::u16string_view(line).substr(header.messageStart), c.message) << toUtf8(line);
  }
}

TEST(LineRecognisersTest, ScriptTraceLineClasses) {
  struct Case {
    std::u16string_view line;
    ScriptTraceLineClass expected;
    std::u16string_view span;
  };
  const Case kCases[] = {
      {u"   ", ScriptTraceLineClass::Empty, u""},
      {u"10:15:02", ScriptTraceLineClass::TimeMarker, u""},
      {u"Lines fetched: 1,234", ScriptTraceLineClass::LinesFetched, u"1,234"},
      // Counts grouped by the writer's locale: blanks, no-break spaces, narrow no-break spaces.
      {u"Lines fetched: 1 234 567", ScriptTraceLineClass::LinesFetched, u"1 234 567"},
      {u"Lines fetched: 1\u00A0234", ScriptTraceLineClass::LinesFetched, u"1\u00A0234"},
      {u"Lines fetched: 12\u202F345 rows", ScriptTraceLineClass::LinesFetched, u"12\u202F345"},
      {u"Lines fetched: 12 34", ScriptTraceLineClass::LinesFetched, u"12"},
      {u"Lines fetched: 1,234.", ScriptTraceLineClass::LinesFetched, u"1,234"},
      {u"Lines fetched: none", ScriptTraceLineClass::Plain, u""},
      {u"Lines fetched: 99999999999999999999999", ScriptTraceLineClass::Plain, u""},
      {u"Connecting to the data source", ScriptTraceLineClass::Plain, u""},
      {u"Found an ENDIF statement, but there is no open IF statement.: x=1",
       ScriptTraceLineClass::StatementError, u"ENDIF"},
      {u"Found an ELSE statement, but there is no open IF statement.: ELSE",
       ScriptTraceLineClass::StatementError, u"ELSE"},
      {u"T << s", ScriptTraceLineClass::Load, u" << "},
      {u"Customers << Customers.qvd", ScriptTraceLineClass::Load, u" << "},
      {u"a=1 << b << c", ScriptTraceLineClass::Other, u""},
      {u"Orders << Staging << Orders.qvd", ScriptTraceLineClass::Other, u""},
      {u"x=1", ScriptTraceLineClass::Other, u""},
  };
  for (const auto& c : kCases) {
    ScriptTraceLine result = classifyScriptTraceLine(c.line);
    EXPECT_EQ(result.lineClass, c.expected) << toUtf8(c.line);
    EXPECT_EQ(recognisedSpanText(c.line, result.span), c.span) << toUtf8(c.line);
  }
}

}  // namespace
}  // namespace qv
