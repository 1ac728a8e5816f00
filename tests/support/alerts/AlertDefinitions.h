#pragma once
// Alert definitions the alert tests share: a file alert on "disk full" and its variations.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "alerts/definitions/AlertDefinition.h"

namespace qv::test {

inline SearchSource alertFileSource(std::u16string path, std::u16string series = {}) {
  SearchSource source;
  source.kind = SourceKind::source;
  source.path = std::move(path);
  source.series = std::move(series);
  return source;
}

inline AlertDefinition diskFullAlert(std::uint32_t number, std::u16string path) {
  AlertDefinition alert;
  alert.id = u"a000000000000000" + std::u16string(1, static_cast<char16_t>(u'0' + number % 10));
  alert.number = number;
  alert.name = u"Disk full";
  alert.condition.sources.push_back(alertFileSource(std::move(path)));
  alert.condition.predicate = PredicateNode::group({PredicateNode::textNode(u"disk full", false)});
  return alert;
}

// "Mallory": every record of a JSON log at `path` whose user field is mallory.
inline AlertDefinition malloryAlert(std::uint32_t number, std::u16string path) {
  AlertDefinition alert = diskFullAlert(number, std::move(path));
  alert.name = u"Mallory";
  alert.triggerKind = TriggerKind::everyMatch;
  FieldCondition user;
  user.field = u"user";
  user.op = FieldConditionOp::Equals;
  user.value = u"mallory";
  alert.condition.predicate = PredicateNode::group({PredicateNode::fromCondition(user)});
  return alert;
}

// An alert on the machine's available memory that holds while it is above `threshold` bytes.
inline AlertDefinition memoryAlert(double threshold) {
  AlertDefinition alert;
  alert.id = u"a0000000000000004";
  alert.number = 4;
  alert.name = u"Memory left";
  alert.triggerKind = TriggerKind::everyMatch;
  SearchSource source;
  source.kind = SourceKind::metric;
  source.metric.object = u"Memory";
  source.metric.counter = u"Available Bytes";
  source.metric.name = u"Available memory";
  source.metric.unit = MetricUnit::Bytes;
  alert.condition.sources.push_back(source);
  PredicateNode node;
  node.kind = PredicateKind::metric;
  node.metricOp = CompareOp::gt;
  node.metricValue = threshold;
  alert.condition.predicate = PredicateNode::group({node});
  return alert;
}

// `text` with its first `from` replaced by `to`; the test fails when `from` is not there.
inline std::u16string alertTextWith(std::u16string text, std::u16string_view from, std::u16string_view to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::u16string::npos) << "not in the alert text";
  if (at != std::u16string::npos) text.replace(at, from.size(), to);
  return text;
}

}  // namespace qv::test
