/*
 * Calls the Metric Set tools by name, as a client would, against a store kept in the test's own
 * folder, and checks both the answers and the store behind them. A save hands out a set id and a
 * content id; a later change or deletion must send back the content id it last read, or it ends in
 * a conflict. Saving also depends on a switch in the environment, which each test turns on itself.
 * Refusals are compared by category, and successful answers are parsed and read member by member.
 */
#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/tools/blocks/ToolWorkspace.h"
#include "metrics/sets/MetricSetStore.h"
#include "support/protocol/ParsedJson.h"

namespace qv::mcp::detail {
namespace {

class MetricSetTools : public test::ToolWorkspace {
 protected:
  // The folder belongs to the base class, so it exists before the store asks it for a path. The
  // environment keeps only a pointer to the store, so the handlers and the tests work on the same
  // object.
  MetricSetTools() : store_(folder_.wide("metric-sets.json")) {
    store_.load();
    environment_.metricSets = &store_;
    environment_.savedSearchesChanged = [this](std::u16string_view text) { announced_.emplace_back(text); };
  }

  // Returns refusals as they are, for tests that expect one.
  ToolOutcome call(std::string_view tool, const std::string& arguments) {
    return callHandler(tool, arguments, environment_, workspace_.get()).outcome;
  }
  // For calls that must succeed. It uses EXPECT because gtest's ASSERT macros cannot be used in a
  // function that returns a value; after a failure the answer is still parsed.
  JsonNode answer(std::string_view tool, const std::string& arguments) {
    const ToolOutcome outcome = call(tool, arguments);
    EXPECT_FALSE(outcome.isError()) << tool << ": " << outcome.category << " " << toUtf8(outcome.message);
    return test::parsedJson(utf8ToUtf16(outcome.answer));
  }

