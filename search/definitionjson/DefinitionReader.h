#pragma once
// The strict reader of search definition JSON: unknown and repeated members, wrong types, values out of
// range and features newer than the declared schema version are refused, and only the first problem
// is kept, as one line that names its place. One reader per read.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/json/FieldFaults.h"
#include "core/json/JsonNode.h"
#include "search/definition/SearchDefinition.h"

namespace qv {

inline constexpr int kMinDefinitionSchema = 1;
inline constexpr int kMaxDefinitionSchema = 4;

class DefinitionReader {
 public:
  // The definition of a parsed root, or nothing with the first problem kept in `faults`.
  std::optional<SearchDefinition> read(const JsonNode& root);

  // The pieces, for the readers that embed them. Each answers false (or nothing) on a problem.
  bool parseDefinitionSources(const JsonNode& value, std::size_t index, SearchSource& out);
  std::optional<PredicateNode> parseConditionId(const JsonNode& value, std::size_t depth);
  std::optional<PredicateNode> parsePredicateNode(const JsonNode& value, std::size_t depth);
  std::optional<SequenceDefinition> parseSequenceDefinition(const JsonNode& value);
  bool readFieldExtraction(const JsonNode& value, std::u16string_view context, FieldExtraction& out);

  // Keeps `message` only while no problem was noted; always false.
  bool fail(std::u16string message);
  // The members of `object` are among `allowed` (and "id" in the node whose id is being read), none twice.
  bool checkMembers(const JsonNode& object, std::span<const std::u16string_view> allowed,
                    std::u16string_view context);
  // The member when it has `kind`; null when absent (no problem) or of another kind (a problem).
  const JsonNode* typedMember(const JsonNode& object, std::u16string_view name, JsonKind kind,
                              std::u16string_view context);
  // An optional "-" and 1 to 18 digits.
  std::optional<std::int64_t> wholeNumber(const JsonNode& node, std::u16string_view context);

  bool legacy = false;
  std::int32_t schemaVersion = 0;
  json::FieldFaults faults;
  std::uint64_t nodeCount = 0;
  std::uint64_t nodeLimit = kMaxPredicateNodes;
  const JsonNode* idNode = nullptr;  // the node object whose "id" member is allowed

 private:
  bool readVersion(const JsonNode& root);
  bool readGroup(const JsonNode& value, PredicateNode& node, std::size_t depth);
  bool readTextCondition(const JsonNode& object, PredicateNode& node);
  bool readFieldCondition(const JsonNode& object, PredicateNode& node);
  bool readTimeCondition(const JsonNode& object, PredicateNode& node);
  bool readSourceCondition(const JsonNode& object, PredicateNode& node);
  bool readMetricCondition(const JsonNode& object, PredicateNode& node);
  bool readNumberCondition(const JsonNode& object, PredicateNode& node);
  bool readStep(const JsonNode& value, std::size_t index, SequenceStep& out);
  bool readCorrelation(const JsonNode& value, std::size_t index, CorrelationPart& out);
  bool readSourceKind(const JsonNode& object, std::u16string_view context, SearchSource& out);
  bool readSourceCommon(const JsonNode& object, std::u16string_view context, SearchSource& out);
  bool readText(const JsonNode& object, std::u16string_view name, std::u16string_view context,
                std::u16string& out);
  bool readBool(const JsonNode& object, std::u16string_view name, std::u16string_view context, bool& out);
  std::optional<double> finiteMember(const JsonNode& object, std::u16string_view name);
};

}  // namespace qv
