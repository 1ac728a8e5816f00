#pragma once
// One metric that the METRICS panel watches, kept as the JSON text of its definition.

#include <string>

namespace qv {

struct MetricWatch {
  std::string definitionJson;  // UTF-8 JSON object text of one metric definition

  friend bool operator==(const MetricWatch&, const MetricWatch&) = default;
};

}  // namespace qv
