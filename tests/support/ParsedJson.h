#pragma once
// A JSON text a test holds to be valid, as a tree; a text that does not parse fails the test.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/json/JsonParser.h"
#include "core/text/Utf.h"

namespace qv::test {

inline JsonNode parsedJson(std::u16string_view text) {
  auto result = parseJson(text, kDefaultJsonLimits);
  EXPECT_TRUE(result.node) << toUtf8(text) << ": " << toUtf8(result.error);
  return result.node ? std::move(*result.node) : JsonNode();
}

// The text of the member the keys lead to, one level each; "<absent>" when one is missing.
inline std::u16string textAt(const JsonNode& node, std::initializer_list<std::u16string_view> path) {
  const JsonNode* at = &node;
  for (const std::u16string_view key : path) {
    at = JsonNode::find(at, key);
    if (!at) return u"<absent>";
  }
  return JsonNode::textOf(at);
}

}  // namespace qv::test
