#pragma once
// Which tools of the table this build answers: read from the dispatch itself, so the status tool and the
// server's instructions never offer a tool that would answer "unavailable".

#include <string_view>

namespace qv::mcp {

bool toolAnswers(std::string_view tool);

}  // namespace qv::mcp
