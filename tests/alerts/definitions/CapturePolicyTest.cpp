/*
 * Checks the evidence settings of an alert at two levels. checkCapturePolicy judges finished
 * CaptureItem values and words its problems for a person, counting from "Evidence 1";
 * parseCapturePolicy turns parsed JSON into such values and counts from "capture item 1". A
 * refusal carries one problem, so where an input breaks several rules the tables also fix which
 * check comes first. The last test joins the writer to the reader for the file, eventLog and
 * metrics kinds.
 */
#include "alerts/definitions/CapturePolicy.h"

#include <gtest/gtest.h>

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// An item with nothing but its kind is still incomplete: the first test expects checkCapturePolicy
// to refuse it for file, eventLog and metrics alike.
CaptureItem captureOf(CaptureKind kind) {
  CaptureItem item;
  item.kind = kind;
  return item;
}

TEST(CapturePolicyTest, CheckFindsTheFirstProblem) {
  CaptureItem records = captureOf(CaptureKind::file);
  records.recordsBefore = 10;
  CaptureItem tooManyRecords = records;
  tooManyRecords.recordsAfter = 501;
  CaptureItem negativeWindow = records;
  negativeWindow.beforeMs = -1;
  CaptureItem fileWithLevels = records;
  fileWithLevels.levels = 4;
  // This item has a channel but no time window, so it is refused as it stands and passes once
  // afterMs is set. eventsWithRecords lacks the window too, yet the problem reported is its
  // records, so that check has to come first.
  CaptureItem events = captureOf(CaptureKind::eventLog);
  events.path = u"System";
  events.levels = 4;
  events.providers = {u"disk"};
  CaptureItem eventsWithRecords = events;
  eventsWithRecords.recordsBefore = 1;
  CaptureItem eventsWithWindow = events;
  eventsWithWindow.afterMs = 1'000;
  CaptureItem host = captureOf(CaptureKind::metrics);
  host.set = u"builtin:host";
  host.beforeMs = host.afterMs = 300'000;
  CaptureItem hostWithPath = host;
  hostWithPath.path = u"/x";

  struct Case {
    std::vector<CaptureItem> items;
    std::u16string_view problem;
  };
  // An empty list is valid. Items are counted from 1, so the fault in {records, tooManyRecords} is
  // reported as Evidence 2. Seventeen valid items fail as a list, and that message names no item.
  const Case cases[] = {
      {{}, u""},
      {{records}, u""},
      {{records, host, eventsWithWindow}, u""},
      {{captureOf(CaptureKind::file)}, u"Evidence 1: choose records or a time window to keep"},
      {{records, tooManyRecords}, u"Evidence 2: at most 500 records on each side"},
      {{negativeWindow}, u"Evidence 1: a time window is 0 to 60 minutes on each side"},
      {{fileWithLevels},
       u"Evidence 1: a file keeps records - levels, providers and metrics belong to other kinds"},
      {{captureOf(CaptureKind::eventLog)},
       u"Evidence 1: choose the event log (a channel such as System, or a saved .evtx)"},
      {{eventsWithRecords}, u"Evidence 1: an event log keeps a time window, not records"},
      {{events}, u"Evidence 1: choose the time window to keep"},
      {{captureOf(CaptureKind::metrics)}, u"Evidence 1: choose a Metric Set or metrics"},
      {{hostWithPath}, u"Evidence 1: metrics keep a time window only"},
      {std::vector<CaptureItem>(17, records), u"An alert keeps evidence from at most 16 sources"},
  };
  for (const auto& c : cases) {
    const Checked<void> policy = checkCapturePolicy(c.items);
    // An empty problem in the table means the items must pass, so this one comparison covers both
    // outcomes.
    ASSERT_EQ(policy.hasValue(), c.problem.empty()) << toUtf8(c.problem);
    if (!policy) {
      EXPECT_EQ(policy.problem(), c.problem);
    }
  }
}

