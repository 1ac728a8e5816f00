#include "jobs/export/RowTableWriter.h"

#include <algorithm>
#include <string>

#include "core/json/JsonEscape.h"
#include "core/text/csv/CsvField.h"
#include "core/text/utf/Utf.h"
#include "jobs/export/ExportBlock.h"
#include "jobs/export/UnitSearch.h"

namespace qv {
namespace {

std::u16string_view rowTableCellAt(const std::vector<std::u16string>& cells, std::size_t column) {
  return column < cells.size() ? std::u16string_view(cells[column]) : std::u16string_view();
}

bool startsFormula(std::u16string_view text) {
  return !text.empty() &&
         (text.front() == u'=' || text.front() == u'+' || text.front() == u'-' || text.front() == u'@');
}

// Writes rows straight into the export block, byte for byte as rowTableLine and appendExportText would,
// but without a string per cell or per line: quoting and escaping copy the runs between the characters
// that need them.
class RowLineWriter {
 public:
  RowLineWriter(const std::vector<std::u16string>& columns, const std::vector<bool>& numbers,
                RowTableFormat format, ExportBlock& block)
      : columns_(columns), format_(format), block_(block) {
    // What a unit of a cell can grow to: "\u0001" for JSON, a doubled quote for CSV.
    const std::size_t unitBytes = block.utf16() ? 2 : 1;
    const std::size_t escaped = format == RowTableFormat::JsonLines ? 6
                                : format == RowTableFormat::Csv     ? 2
                                                                    : 1;
    bytesPerUnit_ = std::max(block.textBytesPerUnit(), escaped * unitBytes);
    if (format != RowTableFormat::JsonLines) return;
    // Each member's name, the colon and the value's opening quote, encoded once for every row.
    ExportBlock names(block.utf16(), 256);
    numbers_.assign(columns.size(), false);
    std::copy_n(numbers.begin(), std::min(numbers.size(), columns.size()), numbers_.begin());
    for (std::size_t column = 0; column < columns.size(); ++column) {
      // A number's value has no opening quote; a cell that is no number puts its own.
      const std::u16string lead =
          (column > 0 ? u"," : u"") + jsonQuote(columns[column]) + (numbers_[column] ? u":" : u":\"");
      names.clear();
      names.reserve(lead.size() * block.textBytesPerUnit());
      names.putText(lead);
      memberLeads_.emplace_back(names.bytes());
    }
  }

  void putRow(const std::vector<std::u16string>& cells) const {
    std::size_t bytes = 8 * block_.asciiBytes(1);
    for (std::size_t column = 0; column < columns_.size(); ++column) {
      bytes += rowTableCellAt(cells, column).size() * bytesPerUnit_ + 4 * block_.asciiBytes(1);
      if (!memberLeads_.empty()) bytes += memberLeads_[column].size();
    }
    block_.reserve(bytes);
    if (format_ == RowTableFormat::JsonLines) block_.putAscii('{');
    for (std::size_t column = 0; column < columns_.size(); ++column) {
      const std::u16string_view cell = rowTableCellAt(cells, column);
      switch (format_) {
        case RowTableFormat::Tsv:
          if (column > 0) block_.putAscii('\t');
          putTsvCell(cell);
          break;
        case RowTableFormat::Csv:
          if (column > 0) block_.putAscii(',');
          appendCsvCell(cell);
          break;
        case RowTableFormat::JsonLines:
          block_.putBytes(memberLeads_[column]);
          if (!numbers_[column]) {
            putJsonText(cell);
            block_.putAscii('"');
          } else if (cell.empty()) {
            block_.putAscii("null");
          } else if (isJsonInteger(cell)) {
            block_.putText(cell);
          } else {
            block_.putAscii('"');
            putJsonText(cell);
            block_.putAscii('"');
          }
          break;
      }
    }
    if (format_ == RowTableFormat::JsonLines) block_.putAscii('}');
    block_.putAscii("\r\n");
  }

