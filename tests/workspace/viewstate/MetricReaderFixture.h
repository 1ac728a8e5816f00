#pragma once
// A stand-in for the metrics engine's definition reader: a definition is an object whose "counter"
// text is its key, so that tests of the view state can carry metrics views.

#include <gtest/gtest.h>

#include "core/json/JsonNode.h"
#include "workspace/viewstate/MetricDefinitionCodec.h"

namespace qv::test {

class MetricReaderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    installMetricDefinitionReader([](const JsonNode& node) -> Checked<SavedMetric> {
      const JsonNode* counter = JsonNode::member(node, u"counter");
      if (node.kind != JsonKind::Object || !counter || counter->kind != JsonKind::String)
        return Refusal{u"metric: no \"counter\""};
      return SavedMetric{counter->text, JsonNode::toText(node)};
    });
  }
  void TearDown() override { installMetricDefinitionReader(nullptr); }
};

inline SavedMetric testMetric(std::u16string_view counter) {
  return SavedMetric{std::u16string(counter), u"{\"counter\":\"" + std::u16string(counter) + u"\"}"};
}

}  // namespace qv::test
