#pragma once
// The JSON names of the definition's enumerations, shared by its reader and writer. Names compare
// exactly, with case.

#include <optional>
#include <string_view>

#include "search/definition/SearchDefinition.h"

namespace qv {

std::u16string_view sourceKindName(SourceKind kind);
std::optional<SourceKind> sourceKindByName(std::u16string_view name);

std::u16string_view fieldOpName(FieldOp op);
std::optional<FieldOp> fieldOpByName(std::u16string_view name);

std::u16string_view comparisonOpText(CompareOp op);
std::optional<CompareOp> comparisonOpFromText(std::u16string_view name);

std::u16string_view metricAggregateName(MetricAggregate aggregate);
std::optional<MetricAggregate> parseMetricAggregate(std::u16string_view name);

std::u16string_view keyCompareName(KeyCompare compare);
std::optional<KeyCompare> keyCompareByName(std::u16string_view name);

std::optional<ExtractionInput> extractionInputByName(std::u16string_view name);
std::optional<Extractor> extractorByName(std::u16string_view name);

}  // namespace qv
