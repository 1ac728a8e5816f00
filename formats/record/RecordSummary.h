#pragma once
// The short presentation of one record (title, badge, message block, labelled rows, parse notes) and
// the building blocks every presenter uses.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/record/ParsedRecord.h"

namespace qv {

enum class SummaryTone : std::uint8_t { None = 0, Good = 1, Neutral = 2, Warning = 3, Error = 4 };

struct SummaryItem {
  std::u16string label;
  std::u16string value;
  std::u16string rawValue;  // the field's own text when `value` was reformatted
  std::u16string meaning;
  std::u16string fieldName;
  std::uint32_t start = 0;  // range in the record text that clicking the item marks
  std::uint32_t end = 0;
  bool hasRange = false;
  SummaryTone tone = SummaryTone::None;
  std::u16string_view fullText;  // message items: the whole value, valid as long as the record's texts
  std::int64_t fullLength = 0;
};

struct RecordSummary {
  struct Section {
    std::u16string caption;
    std::vector<SummaryItem> items;
  };

  bool ok = false;
  std::u16string title;
  std::optional<SummaryItem> statusItem;
  std::optional<SummaryItem> messageItem;
  bool messageBlock = false;
  std::vector<Section> sections;
  std::vector<std::u16string> notes;
};

inline constexpr std::size_t kMaxMessageItemUnits = 4096;
// Between the parts of a summary's title.
inline constexpr std::u16string_view kSummaryTitleSeparator = u" \u00B7 ";

// Empty, or exactly "-".
bool isBlankValue(std::u16string_view value);
// A field that is there and not blank.
bool hasSummaryValue(const RecordField* field);
SummaryItem makeSummaryItem(const RecordField& field, std::u16string_view label);
// As makeSummaryItem, keeping the whole value in `fullText` and showing at most 4,096 units.
SummaryItem makeMessageItem(const RecordField& field, std::u16string_view label);
// Error for severities up to 3, warning for 4, neutral for 5 and 6, none otherwise.
SummaryTone toneOfLevelWord(std::u16string_view word);
// The logger's last segment: com.acme.Payments gives Payments; a value ending in the separator stays whole.
std::u16string_view loggerShortName(std::u16string_view logger);
// Appends the section when it has rows, then the notes on how well the record parsed.
void describeParseProblem(RecordSummary& summary, RecordSummary::Section section, const ParsedRecord& record);

// The standard presentation built only from the semantic roles of the fields; false (and the summary
// untouched) when the record has neither a severity nor a message.
bool presentRecordByRoles(const ParsedRecord& record, RecordSummary& summary);

}  // namespace qv
