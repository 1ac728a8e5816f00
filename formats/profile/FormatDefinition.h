#pragma once
// A format profile in memory: which files it claims, how records are cut, their fields and types,
// and how they are shown. A plain value, copied and moved member by member.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/catalogue/SemanticRole.h"
#include "formats/families/DelimiterSpec.h"

namespace qv {

enum class FramingKind : std::uint8_t { Line = 0, Multiline = 1, Delimited = 2 };

enum class FieldType : std::uint8_t {
  Text = 0,
  Integer = 1,
  Decimal = 2,
  Boolean = 3,
  Timestamp = 4,
  DurationMs = 5,
  Enum = 6,
};

enum class HighlightClass : std::uint8_t {
  None = 0,
  Timestamp = 1,
  Severity = 2,
  Identifier = 3,
  Number = 4,
  Key = 5,
  Value = 6,
  Message = 7,
  Muted = 8,
};

using TextPairs = std::vector<std::pair<std::u16string, std::u16string>>;

struct FileMatch {
  std::vector<std::u16string> extensions;
  std::vector<std::u16string> names;
  std::u16string content;      // pattern the first lines must match; empty = no content test
  std::uint32_t minLines = 1;  // 1..64

  friend bool operator==(const FileMatch&, const FileMatch&) = default;
};

struct Framing {
  FramingKind kind = FramingKind::Line;
  std::u16string recordStart;
  std::u16string continuation;
  std::uint32_t maxLines = 200;
  std::uint32_t maxBytes = 65536;
  char16_t delimiter = u',';
  char16_t quote = u'"';  // 0 = no quoting
  EscapeMode escape = EscapeMode::Doubled;
  HeaderMode header = HeaderMode::None;

  friend bool operator==(const Framing&, const Framing&) = default;
};

struct FieldDefinition {
  std::u16string id;
  std::u16string groupName;       // capture group, or column name in delimited framing
  std::int32_t groupNumber = -1;  // 0..999 (column number from 1); -1 = read by name
  FieldType type = FieldType::Text;
  SemanticRole role = SemanticRole::None;
  TextPairs values;  // raw value -> mapped value
  bool optional = false;
  std::u16string when;  // field condition
  bool override = false;
  std::u16string path;  // "fields[0]", "recordTypes[1].fields[2]"

  friend bool operator==(const FieldDefinition&, const FieldDefinition&) = default;
};

inline constexpr std::u16string_view kWholeRecordField = u"$record";

struct PatternSource {
  std::u16string field{kWholeRecordField};
  std::u16string pattern;
  std::u16string predicate;  // `match` only
  std::u16string path;       // "recordTypes[1].match"

  friend bool operator==(const PatternSource&, const PatternSource&) = default;
};

struct RecordTypeDefinition {
  std::u16string id;
  std::u16string name;
  std::int32_t priority = 0;
  bool fallback = false;
  std::optional<PatternSource> match;
  std::optional<PatternSource> extract;
  std::vector<FieldDefinition> fields;
  std::u16string severityClass;
  std::u16string path;

  friend bool operator==(const RecordTypeDefinition&, const RecordTypeDefinition&) = default;
};

struct SummaryLayout {
  std::u16string status;
  std::vector<std::u16string> title;
  std::u16string headline;
  std::vector<std::u16string> rows;
  std::vector<std::u16string> secondary;

  friend bool operator==(const SummaryLayout&, const SummaryLayout&) = default;
};

struct HighlightRule {
  std::u16string field;
  HighlightClass highlightClass = HighlightClass::None;

  friend bool operator==(const HighlightRule&, const HighlightRule&) = default;
};

struct NestedPayload {
  std::u16string field;
  std::u16string parser = u"json";
  std::uint32_t maxDepth = 16;
  std::u16string path;  // "nested[2]": the element's place in the file, which skipped elements shift

  friend bool operator==(const NestedPayload&, const NestedPayload&) = default;
};

struct FormatDefinition {
  std::uint32_t schemaVersion = 1;
  std::u16string id;
  std::u16string name;
  std::u16string description;
  std::u16string author;
  std::uint32_t profileVersion = 1;
  bool enabled = true;
  std::int32_t priority = 0;
  FileMatch fileMatch;
  std::u16string encoding = u"auto";
  Framing framing;
  std::u16string envelope;
  std::vector<FieldDefinition> fields;
  std::vector<RecordTypeDefinition> recordTypes;
  TextPairs severityMap;
  SummaryLayout summary;
  std::vector<HighlightRule> highlighting;
  std::vector<NestedPayload> nested;
  std::vector<std::u16string> rotationNames;

  // Rewrites every `path` from the current list positions; editors call it after moving entries.
  void renumberPaths();
  // The same for the record types only (the paths a profile reader would have given them).
  void assignPaths();

  friend bool operator==(const FormatDefinition&, const FormatDefinition&) = default;
};

}  // namespace qv
