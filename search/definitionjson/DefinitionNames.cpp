/*
 * Translates the enumerations of a definition to and from their names. Each table lists names in
 * the order of the enumeration's values, so one pair of templates serves all of them by index.
 * Reordering a table or an enumeration alone would silently change what a name means.
 */
#include "search/definitionjson/DefinitionNames.h"

#include <array>

#include "core/text/lists/TextAtOrFirst.h"

namespace qv {

namespace {

constexpr std::array<std::u16string_view, 7> kSourceKinds = {u"open",   u"source",  u"folder", u"session",
                                                             u"metric", u"history", u"archive"};
// The operators that take a value, "eq" to "le", stand together at positions 1 to 9, the range
// fieldOpTakesValue tests.
constexpr std::array<std::u16string_view, 13> kFieldOps = {
    u"exists", u"eq", u"ne", u"contains", u"startsWith", u"endsWith", u"gt",
    u"ge",     u"lt", u"le", u"missing",  u"isNull",     u"isNotNull"};
// The order differs from the field operators: "eq" is 4 here but 1 there, so positions cannot be
// carried from one table to the other.
constexpr std::array<std::u16string_view, 6> kCompareOps = {u"gt", u"ge", u"lt", u"le", u"eq", u"ne"};
constexpr std::array<std::u16string_view, 4> kAggregates = {u"latest", u"avg", u"min", u"max"};
constexpr std::array<std::u16string_view, 3> kKeyCompares = {u"exact", u"ignoreCase", u"number"};
constexpr std::array<std::u16string_view, 3> kInputs = {u"field", u"message", u"text"};
constexpr std::array<std::u16string_view, 7> kExtractors = {
    u"whole", u"regex", u"after", u"delimited", u"substring", u"pathSegment", u"queryParameter"};

// The enumerations' values are the indexes of their names.
template <typename Enum, std::size_t N>
std::optional<Enum> byName(const std::array<std::u16string_view, N>& names, std::u16string_view name) {
  // The comparison is exact, including case: "startsWith" is found, "startswith" gives nothing.
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

// The enumeration is deduced from the argument here, while byName has it only in its result and
// needs it spelled out.
template <typename Enum, std::size_t N>
std::u16string_view nameOf(const std::array<std::u16string_view, N>& names, Enum value) {
  return textAtOrFirst(names, static_cast<std::size_t>(value));
}

}  // namespace

std::u16string_view sourceKindName(SourceKind kind) {
  return nameOf(kSourceKinds, kind);
}
std::optional<SourceKind> sourceKindByName(std::u16string_view name) {
  return byName<SourceKind>(kSourceKinds, name);
}

std::u16string_view fieldOpName(FieldOp op) {
  return nameOf(kFieldOps, op);
}
// These spellings are not the command line's: "startsWith" is read here, "starts-with" by
// parseFieldOperator.
std::optional<FieldOp> fieldOpByName(std::u16string_view name) {
  return byName<FieldOp>(kFieldOps, name);
}

std::u16string_view comparisonOpText(CompareOp op) {
  return nameOf(kCompareOps, op);
}
std::optional<CompareOp> comparisonOpFromText(std::u16string_view name) {
  return byName<CompareOp>(kCompareOps, name);
}

std::u16string_view metricAggregateName(MetricAggregate aggregate) {
  return nameOf(kAggregates, aggregate);
}
std::optional<MetricAggregate> parseMetricAggregate(std::u16string_view name) {
  return byName<MetricAggregate>(kAggregates, name);
}

std::u16string_view keyCompareName(KeyCompare compare) {
  return nameOf(kKeyCompares, compare);
}
std::optional<KeyCompare> keyCompareByName(std::u16string_view name) {
  return byName<KeyCompare>(kKeyCompares, name);
}

// Inputs and extractors are only looked up by name here, with no function for the other direction.
std::optional<ExtractionInput> extractionInputByName(std::u16string_view name) {
  return byName<ExtractionInput>(kInputs, name);
}
std::optional<Extractor> extractorByName(std::u16string_view name) {
  return byName<Extractor>(kExtractors, name);
}

}  // namespace qv
