/*
 * Creates the outcomes and refusals of tool calls and writes them as a tools/call result. A step
 * may return a ToolError, which toolErrorFromError later turns into an outcome, or a handler may
 * make the outcome directly; both ways end in writeToolResult. The JSON texts held in an outcome
 * are inserted raw there, so each must be one complete JSON value.
 */
#include "mcp/outcome/ToolOutcome.h"

#include "core/text/utf/Utf.h"
#include "mcp/json/JsonOut.h"
#include "mcp/pending/PendingTool.h"

namespace qv::mcp {

// The special members are defined here because the header only declares PendingTool, and
// destroying a unique_ptr needs the complete type.
ToolStart::ToolStart() = default;
ToolStart::ToolStart(ToolOutcome finished) : outcome(std::move(finished)) {}
ToolStart::ToolStart(std::unique_ptr<PendingTool> later) : pending(std::move(later)) {}
ToolStart::ToolStart(ToolStart&&) noexcept = default;
ToolStart& ToolStart::operator=(ToolStart&&) noexcept = default;
ToolStart::~ToolStart() = default;

ToolOutcome setToolResult(std::string answerJson) {
  ToolOutcome outcome;
  outcome.answer = std::move(answerJson);
  return outcome;
}

ToolOutcome makeToolError(std::string category, std::u16string message) {
  ToolOutcome outcome;
  outcome.kind = ToolOutcome::Kind::Error;
  outcome.category = std::move(category);
  outcome.message = std::move(message);
  return outcome;
}

ToolOutcome makeToolError(ToolErrorCategory category, std::u16string message) {
  return makeToolError(std::string(toolErrorCategoryName(category)), std::move(message));
}

ToolError toolError(ToolErrorCategory category, std::u16string message, std::string details) {
  return {std::string(toolErrorCategoryName(category)), std::move(message), std::move(details)};
}

// makeToolError takes no details, so they are copied over separately; without that the operator
// action would be lost.
ToolOutcome toolErrorFromError(const ToolError& error) {
  ToolOutcome outcome = makeToolError(error.category, error.message);
  outcome.details = error.details;
  return outcome;
}

void writeToolResult(JsonOut& out, const ToolOutcome& outcome) {
  if (!outcome.isError()) {
    out.key("content")
        .beginArray()
        .beginObject()
        .textMember("type", "text")
        .textMember("text", outcome.answer);
    out.endObject().endArray();
    // The same answer goes out twice: above as an escaped string for clients that read text, here
    // as a JSON object.
    out.key("structuredContent").raw(outcome.answer).boolMember("isError", false);
    return;
  }
  // The error object is built in a writer of its own, then inserted whole as structuredContent.
  JsonOut structured;
  structured.beginObject();
  if (!outcome.source.empty()) structured.key("source").raw(outcome.source);
  structured.key("error")
      .beginObject()
      .textMember("category", outcome.category)
      .member("message", outcome.message);
  if (!outcome.details.empty()) structured.key("details").raw(outcome.details);
  structured.endObject().endObject();

  // The plain text repeats category and message, such as "busy: Varnek did not finish in time -
  // ask again."; the details appear only in the structured part.
  std::string text = outcome.category + ": ";
  appendUtf8(text, outcome.message);
  if (!outcome.source.empty()) text += "\nsource: " + outcome.source;
  out.key("content").beginArray().beginObject().textMember("type", "text").textMember("text", text);
  out.endObject().endArray();
  out.key("structuredContent").raw(structured.text).boolMember("isError", true);
}

}  // namespace qv::mcp
