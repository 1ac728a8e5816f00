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

enum BuiltinKind : FormatKind {
  kFormatText = 0,
  kFormatJson = 1,
  kFormatJsonl = 2,
  kFormatXml = 3,
  kFormatHtml = 4,
  kFormatYaml = 5,
  kFormatCsv = 6,
  kFormatCsvSemicolon = 7,
  kFormatTsv = 8,
  kFormatDelimitedPipe = 9,
  kFormatDelimited = 10,
  kFormatIis = 11,
  kFormatPgCsv = 12,
  kFormatLogfmt = 13,
  kFormatIni = 14,
  kFormatProperties = 15,
  kFormatEnv = 16,
  kFormatSyslog3164 = 17,
  kFormatSyslog5424 = 18,
  kFormatApacheCommon = 19,
  kFormatApacheCombined = 20,
  kFormatNginx = 21,
  kFormatPattern = 22,
  kFormatMySqlGeneral = 23,
  kFormatCri = 24,
  kFormatDocker = 25,
  kFormatClef = 26,
  kFormatPgJson = 27,
  kFormatCef = 28,
  kFormatLeef = 29,
  kFormatAppLog = 30,
  kFormatMySqlSlow = 31,
  kFormatHttp = 32,
  kFormatQlikScriptTrace = 33,
  kFormatFix = 34,
  kFormatHl7 = 35,
  kFormatX12 = 36,
  kFormatEdifact = 37,
  kFormatCustom = 38,
};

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

enum FormatCapability : std::uint32_t {
  kCapHighlight = 0x001,
  kCapInspector = 0x002,
  kCapStructuredSearch = 0x004,
  kCapStructuredAlert = 0x008,
  kCapLive = 0x010,
  kCapTable = 0x020,
  kCapPretty = 0x040,
  kCapCorrelation = 0x080,
  kCapMultiline = 0x100,
  kCapSohSeparated = 0x200,  // fields separated by U+0001, shown as "|"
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

  bool has(FormatCapability capability) const { return (capabilities & capability) != 0; }
};

// Any kind above 38 gives the Plain Text entry.
const BuiltinFormat& builtinFormatInfo(FormatKind kind);
std::span<const BuiltinFormat> builtinFormats();

// Exact key of the catalogue, ignoring case (the custom entry included).
std::optional<FormatKind> builtinFormatByKey(std::u16string_view key);
// Whether the kind's ";"-list of extensions holds `extension` (without the dot, ignoring case).
bool builtinFormatHasExtension(FormatKind kind, std::u16string_view extension);

std::u16string_view formatCategoryCaption(FormatCategory category);
std::u16string_view formatFamilyKey(FormatFamily family);
std::u16string_view formatStatusText(FormatStatus status);
// The command-line word and the JSON member of one capability bit; empty where it has none.
std::u16string_view capabilityWord(FormatCapability capability);
std::u16string_view capabilityJsonMember(FormatCapability capability);

}  // namespace qv
