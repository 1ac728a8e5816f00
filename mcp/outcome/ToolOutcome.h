#pragma once
// How every tool call ends: an answer (a JSON object) or a refusal (a category, a message for the user
// and optional machine-readable details), and the tools/call result envelope that carries it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "mcp/outcome/ToolErrorCategory.h"

namespace qv::mcp {

struct JsonOut;
class PendingTool;

struct ToolOutcome {
  enum class Kind : std::uint8_t { Answer, Error };

  Kind kind = Kind::Answer;
  std::string answer;             // the answer object's JSON text; empty for an error
  std::string category;           // for an error
  std::u16string message;         // for an error: what happened and what the user can do
  std::string source;             // the `source` object's JSON text; empty until attached
  std::string details;            // for an error: a JSON object, or empty
  std::u16string protectionNote;  // what the data protection changed, for the request log only

  bool isError() const { return kind == Kind::Error; }
};

// A refusal that a tool's steps pass on before the handler turns it into an outcome.
struct ToolError {
  std::string category;  // a category's text (toolErrorCategoryName)
  std::u16string message;
  std::string details;  // a JSON object, or empty
};

// What a tool handler returns: a finished outcome, or a pending tool whose poll gives it later.
struct ToolStart {
  ToolOutcome outcome;
  std::unique_ptr<PendingTool> pending;

  ToolStart();
  ToolStart(ToolOutcome finished);  // NOLINT(google-explicit-constructor): handlers return outcomes
  ToolStart(std::unique_ptr<PendingTool> later);
  ToolStart(ToolStart&&) noexcept;
  ToolStart& operator=(ToolStart&&) noexcept;
  ~ToolStart();
};

ToolOutcome setToolResult(std::string answerJson);
// Takes both texts by value: a caller that moves them in copies nothing.
ToolOutcome makeToolError(std::string category, std::u16string message);
ToolOutcome makeToolError(ToolErrorCategory category, std::u16string message);
// The record of a refusal that a later step turns into the outcome.
ToolError toolError(ToolErrorCategory category, std::u16string message, std::string details = {});
ToolOutcome toolErrorFromError(const ToolError& error);

// Writes the envelope members ("content", "structuredContent", "isError") into an open result object.
void writeToolResult(JsonOut& out, const ToolOutcome& outcome);

}  // namespace qv::mcp
