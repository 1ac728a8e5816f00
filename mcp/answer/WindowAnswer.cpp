/*
 * Turns a ToolOutcome into text and back. The first line names the form: after "ok" comes the
 * answer itself, after "fail" a JSON object with the source and any details, after "error" a
 * category line and the message. parseWindowAnswer reads what writeWindowAnswer writes, so the two
 * must change together. setSource adds the source object to an outcome that has none yet.
 */
#include "mcp/answer/WindowAnswer.h"

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "mcp/answer/SourceRecord.h"
#include "mcp/json/JsonOut.h"
#include "mcp/server/CompactJson.h"

namespace qv::mcp {

namespace {

ToolOutcome unreadable() {
  return makeToolError(ToolErrorCategory::Internal, u"Varnek sent an answer this version cannot read.");
}

ToolOutcome parseFailText(std::string_view body) {
  const JsonParseResult parsed = parseJson(utf8ToUtf16(body), kDefaultJsonLimits);
  if (!parsed.node || parsed.node->kind != JsonKind::Object) return unreadable();
  const JsonNode& root = *parsed.node;
  const JsonNode* category = JsonNode::find(&root, u"category");
  const JsonNode* message = JsonNode::find(&root, u"message");
  const JsonNode* source = JsonNode::find(&root, u"source");
  // writeWindowAnswer puts these three members into every "fail" text, so one that is absent or of
  // another kind makes the whole answer unreadable.
  if (!category || category->kind != JsonKind::String || !message || message->kind != JsonKind::String ||
      !source || source->kind != JsonKind::Object)
    return unreadable();
  ToolOutcome outcome = makeToolError(utf16ToUtf8(category->text), message->text);
  const JsonNode* details = JsonNode::find(&root, u"details");
  if (details && details->kind == JsonKind::Object) appendCompactJson(outcome.details, *details);
  // An empty object is how the writer says that the error had no source. The outcome's source then
  // stays empty, and setSource can still fill it.
  if (!source->children.empty()) {
    SourceRecord record;
    const auto text = [source](std::u16string_view name, std::u16string& into) {
      const JsonNode* member = JsonNode::find(source, name);
      if (member && member->kind == JsonKind::String) into = member->text;
    };
    text(u"nodeId", record.nodeId);
    text(u"instanceId", record.instanceId);
    text(u"role", record.role);
    text(u"instanceName", record.instanceName);
    text(u"displayName", record.displayName);
    text(u"nodeName", record.nodeName);
    text(u"userName", record.userName);
    text(u"userDomain", record.userDomain);
    // The source is written anew from the record, so members other than these eight strings are
    // dropped.
    outcome.source = sourceJson(record);
  }
  return outcome;
}

}  // namespace

std::string writeWindowAnswer(const ToolOutcome& outcome) {
  if (!outcome.isError()) return "ok\n" + outcome.answer;
  // The plain "error" form has no place for a source or details, so either of them calls for the
  // JSON form.
  if (!outcome.source.empty() || !outcome.details.empty()) {
    JsonOut out;
    out.beginObject().textMember("category", outcome.category).member("message", outcome.message);
    out.key("source").raw(outcome.source.empty() ? std::string_view("{}") : std::string_view(outcome.source));
    if (!outcome.details.empty()) out.key("details").raw(outcome.details);
    out.endObject();
    return "fail\n" + out.text;
  }
  std::string text = "error\n" + outcome.category + "\n";
  appendUtf8(text, outcome.message);
  return text;
}

ToolOutcome parseWindowAnswer(std::string_view text) {
  if (text.starts_with("ok\n")) return setToolResult(std::string(text.substr(3)));
  if (text.starts_with("fail\n")) return parseFailText(text.substr(5));
  if (text.starts_with("error\n")) {
    const std::string_view rest = text.substr(6);
    // The first line end closes the category, so a category must not contain one; the message may
    // hold more of them.
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return unreadable();
    return makeToolError(std::string(rest.substr(0, end)), utf8ToUtf16(rest.substr(end + 1)));
  }
  return unreadable();
}

void setSource(ToolOutcome& outcome, std::string_view sourceJsonText) {
  if (sourceJsonText.empty()) return;
  if (outcome.isError()) {
    // A source the error already carries is kept.
    if (outcome.source.empty()) outcome.source = sourceJsonText;
    return;
  }
  std::string& answer = outcome.answer;
  // An answer that already begins with a source stays as it is, and so does one that is not an
  // object and has no place for a member.
  if (answer.starts_with("{\"source\":") || !answer.starts_with("{")) return;
  std::string joined = "{\"source\":";
  joined += sourceJsonText;
  if (answer != "{}") joined.push_back(',');
  // Copies from position 1 to leave out the opening brace, which joined already has. With a source
  // S, {"a":1} becomes {"source":S,"a":1}, and {} becomes {"source":S} without a comma.
  joined.append(answer, 1);
  answer = std::move(joined);
}

}  // namespace qv::mcp
