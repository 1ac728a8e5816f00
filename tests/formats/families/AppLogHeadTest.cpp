#include "formats/families/AppLogHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/families/AppLogFamily.h"
#include "formats/families/LayoutLearning.h"
#include "formats/profile/ColumnSelection.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {
namespace {

std::u16string kindsOf(const HeadTokens& tokens) {
  std::u16string kinds;
  for (std::size_t i = 0; i < tokens.count; ++i)
    kinds += static_cast<char16_t>(u'0' + static_cast<int>(tokens.tokens[i].kind));
  return kinds;
}

std::u16string_view spanText(std::u16string_view line, TextSpan span) {
  return line.substr(span.begin, span.end - span.begin);
}

AppLogLayout layoutOf(std::initializer_list<AppLogTokenKind> kinds, std::initializer_list<AppLogSlot> slots) {
  AppLogLayout layout;
  std::copy(kinds.begin(), kinds.end(), layout.tokenKinds.begin());
  std::copy(slots.begin(), slots.end(), layout.tokenRoles.begin());
  layout.count = static_cast<std::uint8_t>(kinds.size());
  return layout;
}

TEST(AppLogHeadTest, TokenizesHeads) {
  // kinds: 0 timestamp, 1 level, 2 logger, 3 other
  struct Case {
    std::u16string_view line;
    std::u16string_view kinds;
    std::u16string_view rest;  // the text at `end`
  };
  const Case cases[] = {
      {u"2024-05-01 10:00:00.123 [main] INFO com.acme.Billing - Charged", u"0312", u"Charged"},
      {u"[2024-05-01T10:00:00Z] [WARN] [Worker] done", u"013", u"done"},
      {u"2024-05-01 10:00:00 ERROR: com.acme.PaymentException thrown", u"01",
       u"com.acme.PaymentException thrown"},
      {u"(2024-05-01 10:00:00) | DEBUG | x", u"01", u"x"},
      {u"[2024-05-01 10:00:00 unclosed and then some", u"", u"[2024-05-01 10:00:00 unclosed and then some"},
      {u"INFO com.acme.Svc", u"1", u"com.acme.Svc"},  // a logger must be followed by more text
      {u"plain text line", u"", u"plain text line"},
      // A bracketed name holds no blank or bracket; a logger has a dot, ends in no error class's name
      // and may hold letters beyond ASCII.
      {u"[worker-1] INFO x", u"31", u"x"},
      {u"[a b] INFO x", u"", u"[a b] INFO x"},
      {u"[a\tb] INFO x", u"", u"[a\tb] INFO x"},
      {u"[a)b] INFO x", u"", u"[a)b] INFO x"},
      {u"INFO com.acme.\u00dcber x", u"12", u"x"},
      {u"INFO com.ac\u2603me.Svc x", u"1", u"com.ac\u2603me.Svc x"},
      {u"INFO com.acme.SomeError x", u"1", u"com.acme.SomeError x"},
      {u"INFO com.acme.Exception x", u"1", u"com.acme.Exception x"},
      {u"INFO acme x", u"1", u"acme x"},
      {u"INFO a.B$c+d-e<f>g_h`9z x", u"12", u"x"},
      {u"INFO com.acme@Svc x", u"1", u"com.acme@Svc x"},
      {u"INFO com.acme{Svc x", u"1", u"com.acme{Svc x"},
      // Names of eight units and more are read eight at a time: the unit that decides, in a whole group
      // of eight or in the rest.
      {u"INFO com.acme.billing.Svc x", u"12", u"x"},
      {u"INFO abcdefghij.k x", u"12", u"x"},
      {u"INFO abcdefgh@ijk.lm x", u"1", u"abcdefgh@ijk.lm x"},
      {u"INFO abc@defghij.kl x", u"1", u"abc@defghij.kl x"},
      {u"INFO co{.acme.Service x", u"1", u"co{.acme.Service x"},
      {u"INFO com.\u00dcbersicht.Dienst x", u"12", u"x"},
      {u"INFO com.ac\u2603me.Service x", u"1", u"com.ac\u2603me.Service x"},
      {u"[http-nio-8080-exec-24] INFO x", u"31", u"x"},
      {u"[http-nio-8080 exec-24] INFO x", u"", u"[http-nio-8080 exec-24] INFO x"},
      {u"[abcdefghijklmn\to] INFO x", u"", u"[abcdefghijklmn\to] INFO x"},
  };
  for (const Case& c : cases) {
    HeadTokens tokens = tokenizeHead(c.line);
    EXPECT_EQ(kindsOf(tokens), c.kinds) << toUtf8(c.line);
    EXPECT_EQ(c.line.substr(tokens.end), c.rest) << toUtf8(c.line);
  }
  HeadTokens bracketed = tokenizeHead(u"[2024-05-01T10:00:00Z] [ WARN ] [Worker] done");
  EXPECT_EQ(bracketed.tokens[1].begin, 23u);
  EXPECT_EQ(spanText(u"[2024-05-01T10:00:00Z] [ WARN ] [Worker] done",
                     {bracketed.tokens[1].innerBegin, bracketed.tokens[1].innerEnd}),
            u"WARN");

  std::u16string unclosed = u"[" + std::u16string(300, u'a') + u"] INFO x";
  EXPECT_EQ(tokenizeHead(unclosed).count, 0u);
  std::u16string huge(10'000'000, u'[');
  EXPECT_EQ(tokenizeHead(huge).count, 0u);
}

TEST(AppLogHeadTest, LayoutMatchAndFallback) {
  const AppLogLayout layout = layoutOf({AppLogTokenKind::Timestamp, AppLogTokenKind::Level},
                                       {AppLogSlot::Timestamp, AppLogSlot::Level});
  EXPECT_FALSE(matchHeadLayout(u" 2024-05-01 10:00:00 INFO x", layout).matchedLayout);
  EXPECT_FALSE(matchHeadLayout(u"2024-05-01 10:00:00 com.acme.Svc x", layout).matchedLayout);
  LineHead fits = matchHeadLayout(u"2024-05-01 10:00:00 INFO [t1] message", layout);
  EXPECT_TRUE(fits.matchedLayout && fits.complete);
  EXPECT_EQ(fits.messageStart, 25u);  // at the next token, "[t1]"

  FormatContext context;
  context.kind = kFormatAppLog;
  context.appLogLayout = layoutOf({AppLogTokenKind::Level, AppLogTokenKind::Timestamp},
                                  {AppLogSlot::Level, AppLogSlot::Timestamp});
  // Does not fit the layout: the general header analysis takes over.
  std::u16string_view line = u"[2024-05-01 10:00:00] [ERROR] [Billing] failed";
  LineHead fallback = context.lineHead(line);
  EXPECT_FALSE(fallback.matchedLayout);
  EXPECT_TRUE(fallback.complete);
  EXPECT_EQ(spanText(line, fallback.level), u"ERROR");
  EXPECT_TRUE(context.lineHead(u"nothing here").messageStart == 0 &&
              !context.lineHead(u"nothing here").complete);
}

// The cheap test of a record start agrees with the full reading of the head, also where the line stops
// fitting at the last token of the layout, after it, or only beyond the head's reach.
TEST(AppLogHeadTest, HeadFitsLayoutAgreesWithTheFullReading) {
  using K = AppLogTokenKind;
  using S = AppLogSlot;
  const AppLogLayout layouts[] = {
      layoutOf({K::Timestamp, K::Level, K::Bracketed, K::Component},
               {S::Timestamp, S::Level, S::Thread, S::Component}),
      layoutOf({K::Timestamp, K::Level}, {S::Timestamp, S::Level}),
      layoutOf({K::Level, K::Timestamp}, {S::Level, S::Timestamp}),
      layoutOf({K::Timestamp, K::Bracketed}, {S::Timestamp, S::Thread}),  // no level: never complete
      layoutOf({K::Timestamp, K::Level, K::Bracketed, K::Bracketed, K::Bracketed, K::Bracketed},
               {S::Timestamp, S::Level, S::Context, S::Context, S::Context, S::Context}),
  };
  const std::u16string longHead = u"2024-05-01 10:00:00 INFO " + std::u16string(390, u' ') + u"[t] c.a.Svc x";
  const std::u16string_view lines[] = {
      u"2024-05-01 10:00:00.123 INFO [main] com.acme.Svc - started",
      u"2024-05-01 10:00:00.123 INFO [main] com.acme.Svc",  // the logger ends the line
      u"2024-05-01 10:00:00.123 INFO [main] started",
      u"2024-05-01 10:00:00.123 INFO",
      u"2024-05-01 10:00:00.123 INFO [a] [b] [c] [d] x",
      u"INFO 2024-05-01 10:00:00 x",
      u"[2024-05-01T10:00:00Z] [WARN] [Worker] done",
      u"\tat com.acme.Svc.run(Svc.java:10)",
      u"",
      u"2024-05-01 10:00:00.123 NOTALEVEL [main] com.acme.Svc x",
      u"2024-05-01 10:00:00 | ERROR | [t] com.acme.Svc x",
      longHead,
  };
  for (const AppLogLayout& layout : layouts) {
    for (std::u16string_view line : lines) {
      EXPECT_EQ(headFitsLayout(line, layout), matchHeadLayout(line, layout).complete)
          << toUtf8(line) << " layout of " << int(layout.count);
    }
  }
  EXPECT_TRUE(headFitsLayout(lines[0], layouts[0]));
  EXPECT_FALSE(headFitsLayout(lines[2], layouts[0]));
}

TEST(AppLogHeadTest, HeadFieldsByLayoutRoles) {
  FormatContext context;
  context.kind = kFormatAppLog;
  context.appLogLayout =
      layoutOf({AppLogTokenKind::Timestamp, AppLogTokenKind::Level, AppLogTokenKind::Bracketed,
                AppLogTokenKind::Bracketed, AppLogTokenKind::Bracketed},
               {AppLogSlot::Timestamp, AppLogSlot::Level, AppLogSlot::Context, AppLogSlot::Context,
                AppLogSlot::Context});
  std::u16string text = u"first\n2024-05-01 10:00:00 WARN [a] [b] [c] message";
  ParsedRecord record;
  std::size_t start = addHeadFields(text, 6, text.size(), record, context);
  EXPECT_EQ(text.substr(start), u"message");
  std::vector<std::u16string> names;
  for (const RecordField& f : record.fields) names.emplace_back(f.name);
  EXPECT_EQ(names,
            (std::vector<std::u16string>{u"timestamp", u"level", u"context", u"context2", u"context3"}));
  EXPECT_EQ(record.fields[0].value, u"2024-05-01 10:00:00");
  EXPECT_EQ(record.fields[0].valueBegin, 6u);
  EXPECT_EQ(record.fields[1].role, SemanticRole::Severity);
  EXPECT_EQ(record.fields[4].value, u"c");

  context.appLogLayout =
      layoutOf({AppLogTokenKind::Timestamp, AppLogTokenKind::Level, AppLogTokenKind::Bracketed,
                AppLogTokenKind::Component},
               {AppLogSlot::Timestamp, AppLogSlot::Level, AppLogSlot::Thread, AppLogSlot::Component});
  ParsedRecord second;
  std::u16string line = u"2024-05-01 10:00:00 INFO [main] com.acme.Svc started";
  addHeadFields(line, 0, line.size(), second, context);
  ASSERT_NE(second.fieldByRole(SemanticRole::Thread), nullptr);
  EXPECT_EQ(second.fieldByRole(SemanticRole::Thread)->value, u"main");
  EXPECT_EQ(second.fieldByName(u"component")->value, u"com.acme.Svc");
}

TEST(AppLogHeadTest, TheContinuationTestHandsOnTheHeadItRead) {
  FormatContext learnt;
  learnt.kind = kFormatAppLog;
  learnt.appLogLayout =
      layoutOf({AppLogTokenKind::Timestamp, AppLogTokenKind::Level, AppLogTokenKind::Bracketed},
               {AppLogSlot::Timestamp, AppLogSlot::Level, AppLogSlot::Thread});
  learnt.appLogBracketFields = 1;
  FormatContext general = learnt;
  general.appLogLayout = {};
  const std::u16string_view lines[] = {
      u"2024-05-01 10:00:00 INFO [main] com.acme.Svc started",     // the layout
      u"2024-05-01 10:00:00 WARN com.acme.Svc [a] [b] no thread",  // the general analysis
      u"[2024-05-01 10:00:00] [ERROR] [Billing] [req=7] failed",   // bracketed
      u"\tat com.acme.Svc.run(Svc.java:10)",                       // a continuation
      u"2024-05-01 10:00:00 no level here",                        // a continuation
  };
  for (const FormatContext* context : {&learnt, &general}) {
    for (std::u16string_view line : lines) {
      LineHead head;
      const bool continues = context->continuesRecord(line, u"", &head);
      EXPECT_EQ(continues, context->continuesRecord(line, u"")) << toUtf8(line);
      if (continues) {
        EXPECT_FALSE(head.complete) << toUtf8(line);
        continue;
      }
      // What lineHead reads, and what a parse gives with the head handed on and without it.
      const LineHead read = context->lineHead(line);
      ASSERT_TRUE(head.complete) << toUtf8(line);
      EXPECT_EQ(head.matchedLayout, read.matchedLayout) << toUtf8(line);
      ParsedRecord handedOn;
      ParsedRecord parsed;
      ASSERT_TRUE(context->parseLineSelected(line, handedOn, ColumnSelection{}, &head));
      ASSERT_TRUE(context->parseLine(line, parsed));
      ASSERT_EQ(handedOn.fields.size(), parsed.fields.size()) << toUtf8(line);
      for (std::size_t i = 0; i < parsed.fields.size(); ++i) {
        EXPECT_EQ(handedOn.fields[i].name, parsed.fields[i].name) << toUtf8(line);
        EXPECT_EQ(handedOn.fields[i].valueBegin, parsed.fields[i].valueBegin) << toUtf8(line);
        EXPECT_EQ(handedOn.fields[i].valueEnd, parsed.fields[i].valueEnd) << toUtf8(line);
      }
    }
  }
}

// Lines of application logs, each with whether it continues a record under the general analysis.
struct ContinuationCase {
  std::string line;
  bool continues;
};

std::vector<ContinuationCase> continuationCases() {
  return {
      {"2024-03-11T08:00:00.085Z ERROR [exec-8] com.example.Shop - failed", false},
      {"2024-05-01 10:00:00 x y ERROR z", false},                   // a level word at another place
      {"2024-05-01 10:00:00 [WARN] x", false},                      // a bracketed level
      {"2024-05-01 10:00:00, Warning  CBS x", false},               // a capitalised level
      {"[2024-05-01 10:00:00] [error] [Billing] x", false},         // a bracketed prefix, lower case
      {"[ 2024-05-01 10:00:00] [INFO] x", true},                    // a bracketed prefix not led by its time
      {"2024-05-01 10:00:00 error lower case", true},               // no level word of a free head
      {"2024-05-01 10:00:00 error [main] x", true},                 // ... but the layout's head
      {"2024-05-01 10:00:00 startup done", true},                   // a time and no level
      {"2024-05-01 10:00:00 ERRORS CRITICALITY x", true},           // level words inside other words
      {"2024-05-01 10:00:00 ERR", false},                           // a level that ends the line
      {"2024-05-01 10:00:00 INF", true},                            // shorter than every word
      {"2024-13-45 10:00:00.000 ERROR [main] c.a.Svc - x", false},  // the shape of a date is enough
      {"2024-05-01x10:00:00 ERROR x", false},                       // a date alone leads a head
      {"20240501 ERROR x", true},                                   // digits that are no timestamp
      {"10:00:00 WARN", false},
      {"Mar 11 10:00:00 INFO x", true},                    // a month's time is no run of digits
      {"java.net.SocketTimeoutException: ERROR x", true},  // a continuation led by a letter
      {"\tat com.acme.Svc.run(Svc.java:10)", true},
      {"", true},
      // A level word begins by the 48th unit, after the run's own marks too.
      {"2024-05-01 10:00:00 " + std::string(26, 'x') + " INFO x", false},
      {"2024-05-01 10:00:00 " + std::string(27, 'x') + " INFO x", true},
      {"2024-05-01 10:00:00 " + std::string(27, 'x') + "|ERROR|", true},
      {"2024-05-01T10:00:00.123456789+02:00:TRACE:x", false},
      {"2024-05-01 10 11 12 13 14 15 16 17 18 19 20 Trace x", false},
  };
}

// The general analysis, a loose header and a learnt layout.
struct HeadContexts {
  FormatContext general;
  FormatContext loose;
  FormatContext learnt;
};

HeadContexts headContexts() {
  HeadContexts contexts;
  contexts.general.kind = kFormatAppLog;
  contexts.loose = contexts.general;
  contexts.loose.appLogLooseHeader = true;
  contexts.learnt = contexts.general;
  contexts.learnt.appLogLayout =
      layoutOf({AppLogTokenKind::Timestamp, AppLogTokenKind::Level, AppLogTokenKind::Bracketed},
               {AppLogSlot::Timestamp, AppLogSlot::Level, AppLogSlot::Thread});
  return contexts;
}

// The continuation test of an ASCII line read as its bytes answers as the reading of its text, with the
// general analysis, a loose header and a learnt layout; so does the record time reader's test, which
// also gives the timestamp lineHead reads.
TEST(AppLogHeadTest, TheContinuationTestOnBytesAgreesWithTheTextReading) {
  const HeadContexts contexts = headContexts();
  const FormatContext& general = contexts.general;
  const FormatContext& loose = contexts.loose;
  const FormatContext& learnt = contexts.learnt;
  const std::vector<ContinuationCase> cases = continuationCases();
  // Each line as it stands and followed by a long message: a long line is read by whole loads.
  const std::string message(80, 'm');
  for (const ContinuationCase& c : cases) {
    for (const std::string& line : {c.line, c.line + " " + message}) {
      const std::u16string text = utf8ToUtf16(line);
      EXPECT_EQ(appLogAsciiLineContinues(general, line), c.continues) << line;
      for (const FormatContext* context : {&general, &loose, &learnt}) {
        EXPECT_EQ(appLogAsciiLineContinues(*context, line), appLogLineContinues(*context, text, nullptr))
            << line << " loose " << context->appLogLooseHeader << " layout "
            << int(context->appLogLayout.count);
        const AppLogLineTime timed = appLogLineTime(*context, text);
        const AppLogLineTime timedBytes = appLogLineTime(*context, std::string_view(line));
        EXPECT_EQ(timedBytes.continues, timed.continues) << line;
        EXPECT_EQ(timedBytes.hasTimestamp, timed.hasTimestamp) << line;
        EXPECT_EQ(timedBytes.timestamp.begin, timed.timestamp.begin) << line;
        EXPECT_EQ(timedBytes.timestamp.end, timed.timestamp.end) << line;
        EXPECT_EQ(timed.continues, appLogLineContinues(*context, text, nullptr)) << line;
        if (timed.continues) continue;
        const LineHead head = context->lineHead(text);
        EXPECT_EQ(timed.hasTimestamp, head.hasTimestamp) << line;
        if (head.hasTimestamp) {
          EXPECT_EQ(timed.timestamp.begin, head.timestamp.begin) << line;
          EXPECT_EQ(timed.timestamp.end, head.timestamp.end) << line;
        }
      }
    }
  }
}

// The test that reads a head for its time and level alone decides as the whole reading, and places the
// time and the level where lineHead does; without a layout it says what it left unread.
TEST(AppLogHeadTest, TheTimeAndLevelHeadAgreesWithTheWholeHead) {
  const HeadContexts contexts = headContexts();
  const FormatContext& general = contexts.general;
  const FormatContext& loose = contexts.loose;
  const FormatContext& learnt = contexts.learnt;
  const std::string message(80, 'm');
  for (const ContinuationCase& c : continuationCases()) {
    for (const std::string& line : {c.line, c.line + " " + message}) {
      const std::u16string text = utf8ToUtf16(line);
      for (const FormatContext* context : {&general, &loose, &learnt}) {
        const std::string what = line + (context == &loose    ? " (loose)"
                                         : context == &learnt ? " (layout)"
                                                              : "");
        LineHead whole;
        LineHead timed;
        const bool continues = appLogLineContinues(*context, text, &whole);
        EXPECT_EQ(appLogLineContinuesTimeAndLevel(*context, text, timed), continues) << what;
        ASSERT_EQ(timed.complete, whole.complete) << what;
        if (!whole.complete) continue;
        EXPECT_EQ(timed.timeAndLevelOnly, context != &learnt) << what;
        EXPECT_EQ(timed.hasTimestamp, whole.hasTimestamp) << what;
        EXPECT_EQ(timed.timestamp.begin, whole.timestamp.begin) << what;
        EXPECT_EQ(timed.timestamp.end, whole.timestamp.end) << what;
        EXPECT_EQ(timed.hasLevel, whole.hasLevel) << what;
        EXPECT_EQ(timed.level.begin, whole.level.begin) << what;
        EXPECT_EQ(timed.level.end, whole.level.end) << what;
      }
    }
  }
}

TEST(LayoutLearningTest, LearnsTheMostSupportedOrder) {
  std::vector<std::u16string_view> threadFirst = {
      u"2024-05-01 10:00:00 INFO [main] com.acme.Svc started",
      u"2024-05-01 10:00:01 WARN [pool-1] com.acme.Db slow",
      u"2024-05-01 10:00:02 INFO [main] com.acme.Svc done",
      u"  continuation line",
  };
  AppLogLayout learnt = learnAppLogLayout(threadFirst);
  EXPECT_EQ(learnt.count, 4);
  EXPECT_EQ(learnt.tokenKinds,
            (std::array<AppLogTokenKind, 6>{AppLogTokenKind::Timestamp, AppLogTokenKind::Level,
                                            AppLogTokenKind::Bracketed, AppLogTokenKind::Component}));
  EXPECT_EQ(learnt.tokenRoles, (std::array<AppLogSlot, 6>{AppLogSlot::Timestamp, AppLogSlot::Level,
                                                          AppLogSlot::Thread, AppLogSlot::Component}));
  EXPECT_EQ(learnt.support, 3);
  std::u16string sample;
  for (auto line : threadFirst) sample += std::u16string(line) + u"\r\n";
  EXPECT_EQ(makeFormatContext(kFormatAppLog, sample, {}).appLogLayout, learnt);

  std::vector<std::u16string_view> standard = {u"2024-05-01 10:00:00 INFO com.acme.Svc started",
                                               u"2024-05-01 10:00:01 INFO com.acme.Svc done"};
  EXPECT_EQ(learnAppLogLayout(standard).count, 0);

  // Three lines of one order against two of another: 3 of 5 reaches 60 %.
  std::vector<std::u16string_view> mixed = {
      u"INFO 2024-05-01 10:00:00 [a] x", u"INFO 2024-05-01 10:00:00 [a] x", u"INFO 2024-05-01 10:00:00 [a] x",
      u"[t] 2024-05-01 10:00:00 INFO x", u"[t] 2024-05-01 10:00:00 INFO x"};
  AppLogLayout three = learnAppLogLayout(mixed);
  EXPECT_EQ(three.count, 3);
  EXPECT_EQ(three.tokenKinds[0], AppLogTokenKind::Level);
  EXPECT_EQ(three.tokenRoles[2], AppLogSlot::Component);  // no component: the first bracketed name becomes it
  for (int i = 0; i < 3; ++i) mixed.push_back(u"[t] 2024-05-01 10:00:00 INFO x");  // 5 of 8
  EXPECT_EQ(learnAppLogLayout(mixed).tokenKinds[0], AppLogTokenKind::Bracketed);
  std::vector<std::u16string_view> split = {
      u"INFO 2024-05-01 10:00:00 [a] x", u"INFO 2024-05-01 10:00:00 [a] x", u"[t] 2024-05-01 10:00:00 INFO x",
      u"[t] 2024-05-01 10:00:00 INFO x", u"2024-05-01 10:00:00 [t] INFO x"};
  EXPECT_EQ(learnAppLogLayout(split).count, 0);  // 2 of 5 is below 60 %
}

// Detection takes a layout's support as the count of the lines that fit it.
TEST(LayoutLearningTest, TheSupportOfALayoutCountsTheLinesThatFitIt) {
  const std::vector<std::vector<std::u16string_view>> kSamples = {
      {u"2024-05-01 10:00:00 INFO [main] com.acme.Svc started",
       u"2024-05-01 10:00:01 WARN [pool-1] com.acme.Db slow",
       u"2024-05-01 10:00:02 INFO [main] com.acme.Svc done more", u"  continuation line", u"", u"\r",
       u"2024-05-01 10:00:04 main com.acme.Svc x", u"2024-05-01 10:00:05 INFO [main] com.acme.Svc [x] [y] z"},
      {u"INFO 2024-05-01 10:00:00 [a] x", u"INFO: 2024-05-01 10:00:00 [a] x",
       u"INFO, 2024-05-01 10:00:00 [a] x", u"[INFO] 2024-05-01 10:00:00 [a] x",
       u"INFO 2024-05-01 10:00:00 (a) x", u"\tINFO 2024-05-01 10:00:00 [a]", u"INFO 2024-05-01 10:00:00 [a]",
       u"INFO  2024-05-01 10:00:00  [a]  x"},
      {u"[t] 2024-05-01 10:00:00 INFO x", u"(t) 2024-05-01 10:00:00 INFO x", u"[t] 2024-05-01 10:00:00 INFO",
       u"[t]2024-05-01 10:00:00 INFO x", u"t 2024-05-01 10:00:00 INFO x", u"[t] 2024-05-01 10:00:00 WARN: x"},
      {u"com.acme.Svc 2024-05-01 10:00:00 INFO x", u"com.acme.Svc 2024-05-01 10:00:00 ERROR x",
       u"com.acme.Svc: 2024-05-01 10:00:00 INFO x", u"1com.acme 2024-05-01 10:00:00 INFO x"},
  };
  for (const auto& lines : kSamples) {
    const AppLogLayout layout = learnAppLogLayout(lines);
    ASSERT_GT(layout.count, 0) << toUtf8(lines[0]);
    std::size_t fitting = 0;
    for (std::u16string_view line : lines) fitting += headFitsLayout(line, layout);
    EXPECT_EQ(layout.support, fitting) << toUtf8(lines[0]);
  }
}

TEST(LayoutLearningTest, IisDefaultLinesAndTokens) {
  std::u16string_view iis =
      u"2024-01-01 10:00:00 10.0.0.1 GET /index.html - 80 - 192.168.1.5 Mozilla/5.0 - 200 0 0 15";
  EXPECT_TRUE(looksLikeIisDefaultLine(iis));
  EXPECT_FALSE(
      looksLikeIisDefaultLine(u"2024-01-01 10:00:00 host GET /index.html - 80 - client agent - 200 0 0 15"));
  EXPECT_FALSE(
      looksLikeIisDefaultLine(u"2024-01-01 10:00:00 10.0.0.1 GET /a \"quoted\" 80 - 1.2.3.4 - 200 0 0 1"));
  std::vector<std::u16string_view> lines = {u"#Fields: date time", iis, u"not a request"};
  std::size_t considered = 0;
  EXPECT_EQ(countIisDefaultLines(lines, considered), 1u);
  EXPECT_EQ(considered, 2u);

  EXPECT_TRUE(isIpAddressToken(u"999.1.1.1"));
  EXPECT_FALSE(isIpAddressToken(u"1.2.3"));
  EXPECT_TRUE(isIpAddressToken(u"fe80::1"));
  EXPECT_FALSE(isIpAddressToken(u"a:b"));
  EXPECT_TRUE(isHttpStatusToken(u"503"));
  EXPECT_FALSE(isHttpStatusToken(u"603"));
  EXPECT_TRUE(isTimeOfDayToken(u"10:00:00.123"));
  EXPECT_FALSE(isTimeOfDayToken(u"10:00:00Z"));
  EXPECT_TRUE(isLevelWord(u"wrn") && isLevelWord(u"Information") && !isLevelWord(u"EMERG"));
}

TEST(LayoutLearningTest, BracketStepsAndGroupedIntegers) {
  auto token = readBracketToken(u"[ INFO ] x", 0, 16);
  ASSERT_TRUE(token);
  EXPECT_EQ(token->inner, u"INFO");
  EXPECT_EQ(token->close, 7u);
  EXPECT_FALSE(readBracketToken(u"[a[b]", 0, 16));
  EXPECT_FALSE(readBracketToken(u"[abcdef]", 0, 5));
  EXPECT_TRUE(isCompactToken(u"ab cd", 0, 2, 2));
  EXPECT_FALSE(isCompactToken(u"ab cd", 0, 3, 8));

  struct Case {
    std::u16string_view text;
    std::optional<std::uint64_t> value;
  };
  const Case cases[] = {
      {u"1 234 567", 1234567},
      {u"1\u00A0234", 1234},
      {u"12345", 12345},
      {u"1 23", std::nullopt},
      {u"1  234", std::nullopt},
      {u"1234 567", std::nullopt},
      {u" 1", std::nullopt},
      {u"18446744073709551609", 18446744073709551609ULL},
      {u"18446744073709551615", std::nullopt},  // refused before the last digit could overflow
  };
  for (const Case& c : cases) EXPECT_EQ(parseGroupedInteger(c.text), c.value) << toUtf8(c.text);
}

// Readers judge an application log's fields by this list alone (the evidence does not parse its records
// for secret names when none of the list is one): every name a parse gives must be in it.
TEST(AppLogHeadTest, FieldNamesHoldEveryNameAParseGives) {
  FormatContext general = makeFormatContext(kFormatAppLog, {}, {});
  FormatContext learnt;
  learnt.kind = kFormatAppLog;
  learnt.appLogLayout =
      layoutOf({AppLogTokenKind::Timestamp, AppLogTokenKind::Level, AppLogTokenKind::Bracketed,
                AppLogTokenKind::Bracketed, AppLogTokenKind::Bracketed},
               {AppLogSlot::Timestamp, AppLogSlot::Level, AppLogSlot::Context, AppLogSlot::Context,
                AppLogSlot::Context});
  const std::u16string_view records[] = {
      u"2024-03-11T08:00:00.000Z WARN  [http-nio-8080-exec-13] o.a.kafka.Consumer - password=Hunter2Secret",
      u"2024-05-01 10:00:00 ERROR com.acme.Svc - Request failed\n"
      u"System.InvalidOperationException (0x80131509): Sequence contains no elements\n"
      u"   at Foo.Bar()\n   at Foo.Baz()",
      u"2024-05-01 10:00:00,123 ERROR [main] app.worker: failed\nTraceback (most recent call last):\n"
      u"  File \"x.py\", line 1, in <module>\nValueError: token=abc",
      u"2024-05-01 10:00:00 WARN [a] [b] [c] {\"secret\":\"s3cr3t-value\",\"user\":\"bob\"}",
      u"no head at all: api_key=AKIA0123456789ABCDEF",
      u"",
  };
  const auto names = appLogFieldNames();
  std::set<std::u16string_view> seen;
  ParsedRecord record;
  for (const FormatContext* context : {&general, &learnt}) {
    for (std::u16string_view text : records) {
      context->parseLine(text, record);
      for (const RecordField& field : record.fields) {
        EXPECT_NE(std::find(names.begin(), names.end(), field.name), names.end())
            << toUtf8(field.name) << " in " << toUtf8(text);
        // A secret name is also asked of an alias: the list would not cover one.
        EXPECT_TRUE(field.alias.empty()) << toUtf8(field.alias) << " in " << toUtf8(text);
        seen.insert(field.name);
      }
    }
  }
  // The records above give every name of the list, so none of it is left untried.
  EXPECT_EQ(seen.size(), names.size());
}

}  // namespace
}  // namespace qv
