/*
 * Holds the built-in formats as one compile-time table and answers lookups on it by kind, key,
 * extension and capability. The kind is the index into the table, a rule checked at compile time,
 * so the lookup by kind needs no search. Functions that take a kind go through
 * builtinFormatInfo(), which replaces an unknown kind with Plain Text, so they need no range check
 * of their own. The enum name functions index small arrays by enum value instead. Nothing here
 * changes at run time, and returned references and views stay valid for the whole program.
 */
#include "formats/catalogue/BuiltinFormats.h"

#include <array>

#include "formats/catalogue/SemanticRole.h"

namespace qv {

namespace {

using C = FormatCategory;
using F = FormatFamily;
using S = FormatStatus;

// The catalogue rows point at these specs, so they need static storage. Separator and quote
// character come first; Doubled means a quote inside a quoted field is written twice, as in "a
// ""b"" c".
constexpr DelimiterSpec kCommaSeparators{u',', u'"', EscapeMode::Doubled, HeaderMode::Auto};
constexpr DelimiterSpec kSemicolonSeparators{u';', u'"', EscapeMode::Doubled, HeaderMode::Auto};
// A quote character of 0 with EscapeMode::None turns quoting off, so a quotation mark in a TSV
// value is ordinary text.
constexpr DelimiterSpec kTabSeparators{u'\t', 0, EscapeMode::None, HeaderMode::Auto};
constexpr DelimiterSpec kPipeSeparators{u'|', u'"', EscapeMode::Doubled, HeaderMode::Auto};
// No header row is looked for here: the field names come from the #Fields directive or the IIS
// default layout.
constexpr DelimiterSpec kW3cSeparators{u' ', 0, EscapeMode::None, HeaderMode::None};
// Differs from kCommaSeparators only in HeaderMode: the first line of a PostgreSQL CSV log is a
// record, and must not be taken for column names.
constexpr DelimiterSpec kPgCsvSeparators{u',', u'"', EscapeMode::Doubled, HeaderMode::None};

constexpr std::u16string_view kCsvLineBreakNote =
    u"Quoted fields containing line breaks are not joined into one record";

// Each row follows the member order of BuiltinFormat. C and F are independent: iis is in category
// Logs but family Delimited. The hexadecimal column is a sum of FormatCapability bits: 0x053 for
// json is Pretty 0x040, Live 0x010, Inspector 0x002 and Highlight 0x001; 0x19F is the common 0x09F
// plus Multiline 0x100. A new row needs its kFormat constant and a larger kBuiltinFormatCount;
// inserting one in the middle shifts the kinds after it. The delimiter pointer is null for
// "delimited" even though its family is Delimited, so readers must test it.
constexpr std::array<BuiltinFormat, kBuiltinFormatCount> kCatalogue = {{
    {0, u"text", u"Plain Text", u"Text", C::General, F::Text, S::Implemented, 0, 0x010, u"txt;log", u"",
     nullptr},
    {1, u"json", u"JSON", u"JSON", C::Structured, F::Markup, S::Partial, 0, 0x053, u"json",
     u"Inspector/pretty work on the selected line or selection; multi-line documents are highlighted, not "
     u"parsed whole",
     nullptr},
    {2, u"jsonl", u"JSON Lines / NDJSON", u"JSONL", C::Structured, F::Json, S::Implemented, 0, 0x0DF,
     u"jsonl;ndjson", u"", nullptr},
    {3, u"xml", u"XML", u"XML", C::Structured, F::Markup, S::Partial, 0, 0x011,
     u"xml;xsd;xsl;xslt;config;csproj;props;targets;svg",
     u"Highlighting and tag matching; no element inspector yet", nullptr},
    {4, u"html", u"HTML (source)", u"HTML", C::Structured, F::Markup, S::Partial, 0, 0x011, u"html;htm;xhtml",
     u"Source highlighting only; never rendered or executed", nullptr},
    {5, u"yaml", u"YAML (limited)", u"YAML", C::Structured, F::Markup, S::Partial, 0, 0x011, u"yaml;yml",
     u"Keys/scalars/comments highlighting only; no YAML structure parser", nullptr},
    {6, u"csv", u"CSV (comma)", u"CSV", C::Delimited, F::Delimited, S::Partial, 0, 0x09F, u"csv",
     kCsvLineBreakNote, &kCommaSeparators},
    {7, u"csv-semicolon", u"CSV (semicolon)", u"CSV ;", C::Delimited, F::Delimited, S::Partial, 0, 0x09F,
     u"csv",
     u"European / Qlik exports (decimal commas stay in their values); quoted fields containing line breaks "
     u"are "
     u"not joined into one record",
     &kSemicolonSeparators},
    {8, u"tsv", u"TSV (tab)", u"TSV", C::Delimited, F::Delimited, S::Implemented, 0, 0x09F, u"tsv;tab",
     u"No quoting: a tab always separates fields", &kTabSeparators},
    {9, u"delimited-pipe", u"Delimited (pipe)", u"Pipe", C::Delimited, F::Delimited, S::Partial, 0, 0x09F,
     u"psv", kCsvLineBreakNote, &kPipeSeparators},
    {10, u"delimited", u"Custom Delimited", u"Delimited", C::Custom, F::Delimited, S::Partial, 0, 0x09F, u"",
     u"Delimiter/header configured in the settings file (no editor UI yet)", nullptr},
    {11, u"iis", u"IIS W3C Extended Log", u"IIS W3C", C::Logs, F::Delimited, S::Implemented, 0, 0x09F, u"",
     u"Field names from the #Fields directive in the head of the file (the IIS default layout when it has "
     u"none); "
     u"date + time form the UTC timestamp",
     &kW3cSeparators},
    {12, u"pgcsv", u"PostgreSQL CSV log", u"PG CSV", C::Logs, F::Delimited, S::Partial, 0, 0x09F, u"csv",
     u"Multi-line quoted messages are not joined", &kPgCsvSeparators},
    {13, u"logfmt", u"logfmt / key=value", u"logfmt", C::Logs, F::KeyValue, S::Implemented, 0, 0x09F, u"",
     u"", nullptr},
    {14, u"ini", u"INI", u"INI", C::Config, F::KeyValue, S::Implemented, 0, 0x097, u"ini;cfg;inf", u"",
     nullptr},
    {15, u"properties", u"Java properties", u"Properties", C::Config, F::KeyValue, S::Partial, 0, 0x097,
     u"properties", u"Backslash line continuations are not joined", nullptr},
    {16, u"env", u".env", u"Env", C::Config, F::KeyValue, S::Implemented, 0, 0x097, u"env", u"", nullptr},
    {17, u"syslog3164", u"Syslog (RFC 3164)", u"Syslog", C::Logs, F::Pattern, S::Implemented, 0, 0x09F, u"",
     u"", nullptr},
    {18, u"syslog5424", u"Syslog (RFC 5424)", u"Syslog5424", C::Logs, F::Pattern, S::Implemented, 0, 0x09F,
     u"", u"", nullptr},
    {19, u"apache-common", u"Apache Common Log", u"CLF", C::Logs, F::Pattern, S::Implemented, 0, 0x09F, u"",
     u"", nullptr},
    {20, u"apache-combined", u"Apache Combined Log", u"Combined", C::Logs, F::Pattern, S::Implemented, 0,
     0x09F, u"", u"", nullptr},
    {21, u"nginx", u"Nginx access (combined)", u"Nginx", C::Logs, F::Pattern, S::Implemented, 0, 0x09F, u"",
     u"Default 'combined' log_format; custom log_format via Custom Pattern", nullptr},
    {22, u"pattern", u"Custom Pattern (regex)", u"Pattern", C::Custom, F::Pattern, S::Partial, 0, 0x09F, u"",
     u"Regex with (?<name>...) groups from the settings file; no editor UI yet", nullptr},
    {23, u"mysql-general", u"MySQL General Query Log", u"MySQL", C::Logs, F::Pattern, S::Partial, 0, 0x09F,
     u"", u"Statements spanning lines are not joined", nullptr},
    {24, u"cri", u"Kubernetes CRI", u"CRI", C::Logs, F::Multiline, S::Implemented, 0, 0x19F, u"",
     u"Partial (P) records are assembled into logical records in the inspector (bounded)", nullptr},
    {25, u"docker", u"Docker json-file", u"Docker", C::Logs, F::Json, S::Implemented, 0, 0x0DF, u"", u"",
     nullptr},
    {26, u"clef", u"Serilog CLEF (JSONL)", u"CLEF", C::Logs, F::Json, S::Implemented, 0, 0x0DF, u"clef", u"",
     nullptr},
    {27, u"pgjson", u"PostgreSQL JSON log", u"PG JSON", C::Logs, F::Json, S::Implemented, 0, 0x0DF, u"json",
     u"", nullptr},
    {28, u"cef", u"CEF (ArcSight)", u"CEF", C::Security, F::KeyValue, S::Implemented, 0, 0x09F, u"", u"",
     nullptr},
    {29, u"leef", u"LEEF (QRadar)", u"LEEF", C::Security, F::KeyValue, S::Implemented, 0, 0x09F, u"", u"",
     nullptr},
    {30, u"applog", u"Application log + stack traces", u"AppLog", C::Logs, F::Multiline, S::Implemented, 0,
     0x19F, u"", u".NET / Java / Python stack traces grouped with their log line (heuristic)", nullptr},
    {31, u"mysql-slow", u"MySQL Slow Query Log", u"MySQL Slow", C::Logs, F::Multiline, S::Implemented, 0,
     0x19F, u"", u"", nullptr},
    {32, u"http", u"HTTP transcript", u"HTTP", C::Protocols, F::Multiline, S::Partial, 0, 0x19F, u"http",
     u"Request/status line + headers; body is a raw range", nullptr},
    {33, u"qlik-script-trace", u"Qlik Script Trace", u"Qlik", C::Logs, F::Multiline, S::Implemented, 0, 0x19F,
     u"",
     u"The reload / script trace: a standalone HH:mm:ss line and the lines after it form one time block; "
     u"loads, "
     u"Lines fetched and control-statement script errors are recognized",
     nullptr},
    {34, u"fix", u"FIX", u"FIX", C::Protocols, F::Segment, S::Implemented, 0, 0x29F, u"fix",
     u"Small built-in tag dictionary; unknown tags shown by number", nullptr},
    {35, u"hl7", u"HL7 v2", u"HL7", C::Protocols, F::Segment, S::Implemented, 0, 0x19F, u"hl7",
     u"Segments/fields/components; no message-type dictionaries or validation", nullptr},
    {36, u"x12", u"ANSI X12", u"X12", C::Protocols, F::Segment, S::Partial, 0, 0x09F, u"x12;edi;837;835;850",
     u"Segments/elements/components; envelope hierarchy and dictionaries not yet", nullptr},
    {37, u"edifact", u"UN/EDIFACT", u"EDIFACT", C::Protocols, F::Segment, S::Partial, 0, 0x09F,
     u"edi;edifact", u"Segments/elements/components with UNA separators; no directories", nullptr},
    {38, u"custom", u"Custom format profile", u"Custom", C::Custom, F::Pattern, S::Implemented, 0, 0x09F, u"",
     u"User-defined profiles (*.vnkformat.json), chosen as custom:<id>; see \"formats custom list\"",
     nullptr},
}};

// Compares each row's own kind with its position. It also catches a missing row: the array would
// be padded with zeroed entries, whose kind 0 does not match an index such as 38.
constexpr bool catalogueInKindOrder() {
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    if (kCatalogue[i].kind != i) return false;
  }
  return true;
}
// Stops the build when a row is out of place; otherwise kCatalogue[kind] would quietly return
// another format's data.
static_assert(catalogueInKindOrder());

// Ties one capability bit to its two spellings, which can differ: Inspector is "inspector" on the
// command line but "fields" in JSON.
struct CapabilityName {
  FormatCapability bit;
  std::u16string_view word;
  std::u16string_view jsonMember;
};

// A capability added to the enum needs a row here too, or both of its names come back empty.
constexpr CapabilityName kCapabilityNames[] = {
    {FormatCapability::Highlight, u"highlight", u"highlight"},
    {FormatCapability::Inspector, u"inspector", u"fields"},
    {FormatCapability::StructuredSearch, u"structured-search", u"structuredSearch"},
    {FormatCapability::StructuredAlert, u"structured-alert", u"structuredAlerts"},
    {FormatCapability::Live, u"live", u"live"},
    {FormatCapability::Table, u"table", u""},
    {FormatCapability::Pretty, u"pretty", u"pretty"},
    {FormatCapability::Correlation, u"correlation", u""},
    {FormatCapability::Multiline, u"multiline", u"multilineRecords"},
    {FormatCapability::SohSeparated, u"", u""},
};

// Matches one whole enum value, not a mask: a combination such as 0x003 equals no row and gives
// null, which both callers turn into an empty view.
const CapabilityName* findCapability(FormatCapability capability) {
  for (const auto& entry : kCapabilityNames) {
    if (entry.bit == capability) return &entry;
  }
  return nullptr;
}

}  // namespace

