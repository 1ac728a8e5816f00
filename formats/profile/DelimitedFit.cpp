/*
 * Turns a file's separators and header names into the framing and common fields of a format
 * definition. The new field list is built one column at a time, each taking a base id from its
 * cleaned header and being numbered if an earlier column already has that id. The definition's old
 * fields are replaced only at the end, in one move.
 */
#include "formats/profile/DelimitedFit.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/find/CharClass.h"
#include "formats/catalogue/SemanticRole.h"

namespace qv {
namespace {

constexpr std::size_t kFieldIdMax = 60;

bool keptInId(char16_t c) {
  return isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

}  // namespace

std::u16string columnFieldId(std::size_t column, std::u16string_view header) {
  std::u16string cleaned(header);
  for (char16_t& c : cleaned)
    if (!keptInId(c)) c = u'_';
  std::u16string id;
  // A header that starts with a letter stands alone; for column 3, "9 lives" becomes
  // "column3_9_lives" and an empty header "column3".
  if (!cleaned.empty() && isAsciiLetter(cleaned.front()))
    id = std::move(cleaned);
  else
    id = cleaned.empty() ? format(u"column{}", column) : format(u"column{}_{}", column, cleaned);
  if (id.size() > kFieldIdMax) id.resize(kFieldIdMax);
  return id;
}

void fitDelimitedColumns(FormatDefinition& definition, const DelimiterSpec& separators,
                         const std::vector<std::u16string>& headerNames, std::size_t columnCount) {
  definition.framing.kind = FramingKind::Delimited;
  definition.framing.delimiter = separators.delimiter;
  definition.framing.quote = separators.quote;
  definition.framing.escape = separators.escape;
  definition.framing.header = headerNames.empty() ? HeaderMode::None : HeaderMode::FirstLine;
  definition.envelope.clear();
  const std::size_t columns =
      std::min(headerNames.empty() ? columnCount : headerNames.size(), kFittedColumnsMax);
  // Framing and envelope have changed by now even when there are no columns to fit; just the old
  // fields survive.
  if (columns == 0) return;
  std::vector<FieldDefinition> fields;
  for (std::size_t i = 0; i < columns; ++i) {
    const std::u16string_view header =
        i < headerNames.size() ? std::u16string_view(headerNames[i]) : std::u16string_view();
    const std::u16string base = columnFieldId(i + 1, header);
    std::u16string id = base;
    const auto taken = [&](const std::u16string& candidate) {
      return std::any_of(fields.begin(), fields.end(),
                         [&](const FieldDefinition& f) { return f.id == candidate; });
    };
    // The suffix comes after the 60-character cut, so the longest id can grow to 63 with "_64",
    // within the 64 that validation accepts. Three columns headed "a" give "a", "a_2" and "a_3".
    for (int n = 2; taken(id); ++n) id = format(u"{}_{}", base, n);
    FieldDefinition field;
    field.id = std::move(id);
    field.groupNumber = static_cast<std::int32_t>(i + 1);
    field.optional = true;
    field.role = header.empty() ? SemanticRole::None : roleFromFieldName(header);
    field.type = field.role == SemanticRole::Timestamp ? FieldType::Timestamp : FieldType::Text;
    field.path = format(u"fields[{}]", i);
    fields.push_back(std::move(field));
  }
  definition.fields = std::move(fields);
}

}  // namespace qv
