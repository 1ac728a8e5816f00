#pragma once
// Writes a RowTable as TSV, CSV or JSON Lines into an export sink: one line per row, each ending in
// CR LF whatever the platform, after the byte order mark of the chosen encoding.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Result.h"
#include "core/export/ExportSink.h"
#include "jobs/export/RowTable.h"

namespace qv {

enum class RowTableFormat : std::uint8_t { Tsv = 0, Csv = 1, JsonLines = 2 };
// The values of the setting export.encoding.
enum class ExportEncoding : std::uint8_t { Utf8 = 0, Utf8WithMark = 1, Utf16LeWithMark = 2 };

// Blocks handed to the sink are at least this large (but the last); the cancel flag is read once per
// kRowTableCancelRows rows.
inline constexpr std::size_t kRowTableFlushBytes = 256u << 10;
inline constexpr std::uint64_t kRowTableCancelRows = 256;

// TSV and CSV begin with the header line, JSON Lines has none (its members name the columns). A set
// `cancel` (may be null) fails the write with the kind Cancelled and "export cancelled".
Status writeRowTable(const RowTable& table, RowTableFormat format, ExportEncoding encoding, ExportSink& sink,
                     const std::atomic<bool>* cancel);

// The text in the export encoding (UTF-8, or UTF-16 LE), appended to `out`; and the byte order mark
// an export in that encoding begins with (empty for plain UTF-8).
void appendExportText(std::string& out, std::u16string_view text, ExportEncoding encoding);
std::string_view exportByteOrderMark(ExportEncoding encoding);

// One line of `cells` (as many as `columns` has), CR LF included.
std::u16string rowTableLine(const std::vector<std::u16string>& columns,
                            const std::vector<std::u16string>& cells, RowTableFormat format);

// A TSV cell: tab, line feed and carriage return become spaces; nothing is quoted.
std::u16string tsvField(std::u16string_view text);
// A quoted JSON string: \t \n \r \" \\, other units below 32 as \u00xx, everything else as it is.
std::u16string jsonQuote(std::u16string_view text);

}  // namespace qv
