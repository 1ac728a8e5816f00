#pragma once
// A record summary as lines of text, so that a test states a whole presentation in one readable block:
// "title: ...", "badge: Label = value (meaning) tone N", "message: Label = value",
// "[Caption] Label = value (meaning) raw=..." for every row, "note: ...".

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"
#include "documents/presentation/BuiltinRecordPresenters.h"
#include "formats/record/RecordSummary.h"
#include "support/records/RecordTestSupport.h"

namespace qv::test {

inline std::string summaryItemText(const SummaryItem& item) {
  std::string out = toUtf8(item.label) + " = " + toUtf8(item.value);
  if (!item.meaning.empty()) out += " (" + toUtf8(item.meaning) + ")";
  if (!item.rawValue.empty()) out += " raw=" + toUtf8(item.rawValue);
  return out;
}

inline std::string summaryText(const RecordSummary& summary) {
  std::string out = "title: " + toUtf8(summary.title) + "\n";
  if (summary.statusItem) {
    out += "badge: " + summaryItemText(*summary.statusItem) + " tone " +
           std::to_string(static_cast<int>(summary.statusItem->tone)) + "\n";
  }
  if (summary.messageItem) out += "message: " + summaryItemText(*summary.messageItem) + "\n";
  for (const auto& section : summary.sections) {
    for (const auto& item : section.items)
      out += "[" + toUtf8(section.caption) + "] " + summaryItemText(item) + "\n";
  }
  for (const auto& note : summary.notes) out += "note: " + toUtf8(note) + "\n";
  return out;
}

// One record of a format, parsed with a context learnt from `sample` (or the line itself), and the
// summary its presenter makes of it.
struct PresenterCase {
  const char* name;
  FormatKind kind;
  std::u16string_view sample;
  std::u16string_view line;
  bool (*presenter)(const ParsedRecord&, RecordSummary&);
  bool produced;
  const char* expected;  // summaryText of the result
};

template <typename Cases>
void expectPresenterCases(const Cases& cases) {
  for (const PresenterCase& c : cases) {
    FormatContext context = contextFor(c.kind, c.sample.empty() ? c.line : c.sample);
    ParsedRecord record;
    context.parseLine(c.line, record);
    RecordSummary summary;
    EXPECT_EQ(c.presenter(record, summary), c.produced) << c.name;
    if (c.produced) {
      EXPECT_EQ(summaryText(summary), c.expected) << c.name;
    }
    // The current record reaches the same presenter through the table.
    RecordSummary viaTable;
    EXPECT_EQ(summarizeRecord(context, record, viaTable, builtinRecordPresenters()), c.produced) << c.name;
    if (c.produced) {
      EXPECT_EQ(summaryText(viaTable), c.expected) << c.name;
    }
  }
}

}  // namespace qv::test