// The bound is the table size, so 38 still gives the custom entry and 39 is the first kind to fall
// back to Plain Text.
const BuiltinFormat& builtinFormatInfo(FormatKind kind) {
  return kind < kCatalogue.size() ? kCatalogue[kind] : kCatalogue[kFormatText];
}

// True for FIX alone, whose 0x29F includes the 0x200 bit. An unknown kind is judged as Plain Text
// and gives false.
bool formatHasDisplayText(FormatKind kind) {
  return builtinFormatInfo(kind).has(FormatCapability::SohSeparated);
}

std::span<const BuiltinFormat> builtinFormats() {
  return kCatalogue;
}

// Catalogue keys are tried before the two aliases, so a row whose key equals an alias would win.
// The key "custom" is found as well; callers that need a profile id with it must reject
// kFormatCustom themselves.
std::optional<FormatKind> builtinFormatKindFromKey(std::u16string_view key) {
  for (const auto& entry : kCatalogue) {
    if (sameWordNoCase(entry.key, key)) return entry.kind;
  }
  if (sameWordNoCase(key, u"ndjson")) return kFormatJsonl;
  if (sameWordNoCase(key, u"plain")) return kFormatText;
  return std::nullopt;
}

// Several kinds can claim one extension: "csv" is listed by csv, csv-semicolon and pgcsv, and
// "edi" by x12 and edifact. A match therefore does not settle the format. For x12, "edi" is
// compared with "x12", then matches the second item.
bool builtinFormatHasExtension(FormatKind kind, std::u16string_view extension) {
  if (extension.empty()) return false;
  std::u16string_view list = builtinFormatInfo(kind).extensions;
  while (!list.empty()) {
    std::size_t cut = list.find(u';');
    // Whole items are compared, so "htm" does not match inside "html". With no ";" left, cut is
    // npos and substr() yields the rest of the list, which is the last item.
    if (sameWordNoCase(list.substr(0, cut), extension)) return true;
    // Must come before the next step: npos + 1 wraps to 0, so nothing would be removed and the
    // loop would never end.
    if (cut == std::u16string_view::npos) break;
    list.remove_prefix(cut + 1);
  }
  return false;
}

