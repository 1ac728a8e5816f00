/*
 * Keeps the one installed reader in a function-local static, empty at first; installing again
 * replaces the one before.
 */
#include "workspace/viewstate/MetricDefinitionCodec.h"

#include <utility>

namespace qv {
namespace {

MetricDefinitionReader& installed() {
  static MetricDefinitionReader reader;
  return reader;
}

}  // namespace

void installMetricDefinitionReader(MetricDefinitionReader reader) {
  installed() = std::move(reader);
}

const MetricDefinitionReader& metricDefinitionReader() {
  return installed();
}

}  // namespace qv
