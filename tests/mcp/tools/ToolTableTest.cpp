/*
 * Checks the tool table as a client sees it: names and short ids, the JSON schema of each tool's
 * input, and the annotations in the written tools list. The schemas are parsed with the project's
 * own JSON parser and walked as JsonNode trees, with expectRefsResolve following the references.
 * The fixed counts of tools and examples have to be updated together with the table.
 */
#include "mcp/tools/ToolSpec.h"

#include <gtest/gtest.h>

#include <set>

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "mcp/json/JsonOut.h"

namespace qv::mcp {
namespace {

// Every "$ref" below `node` must name a member of the schema's "$defs".
void expectRefsResolve(const JsonNode& node, const JsonNode* defs, std::string_view tool) {
  for (const JsonNode& child : node.children) {
    if (child.hasKey && child.key == u"$ref") {
      ASSERT_EQ(child.kind, JsonKind::String) << tool;
      const std::u16string prefix = u"#/$defs/";
      ASSERT_TRUE(child.text.starts_with(prefix)) << tool;
      // The prefix is cut off to get the member name: "#/$defs/range" looks for "range".
      EXPECT_NE(JsonNode::find(defs, child.text.substr(prefix.size())), nullptr)
          << tool << " " << utf16ToUtf8(child.text);
    }
    expectRefsResolve(child, defs, tool);
  }
}

TEST(ToolTableTest, ListsTheToolsInTableOrderWithUniqueNamesAndShortIds) {
  const auto tools = toolTable();
  ASSERT_EQ(tools.size(), 63u);
  EXPECT_EQ(tools.front().name, "varnek_status");
  EXPECT_EQ(tools.back().name, "varnek_get_knowledge");
  std::set<std::string_view> names;
  std::set<std::string_view> shortIds;
  for (const ToolSpec& tool : tools) {
    EXPECT_TRUE(names.insert(tool.name).second) << tool.name;
    EXPECT_TRUE(shortIds.insert(tool.shortId).second) << tool.shortId;
    EXPECT_GE(tool.description.size(), 175u) << tool.name;
    // Compares addresses, so the short id must lead back to this very row of the table.
    EXPECT_EQ(findToolByShortId(asciiToUtf16(tool.shortId)), &tool);
    // Holds in both directions: a tool that writes has a settings key, and a tool that only reads
    // has none.
    EXPECT_EQ(tool.writes, !tool.settingsKey.empty()) << tool.name;
  }
  EXPECT_EQ(findTool("VARNEK_STATUS"), nullptr);
  EXPECT_EQ(findTool("varnek_search")->shortId, "search");
}

TEST(ToolTableTest, EverySchemaIsAClosedObjectSchemaWhoseRequiredNamesAndRefsExist) {
  int withExamples = 0;
  for (const ToolSpec& tool : toolTable()) {
    const JsonParseResult parsed = parseJson(utf8ToUtf16(tool.inputSchema), kDefaultJsonLimits);
    // Stops before the null node would be dereferenced below, and prints the parser's error.
    ASSERT_TRUE(parsed.node) << tool.name << ": " << utf16ToUtf8(parsed.error);
    const JsonNode& schema = *parsed.node;
    EXPECT_EQ(JsonNode::textOf(JsonNode::find(&schema, u"type")), u"object") << tool.name;
    // The literal false is compared through its text. With it, a schema admits no argument beyond
    // those it names.
    EXPECT_EQ(JsonNode::textOf(JsonNode::find(&schema, u"additionalProperties")), u"false") << tool.name;
    const JsonNode* properties = JsonNode::find(&schema, u"properties");
    ASSERT_TRUE(properties && properties->kind == JsonKind::Object) << tool.name;
    if (const JsonNode* required = JsonNode::find(&schema, u"required")) {
      for (const JsonNode& name : required->children)
        EXPECT_NE(JsonNode::find(properties, name.text), nullptr)
            << tool.name << " " << utf16ToUtf8(name.text);
    }
    expectRefsResolve(schema, JsonNode::find(&schema, u"$defs"), tool.name);
    // An example is a whole argument object the client can send as it stands: only named arguments.
    if (const JsonNode* examples = JsonNode::find(&schema, u"examples")) {
      ++withExamples;
      ASSERT_EQ(examples->kind, JsonKind::Array) << tool.name;
      // Only the argument names are looked up; the values in an example are not checked against
      // the schema.
      for (const JsonNode& example : examples->children)
        for (const JsonNode& member : example.children)
          EXPECT_NE(JsonNode::find(properties, member.key), nullptr)
              << tool.name << " " << utf16ToUtf8(member.key);
    }
  }
  // Fixes how many tools carry examples, so that losing one does not pass unnoticed.
  EXPECT_EQ(withExamples, 22);
}

TEST(ToolTableTest, AnnotatesReadingAdditiveAndDestructiveTools) {
  JsonOut out;
  // writeToolsList writes the member "tools" and not a whole document, so it needs an open object
  // around it.
  out.beginObject();
  writeToolsList(out);
  out.endObject();
  // The full list is one large text, so it is parsed with limits of its own instead of the
  // defaults used for a single schema: 1 << 22 is 4,194,304 and 1 << 20 is 1,048,576.
  const JsonParseResult parsed = parseJson(utf8ToUtf16(out.text), JsonLimits{1 << 22, 128, 1 << 20});
  ASSERT_TRUE(parsed.node);
  const JsonNode* tools = JsonNode::find(&*parsed.node, u"tools");
  ASSERT_EQ(tools->children.size(), 63u);
  // Joins the four hints in the order read-only, destructive, idempotent, open-world, so one
  // comparison covers a tool. An unknown name gives "missing", which matches none of the expected
  // texts.
  const auto hints = [tools](std::u16string_view name) {
    for (const JsonNode& tool : tools->children) {
      if (JsonNode::textOf(JsonNode::find(&tool, u"name")) != name) continue;
      const JsonNode* a = JsonNode::find(&tool, u"annotations");
      return JsonNode::textOf(JsonNode::find(a, u"readOnlyHint")) + u"," +
             JsonNode::textOf(JsonNode::find(a, u"destructiveHint")) + u"," +
             JsonNode::textOf(JsonNode::find(a, u"idempotentHint")) + u"," +
             JsonNode::textOf(JsonNode::find(a, u"openWorldHint"));
    }
    return std::u16string(u"missing");
  };
  // Both of these tools write, but only saving a format counts as destructive; pinning a search
  // just adds something.
  EXPECT_EQ(hints(u"varnek_save_format"), u"false,true,false,false");
  EXPECT_EQ(hints(u"varnek_pin_search"), u"false,false,false,false");
  EXPECT_EQ(hints(u"varnek_get_knowledge"), u"true,false,true,false");
  // The schema is copied unchanged: its escaped backslashes stay escaped.
  EXPECT_NE(out.text.find(R"("pattern":"^(?<ts>\\S+ \\S+) )"), std::string::npos);
  // The text is searched as written, so this also fixes the member order name, title, description.
  EXPECT_NE(out.text.find(R"("name":"varnek_status","title":"Varnek status","description")"),
            std::string::npos);
}

TEST(ToolTableTest, NamesActivityAreas) {
  EXPECT_EQ(toolAreaName(0), "Status");
  EXPECT_EQ(toolAreaName(22), "Event Log");
  // 22 is the last number here with a name of its own; 23 falls to "Other", the area name
  // varnek_list_instances gets as well.
  EXPECT_EQ(toolAreaName(23), "Other");
  EXPECT_EQ(toolAreaName(findTool("varnek_list_instances")->area), "Other");
}

}  // namespace
}  // namespace qv::mcp