TEST(CapturePolicyTest, ReaderRefusals) {
  struct Case {
    std::u16string_view json;
    std::u16string_view message;
  };
  // All seventeen items are well formed, so only their count can cause the refusal. The comma goes
  // in front of every item but the first, because a trailing one would not be valid JSON.
  const std::u16string seventeen = [] {
    std::u16string items;
    for (int i = 0; i < 17; ++i)
      items += std::u16string(i == 0 ? u"" : u",") + u"{\"kind\":\"file\",\"recordsBefore\":1}";
    return u"{\"items\":[" + items + u"]}";
  }();
  const Case cases[] = {
      {u"[]", u"capture: an object expected"},
      {u"{}", u"capture: no \"items\""},
      {seventeen, u"capture: at most 16 items"},
      {u"{\"items\":[1]}", u"capture item 1: an object expected"},
      {u"{\"items\":[{\"kind\":\"file\",\"size\":1}]}", u"capture item 1: unknown member \"size\""},
      {u"{\"items\":[{\"kind\":\"file\",\"kind\":\"file\"}]}", u"capture item 1: \"kind\" appears twice"},
      {u"{\"items\":[{\"kind\":\"File\"}]}", u"capture item 1: unknown \"kind\""},
      {u"{\"items\":[{\"kind\":\"file\",\"path\":1}]}", u"capture item 1: \"path\" must be text"},
      {u"{\"items\":[{\"kind\":\"file\",\"beforeMs\":3600001}]}",
       u"capture item 1: records are 0 to 500, windows 0 to 3600000 ms"},
      {u"{\"items\":[{\"kind\":\"eventLog\",\"levels\":[\"fatal\"]}]}",
       u"capture item 1: unknown level \"fatal\""},
      {u"{\"items\":[{\"kind\":\"eventLog\",\"levels\":[2]}]}", u"capture item 1: unknown level (not text)"},
      {u"{\"items\":[{\"kind\":\"eventLog\",\"providers\":[\"\"]}]}",
       u"capture item 1: a provider is a name"},
      {u"{\"items\":[{\"kind\":\"metrics\",\"set\":\"\"}]}", u"capture item 1: \"set\" is a Metric Set id"},
      {u"{\"items\":[{\"kind\":\"metrics\",\"metrics\":{}}]}",
       u"capture item 1: \"metrics\" is a list of at most 32 metric definitions"},
  };
  for (const auto& c : cases) {
    const JsonParseResult parsed = parseJson(c.json, kDefaultJsonLimits);
    // The text must parse as JSON first, so that a refusal below comes from parseCapturePolicy and
    // not from broken text. The check also guards the dereference of the node.
    ASSERT_TRUE(parsed.node) << toUtf8(c.json);
    const auto read = parseCapturePolicy(*parsed.node);
    ASSERT_FALSE(read) << toUtf8(c.json);
    EXPECT_EQ(read.problem(), c.message) << toUtf8(c.json);
  }
}

// The kind names the writer stores are the ones the reader takes back, and a kind outside the three
// is stored as "metrics".
TEST(CapturePolicyTest, SourceKindNamesAreWrittenAndReadBack) {
  struct Case {
    std::uint8_t kind;
    std::u16string_view name;
  };
  const Case cases[] = {{0, u"file"}, {1, u"eventLog"}, {2, u"metrics"}, {3, u"metrics"}, {255, u"metrics"}};
  for (const Case& c : cases) EXPECT_EQ(occurrenceSourceKindName(c.kind), c.name) << int{c.kind};

  for (const CaptureKind kind : {CaptureKind::file, CaptureKind::eventLog, CaptureKind::metrics}) {
    CaptureItem item = captureOf(kind);
    // Each kind gets what checkCapturePolicy asks of it: a file 5 records and no window, the other
    // two a window of 60,000 ms plus a channel or a set.
    item.recordsBefore = kind == CaptureKind::file ? 5 : 0;
    item.beforeMs = kind == CaptureKind::file ? 0 : 60'000;
    if (kind == CaptureKind::eventLog) item.path = u"System";
    if (kind == CaptureKind::metrics) item.set = u"host";
    const std::u16string json = writeCapturePolicyJson({item});
    EXPECT_NE(json.find(u"\"kind\":\"" +
                        std::u16string(occurrenceSourceKindName(static_cast<std::uint8_t>(kind))) + u"\""),
              std::u16string::npos)
        << toUtf8(json);
    const JsonParseResult parsed = parseJson(json, kDefaultJsonLimits);
    ASSERT_TRUE(parsed.node) << toUtf8(json);
    const auto read = parseCapturePolicy(*parsed.node);
    ASSERT_TRUE(read) << toUtf8(json);
    // This has to stop the test, because front() on an empty list is undefined behaviour.
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ(read->front(), item) << toUtf8(json);
  }
}

}  // namespace
}  // namespace qv
