#pragma once
// Which views of a record the Record pane offers for a format kind, which it opens first, what one record
// is called and which columns its Fields list has.

#include <array>
#include <cstdint>
#include <string_view>

#include "formats/catalogue/BuiltinFormats.h"

namespace qv {

// View numbers, the bits of `RecordLayout::views`.
enum class RecordViewKind : std::uint8_t { Auto = 0, Line, Source, Text, Fields, Tree, Pretty, Summary };

enum class RecordColumnRole : std::uint8_t { Tag = 0, Name = 1, Type = 2, Value = 3, Meaning = 4 };

struct RecordColumn {
  RecordColumnRole role = RecordColumnRole::Value;
  std::u16string_view title;
  std::int32_t width = 0;  // pixels at 96 DPI; 0 takes the rest of the width
};

struct RecordLayout {
  static constexpr std::size_t kMaxColumns = 4;

  std::uint32_t views = 13;  // auto, source, text
  std::uint8_t defaultView = 3;
  bool multiLine = false;
  std::array<RecordColumn, kMaxColumns> columns{};
  std::uint8_t columnCount = 0;
  std::u16string_view caption = u"Line";

  bool offers(RecordViewKind view) const { return (views >> static_cast<unsigned>(view)) & 1U; }
};

// A kind outside the catalogue is laid out as plain text.
RecordLayout recordLayoutOf(FormatKind kind);

}  // namespace qv
