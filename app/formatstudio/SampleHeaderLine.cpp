/*
 * Rebuilds the column header of a delimited document and puts it before a sample that lacks it.
 * addHeaderLine asks headerLineFor, which compares the sample's first line with the format's
 * column names; when that returns nothing, the sample stays unchanged.
 */
#include "app/formatstudio/SampleHeaderLine.h"

#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/families/DelimitedSplitter.h"
#include "formats/profile/FormatContext.h"

namespace qv::app {

namespace {

// A column name as the format writes it: between quotes, its own quotes escaped, when it would
// otherwise split or end the line.
std::u16string quotedName(const FormatContext& format, const std::u16string& name) {
  // Without a quote character the name is written as it is.
  if (format.quote == 0 || name.find_first_of(std::u16string{format.delimiter, format.quote, u'\r', u'\n'}) ==
                               std::u16string::npos)
    return name;
  std::u16string text(1, format.quote);
  for (const char16_t c : name) {
    // With the quote " and doubled escaping, a"b becomes "a""b".
    if (c == format.quote) text += format.escape == EscapeMode::Backslash ? u'\\' : format.quote;
    text += c;
  }
  text += format.quote;
  return text;
}

}  // namespace

std::optional<std::u16string> headerLineFor(const FormatContext& format, std::u16string_view text) {
  if (builtinFormatInfo(format.kind).family != FormatFamily::Delimited || format.columnNames.empty() ||
      format.namesAssumed)
    return std::nullopt;
  const std::u16string_view first = text.substr(0, text.find_first_of(u"\r\n"));
  SplitBuffer buffer;
  splitDelimited(first, format.delimiterSettings(), buffer);
  // Comparing the counts first keeps the loop within both lists; the names must then match in
  // order.
  bool same = buffer.columns.size() == format.columnNames.size();
  for (std::size_t i = 0; same && i < buffer.columns.size(); ++i)
    same = buffer.columnText(first, i) == format.columnNames[i];
  if (same) return std::nullopt;
  std::u16string line;
  for (std::size_t i = 0; i < format.columnNames.size(); ++i) {
    if (i > 0) line += format.delimiter;
    line += quotedName(format, format.columnNames[i]);
  }
  return line;
}

void addHeaderLine(const DocumentSession& document, FormatSample& sample) {
  if (!document.format()) return;
  const std::optional<std::u16string> header = headerLineFor(*document.format(), sample.text);
  if (!header) return;
  sample.text = *header + u"\n" + sample.text;
  // The header counts towards the limit, so a long sample loses text at its end.
  if (sample.text.size() > kMaxSampleTextLength) sample.text.resize(kMaxSampleTextLength);
  sample.name += u" (with the header line)";
}

}  // namespace qv::app
