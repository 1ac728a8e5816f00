#pragma once
// What every parse call receives: the format kind plus what the kind needs that is learnt once per
// file (column names, EDI separators, the compiled pattern, the custom format). A value; parse calls
// only read it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/time/TimeValue.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/catalogue/SemanticRole.h"
#include "formats/families/AppLogHead.h"
#include "formats/families/AppLogLayoutTally.h"
#include "formats/families/DelimiterSpec.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/profile/RecordSyntax.h"
#include "formats/regex/CustomPattern.h"

namespace qv {

struct ColumnSelection;
struct JsonSpan;
struct MarkupState;
struct ParsedRecord;

// The user's choices for the two adjustable built-in kinds (settings format.customDelimiter,
// format.customHeader and format.customPattern).
struct FormatContextOptions {
  char16_t delimiter = u',';
  bool header = true;
  std::u16string pattern;
  // When the source was last written (UTC ticks); 0 for now. Times without a year are placed before it.
  std::int64_t referenceTime = 0;
};

struct FormatContext {
  FormatKind kind = kFormatText;
  std::vector<std::u16string> columnNames;
  std::vector<SemanticRole> columnRoles;  // one per column name
  bool namesAssumed = false;              // the kind's default list, not read from the file
  char16_t delimiter = u',';
  char16_t quote = u'"';  // 0 = no quoting
  EscapeMode escape = EscapeMode::Doubled;
  HeaderMode header = HeaderMode::Auto;
  RecordSyntax syntax;
  char16_t fixSeparator = 1;  // SOH
  std::shared_ptr<const CompiledPattern> pattern;
  std::u16string patternMessage;
  std::shared_ptr<const CompiledFormat> customFormat;
  AppLogLayout appLogLayout;
  std::uint8_t appLogBracketFields = 0;  // bracketed fields (0..3) after the level in most lines
  bool appLogLooseHeader = false;        // fewer than half the header-like lines carry a complete header
  std::int64_t referenceLocalTicks = 0;  // the reference date as local wall-clock ticks

  DelimiterSpec delimiterSettings() const { return {delimiter, quote, escape, header}; }

  // Sets the custom format; a delimited profile also brings its separators and header line.
  void attachCustomFormat(std::shared_ptr<const CompiledFormat> format, std::u16string_view sample);
  // The first line of delimited text: takes the column names as `header` asks (for the automatic choice
  // only when no column looks like a value). True when it set them (the line is a header, not a record).
  bool takeHeaderNames(std::u16string_view line);
  // W3C directives ("#Fields:" sets the names) and the interchange headers of HL7, X12 and EDIFACT
  // (they set the separators). True when the line is a directive and no record.
  bool readHeaderLine(std::u16string_view line);
  void assignColumnRoles();

  // The head of an application-log line: in the learnt order when it gives a complete head, else by the
  // general line-header analysis; empty when neither finds a timestamp and a level.
  LineHead lineHead(std::u16string_view line) const;
  // The time a timestamp field's text gives; a time without a year ("Jun 14 15:16:01") takes the latest
  // year that does not put it more than a day after the reference date.
  RecordTime readTime(std::u16string_view text) const;
  // Whether `line` belongs to the record that `previous` is part of (multi-line kinds); false when it
  // starts a new record. `head`, when given, receives the line's application-log head when the test read
  // it complete (as lineHead gives it), so that a parse of the line need not read it again; it is left as
  // it is otherwise.
  bool continuesRecord(std::u16string_view line, std::u16string_view previous,
                       LineHead* head = nullptr) const;

  // Clears `record` and parses `text` (one line, or the joined lines of a multi-line record) with the
  // parser of `kind`. Gives, and leaves in `record.parsed`, whether the text is a record of this format.
  // Fields point into `text`, which must outlive their use. Only reads the context: any thread may call.
  bool parseLine(std::u16string_view text, ParsedRecord& record) const;
  // As parseLine; a selection made for the current column names limits delimited parsing to its columns.
  // `firstHead`, when given, is the application-log head of `text` (one line) as lineHead reads it.
  bool parseLineSelected(std::u16string_view text, ParsedRecord& record, const ColumnSelection& selection,
                         const LineHead* firstHead = nullptr) const;
  // Appends the colour spans of one line for the viewer, sorted by start. `markup` carries the markup
  // highlighter from line to line; `scratch` is parsed into.
  void lineSpans(std::u16string_view line, MarkupState& markup, ParsedRecord& scratch,
                 std::vector<JsonSpan>& spans) const;
};

// Prepares a context for `kind` from the beginning of the file's text; reads a bounded part of it.
// `headLayout`, when detection read this same sample, spares the application log's head lines read
// again.
FormatContext makeFormatContext(FormatKind kind, std::u16string_view sample,
                                const FormatContextOptions& options,
                                const HeadLayoutLines* headLayout = nullptr);

std::shared_ptr<FormatContext> makeSharedFormatContext(FormatContext&& context);

// "builtin:<key>", or "custom:<id>" of the attached profile (empty id when none is attached).
std::u16string formatIdTextOf(const FormatContext& context);

// 14 or 15 when the line holds the blank-separated values of the default W3C field list without or with
// cs(Referer), else 0.
int classifyW3cLine(std::u16string_view line);

}  // namespace qv
