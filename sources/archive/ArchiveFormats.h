#pragma once
// The build's table of archive formats, from which the knowledge topics, the format listing for AI
// clients and the open dialogs take their facts.

#include <array>
#include <string>
#include <string_view>

#include "sources/archive/ArchiveKind.h"

namespace qv {

struct ArchiveFormatInfo {
  ArchiveKind kind;  // the reader used; None for a format that is not read
  std::u16string_view key;
  std::u16string_view name;
  std::u16string_view suffixes;  // ", "-separated
  std::u16string_view tier;
  bool container;
  bool detect;
  bool enumerate;
  bool stream;
  bool search;
  bool profile;
  bool aggregate;
  bool evidence;
  bool mcp;
  bool history;
  bool explorer;
  std::u16string_view since;  // empty when not read
  std::u16string_view limits;
};

extern const std::array<ArchiveFormatInfo, 19> kArchiveFormats;

// "*.zip;*.gz;…": every suffix that is read, once each, in table order.
std::u16string archiveFileDialogPatterns();

}  // namespace qv
