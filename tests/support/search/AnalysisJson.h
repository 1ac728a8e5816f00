#pragma once
// An analysis request a test holds to be valid, from its JSON text to its compiled aggregation; a text
// that is refused fails the test.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/text/utf/Utf.h"
#include "search/analysis/ValidateAnalysisRequest.h"
#include "support/protocol/ParsedJson.h"

namespace qv::test {

inline Aggregation aggregationFromJson(std::u16string_view json) {
  auto request = parseAnalysisRequest(parsedJson(json));
  EXPECT_TRUE(request) << toUtf8(json) << ": " << toUtf8(request ? std::u16string() : request.problem());
  auto aggregation = validateAnalysisRequest(request ? *request : AnalysisRequest{});
  EXPECT_TRUE(aggregation) << toUtf8(json) << ": "
                           << toUtf8(aggregation ? std::u16string() : aggregation.problem());
  return std::move(*aggregation);
}

}  // namespace qv::test