  MetricSetStore store_;
  std::vector<std::u16string> announced_;
};

constexpr std::string_view kMemory = R"({"object":"Memory","counter":"Available Bytes"})";

TEST_F(MetricSetTools, ASavedSetReadsBackAndChangesOnlyAtTheContentRead) {
  // Nothing has allowed saving yet, so a request that is otherwise complete is refused.
  EXPECT_EQ(call("varnek_save_metric_set",
                 std::string(R"({"name":"Mine","metrics":[)") + std::string(kMemory) + "]}")
                .category,
            "not_allowed");
  environment_.allowSearchSave = true;
  const JsonNode saved =
      answer("varnek_save_metric_set", std::string(R"({"name":"Mine","description":"memory","metrics":[)") +
                                           std::string(kMemory) + "]}");
  EXPECT_EQ(JsonNode::textAt(&saved, {u"created"}), u"true");
  const std::u16string id = JsonNode::textAt(&saved, {u"metricSetId"});
  const std::u16string content = JsonNode::textAt(&saved, {u"contentId"});
  EXPECT_EQ(content.size(), 16u);
  // Comparing the whole list also shows that the refused save before it announced nothing.
  EXPECT_EQ(announced_, (std::vector<std::u16string>{u"An AI client saved the Metric Set \"Mine\"."}));

  const JsonNode read = answer("varnek_get_metric_set", "{\"id\":\"" + toUtf8(id) + "\"}");
  EXPECT_EQ(JsonNode::textAt(&read, {u"contentId"}), content);
  EXPECT_EQ(JsonNode::textAt(&read, {u"description"}), u"memory");
  const JsonNode* metrics = JsonNode::find(&read, u"metrics");
  ASSERT_EQ(metrics->children.size(), 1u);
  // The request gave no unit; it reads back as bytes for the counter "Available Bytes". No view
  // collects the metric here, hence the state on the next line.
  EXPECT_EQ(JsonNode::textAt(&metrics->children[0], {u"unitKind"}), u"bytes");
  EXPECT_EQ(JsonNode::textAt(&metrics->children[0], {u"state"}), u"notCollected");

  const JsonNode listed = answer("varnek_list_metric_sets", "{}");
  // The store also lists built-in sets, so the saved one is looked up by its id and not by
  // position.
  bool found = false;
  for (const JsonNode& set : JsonNode::find(&listed, u"metricSets")->children)
    found = found || JsonNode::textAt(&set, {u"id"}) == id;
  EXPECT_TRUE(found);

  // A change without the description clears it, a new name loses its blanks around it; the old content
  // id no longer changes anything.
  const std::string change = "{\"metricSetId\":\"" + toUtf8(id) + "\",\"name\":\"  Ours  \",\"metrics\":[" +
                             std::string(kMemory) + "],\"expectedContent\":\"" + toUtf8(content) + "\"}";
  const JsonNode changed = answer("varnek_save_metric_set", change);
  EXPECT_EQ(JsonNode::textAt(&changed, {u"created"}), u"false");
  EXPECT_EQ(store_.find(id)->description, u"");
  EXPECT_EQ(store_.find(id)->name, u"Ours");
  // The same request a second time: its content id matched before the first change and is out of
  // date after it.
  EXPECT_EQ(call("varnek_save_metric_set", change).category, "conflict");
  // Leaving the content id out counts as a conflict too, so a set cannot be deleted without having
  // been read.
  EXPECT_EQ(call("varnek_delete_metric_set", "{\"metricSetId\":\"" + toUtf8(id) + "\"}").category,
            "conflict");
  const JsonNode deleted =
      answer("varnek_delete_metric_set", "{\"metricSetId\":\"" + toUtf8(id) + "\",\"expectedContent\":\"" +
                                             toUtf8(JsonNode::textAt(&changed, {u"contentId"})) + "\"}");
  EXPECT_EQ(JsonNode::textAt(&deleted, {u"deleted"}), u"true");
  EXPECT_FALSE(store_.find(id));
}

TEST_F(MetricSetTools, RefusesBadMetricsBuiltInSetsAndUnknownIds) {
  environment_.allowSearchSave = true;
  std::string many = "[";
  // Builds 65 copies, one more than the 64 allowed, with a comma before each copy but the first.
  for (int n = 0; n < 65; ++n) many += (n ? "," : "") + std::string(kMemory);
  many += "]";
  const ToolOutcome tooMany = call("varnek_save_metric_set", R"({"name":"x","metrics":)" + many + "}");
  EXPECT_EQ(tooMany.category, "invalid_arguments");
  EXPECT_NE(tooMany.message.find(u"1 to 64 metric definitions ({\"object\""), std::u16string::npos);
  EXPECT_EQ(call("varnek_save_metric_set", R"({"name":"x","metrics":[{"counter":"c"}]})").category,
            "invalid_arguments");
  EXPECT_EQ(call("varnek_save_metric_set", R"({"metrics":[]})").category, "invalid_arguments");
  const std::u16string builtin = store_.allSets().front().id;
  // The checks below need a built-in set, so the test stops here if the first one is not.
  ASSERT_TRUE(store_.allSets().front().builtin);
  // Saving is allowed and no content id is sent, yet the answer is not a conflict: being built in
  // decides first.
  EXPECT_EQ(call("varnek_delete_metric_set", "{\"metricSetId\":\"" + toUtf8(builtin) + "\"}").category,
            "not_allowed");
  EXPECT_EQ(call("varnek_get_metric_set", R"({"id":"set-0000000000000000"})").category, "not_found");
  EXPECT_EQ(call("varnek_get_metric_set", "{}").category, "invalid_arguments");
  // Built-in sets are closed to deletion but can still be read.
  const JsonNode builtinSet = answer("varnek_get_metric_set", "{\"id\":\"" + toUtf8(builtin) + "\"}");
  EXPECT_EQ(JsonNode::textAt(&builtinSet, {u"builtin"}), u"true");
}

}  // namespace
}  // namespace qv::mcp::detail
