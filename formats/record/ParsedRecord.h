#pragma once
// One record as the format engine understands it: typed fields with semantic roles. One object is
// parsed into again and again during a scan; clearing keeps its memory unless it has grown large.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "formats/catalogue/BuiltinFormats.h"
#include "formats/catalogue/SemanticRole.h"

namespace qv {

enum class ValueType : std::uint8_t {
  String = 0,
  Integer = 1,
  Number = 2,
  Boolean = 3,
  Null = 4,
  Object = 5,
  Array = 6,
  Time = 7,
};

// "string", "integer", "number", "boolean", "null", "object", "array", "time".
std::u16string_view valueTypeText(ValueType type);

// Views point into the record text, the record's storage or constant texts; they stay valid until the
// record is cleared or parsed again, and as long as the record text lives.
struct RecordField {
  std::u16string_view name;
  std::u16string_view alias;  // a second name the field is found under too
  std::u16string_view value;
  std::uint32_t valueBegin = 0;  // range in the record text; both 0 when not a slice of it
  std::uint32_t valueEnd = 0;
  std::uint32_t keyBegin = 0;
  std::uint32_t keyEnd = 0;
  SemanticRole role = SemanticRole::None;
  ValueType type = ValueType::String;
  std::uint16_t depth = 0;  // 0 = a field of the record itself
  double number = 0;
  bool hasNumber = false;
  std::u16string_view note;
};

struct ParsedRecord {
  FormatKind kind = kFormatText;
  bool parsed = false;
  std::u16string message;
  std::uint32_t problemPosition = 0;
  std::vector<RecordField> fields;
  std::deque<std::u16string> storage;  // a deque: growing it never moves texts that fields point into
  std::size_t storageUsed = 0;

  ParsedRecord() = default;
  // Fields point into `storage`: a copy would point into the original's texts.
  ParsedRecord(const ParsedRecord&) = delete;
  ParsedRecord& operator=(const ParsedRecord&) = delete;
  ParsedRecord(ParsedRecord&&) = default;
  ParsedRecord& operator=(ParsedRecord&&) = default;

  void clear();

  // The next free text of `storage`, emptied; it lives until the next clear.
  std::u16string& scratchText();
  // Copies `text` into a scratch text; the view lives until the next clear.
  std::u16string_view keep(std::u16string_view text);

  // A field whose name and value are slices of `text`. The value range is clamped to the text; role
  // None takes the role from the name.
  void addField(std::u16string_view text, std::u16string_view name, std::uint32_t keyBegin,
                std::uint32_t keyEnd, std::uint32_t valueBegin, std::uint32_t valueEnd,
                SemanticRole role = SemanticRole::None, std::uint16_t depth = 0);
  // A field whose name and value are copied into `storage`; both ranges are 0.
  void addOwnedField(std::u16string_view name, std::u16string_view value,
                     SemanticRole role = SemanticRole::None, std::uint16_t depth = 0);

  const RecordField* fieldByRole(SemanticRole role) const;
  // The first field whose name or non-empty alias equals `name` exactly and whose value is neither
  // empty nor "-"; a blank match does not end the search.
  const RecordField* fieldWithValue(std::u16string_view name) const;
  // By name or alias ignoring case; a role key ("severity") also finds the field with that role.
  const RecordField* fieldByName(std::u16string_view name) const;
};

// String, integer, number, boolean or null, from the whole text.
ValueType classifyValue(std::u16string_view text);
// Exact for up to 15 digits; 0 for a text that does not convert.
double numberFromText(std::u16string_view text);

}  // namespace qv
