#pragma once
// The catalogue of built-in formats: constant data, one entry per format kind, in kind order.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "formats/families/DelimiterSpec.h"

namespace qv {

// Position of a format in the catalogue; kCustomFormat stands for a user-defined profile.
using FormatKind = std::uint16_t;

inline constexpr FormatKind kFormatText = 0;
inline constexpr FormatKind kFormatJson = 1;
inline constexpr FormatKind kFormatJsonl = 2;
inline constexpr FormatKind kFormatXml = 3;
inline constexpr FormatKind kFormatHtml = 4;
inline constexpr FormatKind kFormatYaml = 5;
inline constexpr FormatKind kFormatCsv = 6;
inline constexpr FormatKind kFormatCsvSemicolon = 7;
inline constexpr FormatKind kFormatTsv = 8;
inline constexpr FormatKind kFormatDelimitedPipe = 9;
inline constexpr FormatKind kFormatDelimited = 10;
inline constexpr FormatKind kFormatIis = 11;
inline constexpr FormatKind kFormatPgCsv = 12;
inline constexpr FormatKind kFormatLogfmt = 13;
inline constexpr FormatKind kFormatIni = 14;
inline constexpr FormatKind kFormatProperties = 15;
inline constexpr FormatKind kFormatEnv = 16;
inline constexpr FormatKind kFormatSyslog3164 = 17;
inline constexpr FormatKind kFormatSyslog5424 = 18;
inline constexpr FormatKind kFormatApacheCommon = 19;
inline constexpr FormatKind kFormatApacheCombined = 20;
inline constexpr FormatKind kFormatNginx = 21;
inline constexpr FormatKind kFormatPattern = 22;
inline constexpr FormatKind kFormatMySqlGeneral = 23;
inline constexpr FormatKind kFormatCri = 24;
inline constexpr FormatKind kFormatDocker = 25;
inline constexpr FormatKind kFormatClef = 26;
inline constexpr FormatKind kFormatPgJson = 27;
inline constexpr FormatKind kFormatCef = 28;
inline constexpr FormatKind kFormatLeef = 29;
inline constexpr FormatKind kFormatAppLog = 30;
inline constexpr FormatKind kFormatMySqlSlow = 31;
inline constexpr FormatKind kFormatHttp = 32;
inline constexpr FormatKind kFormatQlikScriptTrace = 33;
inline constexpr FormatKind kFormatFix = 34;
inline constexpr FormatKind kFormatHl7 = 35;
inline constexpr FormatKind kFormatX12 = 36;
inline constexpr FormatKind kFormatEdifact = 37;
inline constexpr FormatKind kFormatCustom = 38;

inline constexpr FormatKind kBuiltinFormatCount = 39;

enum class FormatCategory : std::uint8_t {
  General = 0,
  Structured = 1,
  Delimited = 2,
  Logs = 3,
  Security = 4,
  Protocols = 5,
  Config = 6,
  Custom = 7,
};

enum class FormatFamily : std::uint8_t {
  Text = 0,
  Markup = 1,
  Json = 2,
  Delimited = 3,
  KeyValue = 4,
  Pattern = 5,
  Segment = 6,
  Multiline = 7,
};

enum class FormatStatus : std::uint8_t { Implemented = 0, Partial = 1, Planned = 2 };

enum class FormatCapability : std::uint32_t {
  Highlight = 0x001,
  Inspector = 0x002,
  StructuredSearch = 0x004,
  StructuredAlert = 0x008,
  Live = 0x010,
  Table = 0x020,
  Pretty = 0x040,
  Correlation = 0x080,
  Multiline = 0x100,
  SohSeparated = 0x200,  // fields separated by U+0001, shown as "|"
};

struct BuiltinFormat {
  FormatKind kind;
  std::u16string_view key;
  std::u16string_view name;
  std::u16string_view shortName;
  FormatCategory category;
  FormatFamily family;
  FormatStatus status;
  std::uint8_t reserved;
  std::uint32_t capabilities;
  std::u16string_view extensions;  // ";"-separated, without dots
  std::u16string_view note;
  const DelimiterSpec* delimiter;  // delimited kinds only

  bool has(FormatCapability capability) const {
    return (capabilities & static_cast<std::uint32_t>(capability)) != 0;
  }
};

// Any kind above 38 gives the Plain Text entry.
const BuiltinFormat& builtinFormatInfo(FormatKind kind);
// Whether the built-in format shows a text besides the raw line (its fields separated by U+0001,
// shown as "|").
bool formatHasDisplayText(FormatKind kind);
std::span<const BuiltinFormat> builtinFormats();

// Exact key of the catalogue, ignoring case (the custom entry included), or the aliases "ndjson" and
// "plain".
std::optional<FormatKind> builtinFormatKindFromKey(std::u16string_view key);
// Whether the kind's ";"-list of extensions holds `extension` (without the dot, ignoring case).
bool builtinFormatHasExtension(FormatKind kind, std::u16string_view extension);

std::u16string_view formatCategoryName(FormatCategory category);
std::u16string_view formatFamilyKey(FormatFamily family);
std::u16string_view formatStatusName(FormatStatus status);
// The command-line word and the JSON member of one capability bit; empty where it has none.
std::u16string_view capabilityWord(FormatCapability capability);
std::u16string_view capabilityJsonMember(FormatCapability capability);

}  // namespace qv
