#pragma once
// A parsed JSON value written back as compact UTF-8 JSON: members in their order, strings re-escaped,
// numbers and literals exactly as they were written.

#include <string>

#include "core/json/JsonNode.h"

namespace qv::mcp {

void appendCompactJson(std::string& out, const JsonNode& node);

}  // namespace qv::mcp
