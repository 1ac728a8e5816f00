#pragma once
// Rejects lines that cannot satisfy a compiled predicate from their raw UTF-8 bytes, before they are
// decoded or parsed: every literal the predicate requires must occur in the line (the texts, and the
// literal prefix every match of a case-sensitive regular expression begins with), and no column test
// derived from a field condition on a delimited format may rule the line out. Built once per file scan;
// immutable and shared after that.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formats/catalogue/BuiltinFormats.h"
#include "formats/extraction/FieldCondition.h"
#include "search/matchers/SearchQuery.h"
#include "search/prefilter/Needle.h"

namespace qv {

class CompiledPredicate;
struct FormatContext;

// One field condition as a test of one column of a delimited line.
struct ColumnTest {
  std::uint32_t column = 0;  // at most 63
  FieldConditionOp op = FieldConditionOp::Equals;
  bool numeric = false;
  bool matchCase = false;
  double number = 0;  // a number test's value
  std::string text;   // a text test's value, lowered unless it matches case
};

struct RecordByteFilter {
  std::vector<Needle> needles;  // of the text conditions
  // The literal prefixes case-sensitive regular expressions start with, and for a query the other
  // literals its expression needs. They reject nothing: a line without one is a line the expression's
  // matcher would turn down, so the scan may count it as searched without decoding it.
  std::vector<Needle> regexPrefixes;
  std::vector<ColumnTest> columnTests;
  std::uint8_t delimiter = ',';
  std::uint8_t quote = 0;  // 0: none
  bool w3c = false;
  std::uint64_t columnCount = 0;
  std::int32_t maxColumn = -1;

  // True when the line (without its terminator) cannot match.
  bool rejects(std::span<const std::uint8_t> line) const;
  // The column tests of `rejects` alone.
  bool columnsReject(std::span<const std::uint8_t> line) const;
};

// csv, csv-semicolon, tsv, delimited-pipe, delimited, iis and pgcsv: lines of columns.
bool isDelimitedFormatKind(FormatKind kind);

// None when the predicate has no root or time conditions, is an any group, or gives no test.
std::shared_ptr<const RecordByteFilter> makeRecordByteFilter(const CompiledPredicate& predicate,
                                                             const FormatContext& format);
// The filter of a query typed as a case-sensitive regular expression: its literal prefix, as the same
// expression in a predicate gives it, and the longest other literals every match holds. None for any other
// query, or an expression without an ASCII literal.
std::shared_ptr<const RecordByteFilter> makeQueryByteFilter(const SearchQuery& query);

}  // namespace qv