std::u16string_view formatCategoryName(FormatCategory category) {
  // The order must follow the values of FormatCategory, since the value is the index: Security is
  // 4 and picks the fifth caption. The array is local, but its views point at string literals, so
  // a returned view outlives the call.
  constexpr std::u16string_view kCaptions[] = {u"General",  u"Structured", u"Delimited", u"Logs",
                                               u"Security", u"Protocols",  u"Config",    u"Custom"};
  auto index = static_cast<std::size_t>(category);
  // An enum can hold a value outside its named ones through a cast; such a value gives an empty
  // view instead of a read past the array.
  return index < std::size(kCaptions) ? kCaptions[index] : std::u16string_view();
}

std::u16string_view formatFamilyKey(FormatFamily family) {
  // Indexed by FormatFamily, so a reordered enum needs the same change here. KeyValue is 4 and
  // gives "keyValue", in the camel case of a key, not a caption.
  constexpr std::u16string_view kKeys[] = {u"text",     u"markup",  u"json",    u"delimited",
                                           u"keyValue", u"pattern", u"segment", u"multiline"};
  auto index = static_cast<std::size_t>(family);
  return index < std::size(kKeys) ? kKeys[index] : std::u16string_view();
}

std::u16string_view formatStatusName(FormatStatus status) {
  // Same rule for FormatStatus: 0, 1 and 2 pick the words in this order.
  constexpr std::u16string_view kTexts[] = {u"implemented", u"partial", u"planned"};
  auto index = static_cast<std::size_t>(status);
  return index < std::size(kTexts) ? kTexts[index] : std::u16string_view();
}

std::u16string_view capabilityWord(FormatCapability capability) {
  const CapabilityName* entry = findCapability(capability);
  return entry ? entry->word : std::u16string_view();
}

std::u16string_view capabilityJsonMember(FormatCapability capability) {
  const CapabilityName* entry = findCapability(capability);
  return entry ? entry->jsonMember : std::u16string_view();
}

}  // namespace qv