 private:
  // Puts `text` with each unit that `match` picks replaced by what `replace` puts for it.
  template <typename Match, typename Replace>
  void putTextReplacing(std::u16string_view text, Match match, Replace replace) const {
    const char16_t* run = text.data();
    const char16_t* const end = run + text.size();
    for (;;) {
      const char16_t* found = findUnit(run, end, match);
      block_.putText(std::u16string_view(run, static_cast<std::size_t>(found - run)));
      if (found == end) return;
      replace(*found);
      run = found + 1;
    }
  }

  // Tab, line feed and carriage return become spaces.
  void putTsvCell(std::u16string_view cell) const {
    putTextReplacing(
        cell, [](auto u) { return (u == '\t') | (u == '\n') | (u == '\r'); },
        [this](char16_t) { block_.putAscii(' '); });
  }

  // As csvField with the comma: quoted when it holds a comma, a quote, CR or LF or begins or ends
  // with a blank, inner quotes doubled; a formula gets a "'" in front.
  void appendCsvCell(std::u16string_view cell) const {
    const bool formula = startsFormula(cell);
    const char16_t* const end = cell.data() + cell.size();
    const bool quoted = (!cell.empty() && ((!formula && cell.front() == u' ') || cell.back() == u' ')) ||
                        findUnit(cell.data(), end, [](auto u) {
                          return (u == ',') | (u == '"') | (u == '\r') | (u == '\n');
                        }) != end;
    if (quoted) block_.putAscii('"');
    if (formula) block_.putAscii('\'');
    if (!quoted) {
      block_.putText(cell);
      return;
    }
    putTextReplacing(
        cell, [](auto u) { return u == '"'; }, [this](char16_t) { block_.putAscii("\"\""); });
    block_.putAscii('"');
  }

  // The body of a JSON string in the stored-text style of jsonQuote.
  void putJsonText(std::u16string_view text) const {
    putTextReplacing(
        text, [](auto u) { return (u < 0x20) | (u == '"') | (u == '\\'); },
        [this](char16_t u) { block_.putAscii(json::escapeOf(u, json::kStoredTextEscapes)); });
  }

  // An integer as JSON writes it: an optional minus, then digits without a leading zero.
  static bool isJsonInteger(std::u16string_view cell) {
    if (!cell.empty() && cell.front() == u'-') cell.remove_prefix(1);
    if (cell.empty() || cell.size() > 20 || (cell.size() > 1 && cell.front() == u'0')) return false;
    return std::all_of(cell.begin(), cell.end(), [](char16_t u) { return u >= u'0' && u <= u'9'; });
  }

  const std::vector<std::u16string>& columns_;
  std::vector<bool> numbers_;
  RowTableFormat format_;
  ExportBlock& block_;
  std::size_t bytesPerUnit_ = 3;
  std::vector<std::string> memberLeads_;
};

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
  ExportBlock block(encoding == ExportEncoding::Utf16LeWithMark, kRowTableFlushBytes + (64u << 10));
  const std::string_view mark = exportByteOrderMark(encoding);
  block.reserve(mark.size());
  block.putBytes(mark);
  const RowLineWriter writer(table.columns, table.numberColumns, format, block);
  if (format != RowTableFormat::JsonLines) writer.putRow(table.columns);
  std::uint64_t counted = 0;
  for (const std::vector<std::u16string>& row : table.rows) {
    if (++counted % kRowTableCancelRows == 0 && cancel && cancel->load()) {
      return makeError(ErrorKind::Cancelled, "export cancelled");
    }
    writer.putRow(row);
    if (block.size() >= kRowTableFlushBytes) {
      if (Status written = sink.write(block.bytes()); !written) return written;
      block.clear();
    }
  }
  if (block.size() == 0) return ok();
  return sink.write(block.bytes());
}

}  // namespace qv
