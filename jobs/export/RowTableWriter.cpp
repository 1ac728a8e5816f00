#include "jobs/export/RowTableWriter.h"

#include <string>

#include "core/json/JsonEscape.h"
#include "core/text/CsvField.h"
#include "core/text/Utf.h"

namespace qv {
namespace {

std::u16string_view rowTableCellAt(const std::vector<std::u16string>& cells, std::size_t column) {
  return column < cells.size() ? std::u16string_view(cells[column]) : std::u16string_view();
}

}  // namespace

void appendExportText(std::string& out, std::u16string_view line, ExportEncoding encoding) {
  if (encoding != ExportEncoding::Utf16LeWithMark) {
    appendUtf8(out, line);
    return;
  }
  for (const char16_t unit : line) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  }
}

std::string_view exportByteOrderMark(ExportEncoding encoding) {
  switch (encoding) {
    case ExportEncoding::Utf8WithMark:
      return "\xEF\xBB\xBF";
    case ExportEncoding::Utf16LeWithMark:
      return "\xFF\xFE";
    case ExportEncoding::Utf8:
      break;
  }
  return {};
}

std::u16string tsvField(std::u16string_view text) {
  std::u16string field(text);
  for (char16_t& c : field) {
    if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
  }
  return field;
}

std::u16string jsonQuote(std::u16string_view text) {
  std::u16string quoted = u"\"";
  json::appendEscapedUtf16(quoted, text, json::kStoredTextEscapes);
  quoted += u'"';
  return quoted;
}

std::u16string rowTableLine(const std::vector<std::u16string>& columns,
                            const std::vector<std::u16string>& cells, RowTableFormat format) {
  std::u16string line;
  if (format == RowTableFormat::JsonLines) line += u'{';
  for (std::size_t column = 0; column < columns.size(); ++column) {
    const std::u16string_view cell = rowTableCellAt(cells, column);
    switch (format) {
      case RowTableFormat::Tsv:
        if (column > 0) line += u'\t';
        line += tsvField(cell);
        break;
      case RowTableFormat::Csv:
        if (column > 0) line += u',';
        line += csvField(cell, u',');
        break;
      case RowTableFormat::JsonLines:
        if (column > 0) line += u',';
        line += jsonQuote(columns[column]);
        line += u':';
        line += jsonQuote(cell);
        break;
    }
  }
  if (format == RowTableFormat::JsonLines) line += u'}';
  line += u"\r\n";
  return line;
}

Status writeRowTable(const RowTable& table, RowTableFormat format, ExportEncoding encoding, ExportSink& sink,
                     const std::atomic<bool>* cancel) {
  std::string buffer(exportByteOrderMark(encoding));
  if (format != RowTableFormat::JsonLines) {
    appendExportText(buffer, rowTableLine(table.columns, table.columns, format), encoding);
  }
  std::uint64_t counted = 0;
  for (const std::vector<std::u16string>& row : table.rows) {
    if (++counted % kRowTableCancelRows == 0 && cancel && cancel->load()) {
      return makeError(ErrorKind::Cancelled, "export cancelled");
    }
    appendExportText(buffer, rowTableLine(table.columns, row, format), encoding);
    if (buffer.size() >= kRowTableFlushBytes) {
      if (Status written = sink.write(buffer); !written) return written;
      buffer.clear();
    }
  }
  if (buffer.empty()) return ok();
  return sink.write(buffer);
}

}  // namespace qv
