/*
 * Turns a command's results and failures into text for the chosen output mode and passes it to
 * writeOut or writeErr, which a derived class supplies. Single records go through printObject and
 * lists through jsonArray; both build JSON with cliFieldsToJson and CSV with csvLine, while
 * aligned text is laid out here. Text meant for a console first has its control characters
 * replaced by consoleText, but JSON and CSV receive the stored values. Nothing is kept between
 * calls: mode and quiet flag come in with the arguments.
 */
#include "cli/output/CliOutput.h"

#include <algorithm>

#include "cli/text/ExitCode.h"
#include "core/base/Format.h"
#include "core/json/JsonObjectWriter.h"
#include "core/text/csv/CsvField.h"
#include "core/text/find/CharClass.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

using cli::OutputFormat;

// An absent value has empty text, so it still takes its place between the commas and the later
// columns stay under their keys.
std::u16string csvLine(const CliRecord& record, bool keys) {
  std::u16string line;
  for (std::size_t i = 0; i < record.size(); ++i) {
    if (i > 0) line += u',';
    line += csvField(keys ? asciiToUtf16(record[i].key) : record[i].value.text, u',');
  }
  line += u'\n';
  return line;
}

void trimTrailingBlanks(std::u16string& line) {
  while (!line.empty() && line.back() == u' ') line.pop_back();
}

// No cell may be longer than its width: the padding is an unsigned subtraction and would wrap to a
// huge count. With width 5, the cell "ab" gets 5 blanks, so the next column starts at 7.
std::u16string tableLine(const std::vector<std::u16string_view>& cells,
                         const std::vector<std::size_t>& widths) {
  std::u16string line;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    line += cells[c];
    if (c + 1 < cells.size()) line.append(widths[c] + 2 - cells[c].size(), u' ');
  }
  // The last cell gets no padding, but when it is empty the blanks after the cell before it would
  // end the line.
  trimTrailingBlanks(line);
  line += u'\n';
  return line;
}

// Needs at least one record, since the first one supplies the keys. Columns are found there by key
// and read from the other records by position, so all records must list their fields in the same
// order.
std::u16string textTable(const std::vector<CliRecord>& records,
                         const std::vector<std::string_view>& textColumns, bool header) {
  std::vector<std::size_t> columns;
  for (std::size_t i = 0; i < records.front().size(); ++i) {
    const std::string_view key = records.front()[i].key;
    if (textColumns.empty() || std::find(textColumns.begin(), textColumns.end(), key) != textColumns.end()) {
      columns.push_back(i);
    }
  }
  // One row a line: a line feed inside a cell is shown like any other control character.
  std::vector<std::vector<std::u16string>> rows;
  rows.reserve(records.size());
  for (const CliRecord& record : records) {
    std::vector<std::u16string>& row = rows.emplace_back();
    // A record shorter than the first gets empty cells, so that each row has one cell per column,
    // as the width loop and tableLine expect.
    for (const std::size_t column : columns)
      row.push_back(column < record.size() ? consoleText(record[column].value.text, false)
                                           : std::u16string());
  }
  std::vector<std::u16string> keys;
  std::vector<std::size_t> widths;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    keys.push_back(asciiToUtf16(records.front()[columns[c]].key));
    for (auto& unit : keys.back()) unit = upperAsciiUnit(unit);
    // Widths count UTF-16 units of the text after consoleText, the same units tableLine pads by.
    std::size_t width = keys.back().size();
    for (const auto& row : rows) width = std::max(width, row[c].size());
    widths.push_back(width);
  }
  std::u16string table;
  if (header) table += tableLine(std::vector<std::u16string_view>(keys.begin(), keys.end()), widths);
  for (const auto& row : rows)
    table += tableLine(std::vector<std::u16string_view>(row.begin(), row.end()), widths);
  return table;
}

}  // namespace

// Replaces unit for unit, so the length never changes.
std::u16string consoleText(std::u16string_view text, bool keepLineFeeds) {
  std::u16string shown(text);
  for (char16_t& c : shown) {
    const bool control = isControl(c) || (c >= 0x80 && c <= 0x9F);  // C0, DEL and C1
    if (control && !(keepLineFeeds && c == u'\n')) c = u'\uFFFD';
  }
  return shown;
}

// An absent field leaves its key out altogether, unlike CSV, where the column remains.
std::u16string cliFieldsToJson(const CliRecord& record, bool withSchema) {
  JsonObjectWriter writer;
  if (withSchema) writer.unsignedMember("schemaVersion", 1);
  for (const CliField& field : record) {
    switch (field.value.kind) {
      case CliValue::Kind::Text:
        writer.addText(field.key, field.value.text);
        break;
      case CliValue::Kind::Integer:
        writer.unsignedMember(field.key, field.value.number);
        break;
      case CliValue::Kind::Boolean:
        writer.boolMember(field.key, field.value.flag);
        break;
      case CliValue::Kind::Absent:
        break;
    }
  }
  return utf8ToUtf16(writer.finish());
}

// The decimal text is stored beside the number because tables, CSV and printObject's text mode
// read only the text, whatever the kind.
CliValue::CliValue(std::uint64_t value) : kind(Kind::Integer), number(value) {
  appendDecimal(text, value);
}

void CliOutput::writeLine(const cli::ParsedCommandLine& parsed, std::u16string_view text) {
  if (parsed.global.quiet) return;
  writeOut(std::u16string(text) + u"\n");
}

