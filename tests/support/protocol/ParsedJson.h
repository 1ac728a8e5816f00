#pragma once
// A JSON text a test holds to be valid, as a tree; a text that does not parse fails the test.

#include <gtest/gtest.h>

#include <string_view>

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"

namespace qv::test {

inline JsonNode parsedJson(std::u16string_view text) {
  auto result = parseJson(text, kDefaultJsonLimits);
  EXPECT_TRUE(result.node) << toUtf8(text) << ": " << toUtf8(result.error);
  return result.node ? std::move(*result.node) : JsonNode();
}

}  // namespace qv::test
