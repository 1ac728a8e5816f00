/*
 * Writes layout trees to the workspace text format, reads them back, and feeds the reader
 * hand-written text to pin down its limits and messages. Small builders make the trees, and string
 * helpers make nested or wide layouts that reach one limit at a time. Reading either gives a
 * snapshot, in which some out-of-range values are clamped, or fails with a fixed error kind and a
 * precise message in the details. The schema number is judged after the JSON is parsed and before
 * the members are checked.
 */
#include "workspace/file/WorkspaceFile.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "workspace/viewstate/MetricReaderFixture.h"

namespace qv {
namespace {

ViewTransferDescriptor fileTab(std::u16string_view caption, std::u16string_view path) {
  ViewTransferDescriptor tab;
  tab.caption = std::u16string(caption);
  tab.file.path = std::u16string(path);
  return tab;
}

std::unique_ptr<LayoutSnapshotNode> pane(std::vector<ViewTransferDescriptor> tabs, std::uint64_t active = 0) {
  auto node = std::make_unique<LayoutSnapshotNode>();
  node->tabs = std::move(tabs);
  node->active = active;
  return node;
}

// Takes ownership of both children. The ratio is stored as given, so a test can hand the writer a
// value outside the range it keeps.
std::unique_ptr<LayoutSnapshotNode> split(std::uint8_t orientation, double ratio,
                                          std::unique_ptr<LayoutSnapshotNode> first,
                                          std::unique_ptr<LayoutSnapshotNode> second) {
  auto node = std::make_unique<LayoutSnapshotNode>();
  node->orientation = orientation;
  node->ratio = ratio;
  node->first = std::move(first);
  node->second = std::move(second);
  return node;
}

// Walks both trees together. The ASSERT on the shape returns before a child of a pane is
// dereferenced, but it leaves only the current call, so an outer call goes on with its other
// child. activePane is not compared here; tests that care check it themselves.
void expectSameSnapshot(const LayoutSnapshotNode& a, const LayoutSnapshotNode& b) {
  ASSERT_EQ(a.isSplit(), b.isSplit());
  if (a.isSplit()) {
    EXPECT_EQ(a.orientation, b.orientation);
    // The ratio is written with four decimals, so a round trip may move it by up to half of the
    // last one, 0.00005.
    EXPECT_NEAR(a.ratio, b.ratio, 0.00005);
    expectSameSnapshot(*a.first, *b.first);
    expectSameSnapshot(*a.second, *b.second);
    return;
  }
  EXPECT_EQ(a.active, b.active);
  EXPECT_EQ(a.tabs, b.tabs);
}

// Returns the detailed message of a refused text, and also checks that the error itself carries
// the general kind and context. If the text is read after all, the test is marked failed, the
// result is empty and newer stays untouched.
std::string failureOf(std::string_view text, bool* newer = nullptr) {
  WorkspaceFileDetails details;
  auto read = readWorkspaceFile(text, &details);
  // EXPECT with a plain return, because the ASSERT macros need a function that returns void.
  EXPECT_FALSE(read) << text;
  if (read) return {};
  EXPECT_EQ(read.error().kind, ErrorKind::InvalidData);
  EXPECT_STREQ(read.error().context, "workspace snapshot");
  if (newer) *newer = details.newerVersion;
  return utf16ToUtf8(details.message);
}

class WorkspaceFileTest : public test::MetricReaderFixture {};

TEST_F(WorkspaceFileTest, EmptyWorkspaceIsOneLine) {
  LayoutSnapshotNode root;
  const std::string text = writeWorkspaceFile(root);
  EXPECT_EQ(text, "{\"schemaVersion\":1,\"activePane\":0,\"layout\":{\"active\":0,\"tabs\":[]}}\n");
  auto read = readWorkspaceFile(text);
  ASSERT_TRUE(read);
  expectSameSnapshot(*read, root);
}

TEST_F(WorkspaceFileTest, TabsStartOnLinesOfTheirOwn) {
  LayoutSnapshotNode root;
  root.tabs = {fileTab(u"a.log", u"/a.log"), fileTab(u"b.log", u"/b.log")};
  root.active = 1;
  // A break stands before each tab, none before the closing brackets and one at the very end; an
  // empty tab list stays on the same line, as in the test above.
  EXPECT_EQ(writeWorkspaceFile(root),
            "{\"schemaVersion\":1,\"activePane\":0,\"layout\":{\"active\":1,\"tabs\":[\n"
            "{\"kind\":\"file\",\"caption\":\"a.log\",\"view\":{\"path\":\"/"
            "a.log\",\"paused\":false,\"wrap\":false,"
            "\"size\":0,\"caret\":0,\"anchor\":0,\"top\":0,\"hScroll\":0}},\n"
            "{\"kind\":\"file\",\"caption\":\"b.log\",\"view\":{\"path\":\"/"
            "b.log\",\"paused\":false,\"wrap\":false,"
            "\"size\":0,\"caret\":0,\"anchor\":0,\"top\":0,\"hScroll\":0}}]}}\n");
}

TEST_F(WorkspaceFileTest, EveryViewKindRoundTripsThroughSplits) {
  ViewTransferDescriptor events;
  events.kind = ViewKind::EventLog;
  events.caption = u"Application";
  events.events.source = u"eventlog://localhost/Application";
  ViewTransferDescriptor metrics;
  metrics.kind = ViewKind::Metrics;
  // The dash and the accented letter are outside ASCII and must come back unchanged.
  metrics.caption = u"Metrics: CPU — \u00e9";
  metrics.metrics.name = u"CPU";
  metrics.metrics.metrics = {test::testMetric(u"cpu")};
  ViewTransferDescriptor series = fileTab(u"app.log", u"/logs/app.log");
  series.file.paused = true;
  // The size has to be at least the caret: the reader refuses a position beyond it, as the last
  // case of the fault table shows.
  series.file.size = 9;
  series.file.caret = 4;
  series.file.pinnedGeneration = true;

  LayoutSnapshotNode root;
  root.orientation = 0;
  root.ratio = 0.333;
  root.first = pane({series, events}, 1);
  // The 0.99 is deliberate: the writer clamps it to 0.95. The empty pane shows that a pane without
  // tabs survives the trip.
  root.second = split(1, 0.99, pane({metrics}), pane({}));
  // The layout has three panes, so 2 is the highest index that is not clamped.
  root.activePane = 2;
  const std::string text = writeWorkspaceFile(root);
  // This layout is written as schema 2, while the plain file tabs of the tests above are written
  // as schema 1.
  EXPECT_EQ(
      text.rfind("{\"schemaVersion\":2,\"activePane\":2,\"layout\":{\"split\":\"h\",\"ratio\":0.3330,", 0),
      0u)
      << text;
  EXPECT_NE(text.find("\"split\":\"v\",\"ratio\":0.9500"), std::string::npos);
  auto read = readWorkspaceFile(text);
  ASSERT_TRUE(read) << text;
  EXPECT_EQ(read->activePane, 2u);
  // The expected tree takes over the clamped ratio before the comparison; otherwise 0.99 would be
  // held against 0.95.
  root.second->ratio = 0.95;
  expectSameSnapshot(*read, root);
  // Writing what was read gives the same text, so clamping and rounding settle after one pass.
  EXPECT_EQ(writeWorkspaceFile(*read), text);
}

TEST_F(WorkspaceFileTest, LongCaptionsAreCut) {
  LayoutSnapshotNode root;
  // The check runs over a whole round trip, so it holds whether the writer or the reader does the
  // cutting.
  root.tabs = {fileTab(std::u16string(600, u'x'), u"/a")};
  auto read = readWorkspaceFile(writeWorkspaceFile(root));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->tabs[0].caption.size(), kMaxTabCaption);
}

TEST_F(WorkspaceFileTest, ClampsWhatItMay) {
  // Each value here is too high for this layout but still inside the general limits: pane 5 of two
  // becomes 1, tab 9 of three becomes 2, and a ratio of 1 becomes 0.95. Values past the general
  // limits, such as a ratio of 1.5 or an active tab of 257, are refused in the fault table below.
  auto read = readWorkspaceFile(
      R"({"schemaVersion":1,"activePane":5,"layout":{"split":"v","ratio":1,"first":{"tabs":[]},"second":{"active":9,"tabs":[)"
      R"({"kind":"file","caption":"a","view":{"path":"/a"}},{"kind":"file","caption":"b","view":{"path":"/b"}},)"
      R"({"kind":"file","caption":"c","view":{"path":"/c"}}]}}})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->activePane, 1u);
  EXPECT_DOUBLE_EQ(read->ratio, 0.95);
  EXPECT_EQ(read->second->active, 2u);
  // A missing activePane or active is accepted and the active pane is 0.
  auto noActive = readWorkspaceFile(R"({"schemaVersion":2,"layout":{"tabs":[]}})");
  ASSERT_TRUE(noActive);
  EXPECT_EQ(noActive->activePane, 0u);
}

// Each split nests in the second child of the one before, so count splits give count + 1 panes.
// With 17 splits there are only 18 panes, and the depth limit is hit long before the pane limit.
std::string nestedSplits(int count) {
  std::string text = R"({"schemaVersion":1,"layout":)";
  for (int i = 0; i < count; ++i) text += R"({"split":"h","ratio":0.5,"first":{"tabs":[]},"second":)";
  text += R"({"tabs":[]})";
  for (int i = 0; i < count; ++i) text += "}";
  return text + "}";
}

// A balanced layout of `panes` panes (so that the split limit is not reached first), the last with `tabs`
// tabs.
std::string balancedLayout(int panes, int tabs) {
  // Needs at least one pane. From two on, both halves hold at least one, so the recursion ends
  // here; zero would never reach this case.
  if (panes == 1) {
    std::string text = R"({"tabs":[)";
    for (int t = 0; t < tabs; ++t)
      text += std::string(t ? "," : "") + R"({"kind":"file","caption":"a","view":{"path":"/a"}})";
    return text + "]}";
  }
  // An odd count puts the extra pane in the second half: 65 becomes 32 and 33. The depth grows
  // with the logarithm, so 65 panes nest 7 splits deep, well under 16.
  return R"({"split":"h","ratio":0.5,"first":)" + balancedLayout(panes / 2, 0) + R"(,"second":)" +
         balancedLayout(panes - panes / 2, tabs) + "}";
}

std::string panesWithTabs(int panes, int tabs) {
  return R"({"schemaVersion":1,"layout":)" + balancedLayout(panes, tabs) + "}";
}

TEST_F(WorkspaceFileTest, FaultsAreRefusedWithTheirMessage) {
  // The largest accepted values come first; the table then goes one past each of them with 17
  // splits, 65 panes and 257 tabs.
  EXPECT_TRUE(readWorkspaceFile(nestedSplits(16)));
  EXPECT_TRUE(readWorkspaceFile(panesWithTabs(64, 256)));
  struct Case {
    std::string text;
    std::string message;
  };
  // Each text has the fault its message names. A schemaVersion written as a string or as 1.0
  // counts as absent, and the names of kinds and split directions are case-sensitive.
  const Case cases[] = {
      {std::string(kMaxWorkspaceFileBytes + 1, ' '), "the workspace file is too large"},
      {"{", "not JSON: "},
      {"[]", "not a workspace snapshot"},
      {R"({"layout":{"tabs":[]}})", "no schemaVersion"},
      {R"({"schemaVersion":"1","layout":{"tabs":[]}})", "no schemaVersion"},
      {R"({"schemaVersion":1.0,"layout":{"tabs":[]}})", "no schemaVersion"},
      {R"({"schemaVersion":0,"layout":{"tabs":[]}})", "schema 0 is not known"},
      {R"({"schemaVersion":1,"layout":{"tabs":[]},"extra":1})", "snapshot: unknown member \"extra\""},
      {R"({"schemaVersion":1,"layout":{"tabs":[]},"layout":{}})", "snapshot: \"layout\" appears twice"},
      {R"({"schemaVersion":1})", "a \"layout\" and a whole-number \"activePane\" are required"},
      {R"({"schemaVersion":1,"activePane":65,"layout":{"tabs":[]}})",
       "a \"layout\" and a whole-number \"activePane\" are required"},
      {nestedSplits(17), "layout: nested deeper than 16 splits"},
      {panesWithTabs(65, 0), "layout: more than 64 panes"},
      {panesWithTabs(1, 257), "layout: more than 256 tabs"},
      {R"({"schemaVersion":1,"layout":{"split":"H","ratio":0.5,"first":{"tabs":[]},"second":{"tabs":[]}}})",
       "split: \"split\" (h / v), a \"ratio\" between 0 and 1, \"first\" and \"second\" are required"},
      {R"({"schemaVersion":1,"layout":{"split":"h","ratio":1.5,"first":{"tabs":[]},"second":{"tabs":[]}}})",
       "split: \"split\" (h / v), a \"ratio\" between 0 and 1, \"first\" and \"second\" are required"},
      {R"({"schemaVersion":1,"layout":{"split":"h","ratio":0.5,"first":{"tabs":[]}}})",
       "split: \"split\" (h / v), a \"ratio\" between 0 and 1, \"first\" and \"second\" are required"},
      {R"({"schemaVersion":1,"layout":[]})", "pane: an object expected"},
      {R"({"schemaVersion":1,"layout":{"active":257,"tabs":[]}})",
       "pane: a \"tabs\" list and a whole-number \"active\" are required"},
      {R"({"schemaVersion":1,"layout":{"tabs":[{"kind":"File","caption":"a","view":{}}]}})",
       "tab: unknown kind \"File\""},
      {R"({"schemaVersion":1,"layout":{"tabs":[{"kind":"file","caption":"a"}]}})",
       "tab: \"kind\", \"caption\" and \"view\" are required"},
      {R"({"schemaVersion":1,"layout":{"tabs":[{"kind":"file","caption":"a\tb","view":{}}]}})",
       "tab: a control character in the caption"},
      {R"({"schemaVersion":1,"layout":{"tabs":[{"kind":"file","caption":"a","view":{"path":"/a","caret":1}}]}})",
       "tab \"a\": file: a position beyond the size it was"},
  };
  for (const Case& c : cases) {
    const std::string message = failureOf(c.text);
    // Only the prefix is compared, since the rest is the JSON parser's own wording.
    if (c.message == "not JSON: ")
      EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    else
      EXPECT_EQ(message, c.message) << c.text.substr(0, 200);
  }
}

TEST_F(WorkspaceFileTest, NewerFilesAreMarked) {
  bool newer = false;
  EXPECT_EQ(failureOf(R"({"schemaVersion":3,"bogus":[})", &newer).rfind("not JSON: ", 0), 0u)
      << "parsing comes first";
  // The unknown member is not what gets reported: the version is judged first, so a newer file is
  // called newer and not broken.
  EXPECT_EQ(failureOf(R"({"schemaVersion":3,"bogus":1})", &newer),
            "written by a newer Varnek (schema 3; this one reads 2)");
  EXPECT_TRUE(newer);
  // There is no layout either, but the version is again the first complaint. The flag was true
  // from the step before and must be set back to false.
  EXPECT_EQ(failureOf(R"({"schemaVersion":0})", &newer), "schema 0 is not known");
  EXPECT_FALSE(newer);
}

}  // namespace
}  // namespace qv
