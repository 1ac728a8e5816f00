#pragma once
// Everything a command-line run prints goes through one CliOutput: informational lines, warnings,
// errors with their exit code, records and lists of records in the chosen output mode.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output/CliValue.h"
#include "cli/parse/ParsedCommandLine.h"
#include "cli/text/ExitCode.h"
#include "core/base/Error.h"

namespace qv {

class CliOutput {
 public:
  virtual ~CliOutput() = default;
  virtual void writeOut(std::u16string_view text) = 0;
  virtual void writeErr(std::u16string_view text) = 0;

  // Unless --quiet: the text and a line feed on standard output.
  void writeLine(const cli::ParsedCommandLine& parsed, std::u16string_view text);
  // The answer of a command that did its work: in text mode the sentence, as writeLine writes it; in the
  // other modes the record, as printObject prints it, so that a script reads its answer as it asked.
  void answer(const cli::ParsedCommandLine& parsed, std::u16string_view sentence, const CliRecord& record);
  // Unless --quiet: "Warning: " and the text on standard error.
  void warning(const cli::ParsedCommandLine& parsed, std::u16string_view text);
  // Always printed; in json and jsonl modes also the error object on standard output. Returns
  // `exitCode`.
  int error(const cli::ParsedCommandLine& parsed, int exitCode, std::u16string_view message,
            std::u16string_view command, std::uint32_t systemCode);
  // "{what}: {error text}", with the error's system code.
  int operationError(const cli::ParsedCommandLine& parsed, const Error& failure, std::u16string_view what,
                     int exitCode);
  // The answer for a planned or reserved command or feature; returns 9.
  int notImplemented(const cli::ParsedCommandLine& parsed, std::u16string_view name, bool reserved);
  // One record, whatever --quiet says.
  void printObject(cli::OutputFormat mode, const CliRecord& record);
  // A list of records under `listName`; `textColumns` are the keys the text table shows (empty: all).
  void jsonArray(const cli::ParsedCommandLine& parsed, std::string_view listName,
                 const std::vector<CliRecord>& records, const std::vector<std::string_view>& textColumns);
};

// The JSON object of a record, compact; with `withSchema` "schemaVersion":1 comes first.
std::u16string cliFieldsToJson(const CliRecord& record, bool withSchema);

// Text for a person's console: a control character of a file name or a log's text (an escape sequence
// above all, which a terminal would obey) is shown as U+FFFD, and so cannot move, recolour or retitle
// anything. Line feeds stay when `keepLineFeeds`, where they lay out a text of several lines.
std::u16string consoleText(std::u16string_view text, bool keepLineFeeds);

// Writes `bytes`, UTF-8 text, to the descriptor as StdCliOutput writes its text: whole, or silently cut
// where a write fails.
void writeUtf8To(int fd, std::string_view bytes);

// Standard output and standard error of the process, UTF-8.
class StdCliOutput final : public CliOutput {
 public:
  StdCliOutput();
  ~StdCliOutput() override;
  void writeOut(std::u16string_view text) override;
  void writeErr(std::u16string_view text) override;
};

}  // namespace qv
