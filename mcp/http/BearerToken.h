#pragma once
// The Authorization check of the MCP endpoint.

#include <string_view>

namespace qv::mcp {

// Equality in time that depends only on `expected`'s length, so a client cannot find the token byte by
// byte from answer times.
bool constantTimeEquals(std::string_view expected, std::string_view given);
// "Bearer" in any case, one space, then the token (leading spaces and trailing spaces and tabs
// ignored). An empty token matches nothing.
bool bearerMatches(std::string_view authorization, std::string_view token);

}  // namespace qv::mcp
