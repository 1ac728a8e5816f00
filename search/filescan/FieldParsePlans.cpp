/*
 * Works out the least a line's parse must deliver for a predicate. It walks the condition tree for
 * the field names read, then maps each name to columns by column name or by role. Delimited
 * formats get column selections, an application log a mask of head fields. Whenever a condition or
 * name cannot be mapped, the result stays off or 0, and everything is parsed.
 */
#include "search/filescan/FieldParsePlans.h"

#include <string>
#include <vector>

#include "core/text/find/CaseText.h"
#include "formats/families/AppLogHead.h"
#include "formats/profile/FormatContext.h"
#include "search/analysis/SessionAnalysis.h"
#include "search/predicates/CompiledPredicate.h"
#include "search/prefilter/RecordByteFilter.h"

namespace qv::scan {

namespace {

// The field names the conditions read; false when one reads the parsed record other than by a name.
bool collectFieldNames(const CompiledPredicate::Node& node, std::vector<std::u16string>& names) {
  if (node.kind == PredicateKind::field) names.push_back(node.condition.field);
  if (node.kind == PredicateKind::number) {
    // A message input is tied to no field name, so the walk stops here; names gathered so far are
    // of no use, and makeFieldParsePlans drops them.
    if (node.extraction.input == ExtractionInput::Message) return false;
    if (node.extraction.input == ExtractionInput::Field) names.push_back(node.extraction.field);
  }
  for (const CompiledPredicate::Node& child : node.children) {
    if (!collectFieldNames(child, names)) return false;
  }
  return true;
}

// Wants the columns a name stands for; false when it names neither a column nor a role.
bool wantName(const FormatContext& format, std::u16string_view name, ColumnSelection& plan) {
  // The search does not stop at the first hit: a name may fit one column by its name and another
  // by its role, and both are then wanted.
  bool found = false;
  for (std::size_t i = 0; i < format.columnNames.size(); ++i) {
    if (equalsIgnoreCase(format.columnNames[i], name)) {
      plan.want(i);
      found = true;
    }
  }
  // In this format the timestamp is spread over two columns, so both are needed to build it.
  if (format.kind == kFormatIis && equalsIgnoreCase(name, u"timestamp")) {
    for (std::size_t i = 0; i < format.columnNames.size(); ++i) {
      if (equalsIgnoreCase(format.columnNames[i], u"date") ||
          equalsIgnoreCase(format.columnNames[i], u"time")) {
        plan.want(i);
        found = true;
      }
    }
  }
  for (std::size_t i = 0; i < format.columnRoles.size(); ++i) {
    if (format.columnRoles[i] != SemanticRole::None &&
        equalsIgnoreCase(semanticRoleKey(format.columnRoles[i]), name)) {
      plan.want(i);
      found = true;
    }
  }
  return found;
}

// Adds the head fields the conditions read by name; false when one reads anything else of the parsed
// record.
bool collectHeadFields(const CompiledPredicate::Node& node, std::uint32_t& fields) {
  if (node.kind == PredicateKind::field) {
    // A bit of 0 means the name is no known head field. Bits already collected are then
    // incomplete, and the caller leaves headFields at 0.
    const std::uint32_t bit = headFieldBit(node.condition.field);
    if (bit == 0) return false;
    fields |= bit;
  }
  if (node.kind == PredicateKind::number && node.extraction.input != ExtractionInput::Text) return false;
  for (const CompiledPredicate::Node& child : node.children) {
    if (!collectHeadFields(child, fields)) return false;
  }
  return true;
}

void finish(const FormatContext& format, ColumnSelection& plan) {
  plan.off = false;
  plan.madeForColumns = format.columnNames.size();
  // Finds one past the last wanted column: with columns 3 and 7 wanted, neededColumns is 8. When
  // none is wanted it keeps its default.
  for (std::size_t i = format.columnNames.size(); i-- > 0;) {
    if (plan.wants(i)) {
      plan.neededColumns = i + 1;
      break;
    }
  }
}

}  // namespace

ColumnSelection projectColumns(const FormatContext& format, const std::vector<std::u16string>& names,
                               bool needsTimestamp) {
  ColumnSelection projection;  // off: every column
  if (!isDelimitedFormatKind(format.kind) || format.columnNames.empty()) return projection;
  for (const std::u16string& name : names) {
    // One unknown name gives up the whole selection, since leaving its column out would make the
    // condition read a missing field.
    if (!wantName(format, name, projection)) return ColumnSelection{};
  }
  if (needsTimestamp) {
    for (std::size_t i = 0; i < format.columnRoles.size(); ++i) {
      if (format.columnRoles[i] == SemanticRole::Timestamp) projection.want(i);
    }
    // The result is ignored on purpose: without date or time columns there is simply nothing to
    // add.
    if (format.kind == kFormatIis) wantName(format, u"timestamp", projection);
  }
  finish(format, projection);
  return projection;
}

FieldParsePlans makeFieldParsePlans(const CompiledPredicate* predicate, const FormatContext& format,
                                    const SessionAnalysis* analysis) {
  FieldParsePlans plans;  // both off: every field, also for a field-condition query without a predicate
  if (predicate && predicate->root && format.kind == kFormatAppLog && !analysis) {
    std::uint32_t fields = 0;
    if (collectHeadFields(*predicate->root, fields)) plans.headFields = fields;
    return plans;
  }
  if (!predicate || !predicate->root || !isDelimitedFormatKind(format.kind) || format.columnNames.empty())
    return plans;
  std::vector<std::u16string> names;
  if (!collectFieldNames(*predicate->root, names)) return plans;
  if (analysis && !analysis->fieldNames(names)) return plans;
  // Names may be empty, when the conditions read no field; this plan is then on with no column
  // wanted, and the timed one holds the time's columns alone.
  plans.conditions = projectColumns(format, names, false);
  plans.timed = projectColumns(format, names, true);
  return plans;
}

}  // namespace qv::scan
