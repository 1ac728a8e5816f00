/*
 * Writes one event as JSON and checks which members depend on the row's flags. eventMembers builds
 * the record that goes with the event, runs the writer inside an object and parses the result. The
 * same event is then changed and written again, to compare a message still pending with one that
 * was read but cut.
 */
#include "mcp/tools/blocks/EventRecords.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "mcp/json/JsonOut.h"
#include "support/protocol/ParsedJson.h"

namespace qv::mcp::detail {
namespace {

// Time and text are copied from the row so that the event and its record agree, as the writer
// takes both.
JsonNode eventMembers(const LoadedEvent& event) {
  RecordSnapshot record;
  record.time = {TimeKind::instant, event.row.timeCreated};
  record.text = event.row.message;
  JsonOut out;
  out.beginObject();
  writeEventRecord(out, event, record, {1024, 8, 256});
  out.endObject();
  return test::parsedJson(utf8ToUtf16(out.text));
}

TEST(EventMembers, WriteProcessAndThreadOnlyWhenGivenAndSayAPendingMessage) {
  LoadedEvent event;
  event.row.recordId = 12;
  event.row.level = 2;
  event.row.keywords = 0x80;
  event.row.flags = kEventMessagePending;
  event.provider = u"Service Control Manager";
  JsonNode node = eventMembers(event);
  // Without the flag the ids are left out, not written as 0.
  EXPECT_EQ(JsonNode::find(&node, u"processId"), nullptr);
  EXPECT_EQ(JsonNode::find(&node, u"threadId"), nullptr);
  EXPECT_EQ(JsonNode::textAt(&node, {u"messagePending"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&node, {u"levelName"}), u"Error");
  EXPECT_EQ(JsonNode::textAt(&node, {u"keywords"}), u"0x0000000000000080");

  // This assignment also clears the pending flag, since it replaces the flags as a whole.
  event.row.flags = kEventProcessIdGiven;
  event.row.processId = 4;
  event.row.threadId = 8;
  event.row.message = u"short";
  event.row.messageLength = 9000;  // the whole message was longer than the text kept
  node = eventMembers(event);
  EXPECT_EQ(JsonNode::textAt(&node, {u"threadId"}), u"8");
  EXPECT_EQ(JsonNode::textAt(&node, {u"messageLength"}), u"9000");
  // The text kept has 5 characters against a stated length of 9000, and that difference is what
  // sets this member.
  EXPECT_EQ(JsonNode::textAt(&node, {u"textCutAtReadLimit"}), u"true");
}

}  // namespace
}  // namespace qv::mcp::detail