void CliOutput::answer(const cli::ParsedCommandLine& parsed, std::u16string_view sentence,
                       const CliRecord& record) {
  // Quiet therefore silences the sentence but not the record of the other modes.
  if (parsed.global.output == OutputFormat::Text) return writeLine(parsed, sentence);
  printObject(parsed.global.output, record);
}

void CliOutput::warning(const cli::ParsedCommandLine& parsed, std::u16string_view text) {
  if (parsed.global.quiet) return;
  writeErr(u"Warning: " + consoleText(text, true) + u"\n");
}

// The console line has control characters replaced, while the JSON object carries the message as
// given. In CSV and text modes standard output gets nothing.
int CliOutput::error(const cli::ParsedCommandLine& parsed, int exitCode, std::u16string_view message,
                     std::u16string_view command, std::uint32_t systemCode) {
  std::u16string text = u"Error: " + consoleText(message, true) + u"\n";
  if (exitCode == cli::InvalidArguments && !command.empty()) {
    text += format(u"Run \"varnek help {}\" for usage.\n", command);
  }
  writeErr(text);
  const OutputFormat mode = parsed.global.output;
  if (mode == OutputFormat::Json || mode == OutputFormat::Jsonl) {
    CliRecord fields{{"code", std::u16string(cli::exitCodeName(exitCode))},
                     {"message", std::u16string(message)}};
    // A system code of 0 means there is none, and the key is left out.
    if (systemCode != 0) fields.push_back({"win32", std::uint64_t{systemCode}});
    writeOut(u"{\"schemaVersion\":1,\"error\":" + cliFieldsToJson(fields, false) + u"}\n");
  }
  return exitCode;
}

int CliOutput::operationError(const cli::ParsedCommandLine& parsed, const Error& failure,
                              std::u16string_view what, int exitCode) {
  // The empty command name keeps the usage hint away, even when the exit code is InvalidArguments.
  return error(parsed, exitCode, format(u"{}: {}", what, errorText(failure)), {}, failure.code);
}

int CliOutput::notImplemented(const cli::ParsedCommandLine& parsed, std::u16string_view name, bool reserved) {
  const std::u16string message = reserved
                                     ? format(u"'{}' is reserved for a future version of Varnek", name)
                                     : format(u"'{}' is planned but not available in this version", name);
  return error(parsed, cli::NotImplemented, message, {}, 0);
}

void CliOutput::printObject(OutputFormat mode, const CliRecord& record) {
  switch (mode) {
    case OutputFormat::Text: {
      std::size_t width = 0;
      for (const CliField& field : record) {
        if (field.value.kind != CliValue::Kind::Absent)
          width = std::max(width, std::string_view(field.key).size());
      }
      std::u16string text;
      for (const CliField& field : record) {
        if (field.value.kind == CliValue::Kind::Absent) continue;
        std::u16string line = asciiToUtf16(field.key) + u":";
        // Values start at the longest shown key plus 2. With the keys "id" and "name" the width is
        // 4: "id:" gets 3 blanks and "name:" gets 1, so both values begin at column 6.
        line.append(width + 2 > line.size() ? width + 2 - line.size() : 1, u' ');
        // A value of several lines keeps its later lines under its first.
        std::u16string value = consoleText(field.value.text, true);
        const std::u16string indent = u"\n" + std::u16string(line.size(), u' ');
        // A line feed that ends the value is not indented, as no text follows it. The search
        // resumes after the inserted blanks, so a line feed is not found twice and two in a row
        // are both handled.
        for (std::size_t at = value.find(u'\n'); at != std::u16string::npos && at + 1 < value.size();
             at = value.find(u'\n', at + indent.size()))
          value.replace(at, 1, indent);
        text += line + value + u"\n";
      }
      writeOut(text);
      break;
    }
    case OutputFormat::Json:
    case OutputFormat::Jsonl:
      writeOut(cliFieldsToJson(record, true) + u"\n");
      break;
    case OutputFormat::Csv:
      writeOut(csvLine(record, true) + csvLine(record, false));
      break;
  }
}

// An empty list still gives a JSON object with an empty array, but prints nothing in the other
// modes. Quiet only drops the heading of the text table.
void CliOutput::jsonArray(const cli::ParsedCommandLine& parsed, std::string_view listName,
                          const std::vector<CliRecord>& records,
                          const std::vector<std::string_view>& textColumns) {
  std::u16string text;
  switch (parsed.global.output) {
    case OutputFormat::Json:
      // The list name goes between the quotes unescaped, so it must be a plain ASCII name.
      text = u"{\"schemaVersion\":1,\"" + asciiToUtf16(listName) + u"\":[";
      for (std::size_t i = 0; i < records.size(); ++i) {
        if (i > 0) text += u',';
        text += cliFieldsToJson(records[i], false);
      }
      text += u"]}\n";
      break;
    case OutputFormat::Jsonl:
      for (const CliRecord& record : records) text += cliFieldsToJson(record, false) + u"\n";
      break;
    case OutputFormat::Csv:
      if (records.empty()) return;
      // The heading comes from the first record alone, which is why an empty list has none.
      text = csvLine(records.front(), true);
      for (const CliRecord& record : records) text += csvLine(record, false);
      break;
    case OutputFormat::Text:
      if (records.empty()) return;
      text = textTable(records, textColumns, !parsed.global.quiet);
      break;
  }
  if (!text.empty()) writeOut(text);
}

}  // namespace qv
