#pragma once
// A tool's outcome as text between the window and the thread or process that waits for it:
// "ok\n" and the answer, "fail\n" and an object of category, message, source and details, or
// "error\n", the category, "\n" and the message.

#include <string>
#include <string_view>

#include "mcp/outcome/ToolOutcome.h"

namespace qv::mcp {

std::string writeWindowAnswer(const ToolOutcome& outcome);
// A text that cannot be read becomes the "internal" error.
ToolOutcome parseWindowAnswer(std::string_view text);

// Attaches the answering instance: as the first member of an answer object (unless it has one), or as
// an error's source when it has none.
void setSource(ToolOutcome& outcome, std::string_view sourceJsonText);

}  // namespace qv::mcp
