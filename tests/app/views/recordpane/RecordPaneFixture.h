#pragma once
// Records for the Record pane's tests: one line (or several joined by "\n") read as if from a document
// at a given byte position, parsed and summarised by a built-in format.

#include <memory>
#include <string>

#include "core/text/utf/Utf.h"
#include "documents/current/CurrentRecord.h"
#include "documents/current/RecordPresenters.h"
#include "support/records/RecordTestSupport.h"

namespace qv::test {

// ASCII text: one byte per unit, a joining "\n" counted as one byte.
inline std::shared_ptr<CurrentRecord> makePaneRecord(std::shared_ptr<const FormatContext> format,
                                                     const std::u16string& text, std::uint64_t start = 0,
                                                     std::uint64_t serial = 1) {
  auto current = std::make_shared<CurrentRecord>();
  current->format = std::move(format);
  current->formatIdentity = current->format.get();
  current->serial = serial;
  current->ok = true;
  current->record.start = start;
  current->record.end = start + text.size();
  current->record.text = text;
  for (std::size_t i = 0; i < text.size(); ++i)
    current->record.byteOffsets.push_back(static_cast<std::uint32_t>(i));
  std::uint64_t lines = 1;
  for (char16_t c : text) lines += c == u'\n' ? 1 : 0;
  current->record.lineCount = lines;
  current->record.multiLine = lines > 1;
  current->lineNumber = 1;
  current->lineNumberKnown = true;
  current->isParsed =
      current->format->parseLine(current->record.text, current->parsed) && !current->parsed.fields.empty();
  auto summary = std::make_shared<RecordSummary>();
  RecordPresenters presenters;
  if (current->isParsed && summarizeRecord(*current->format, current->parsed, *summary, presenters)) {
    current->summary = summary;
  }
  return current;
}

inline std::shared_ptr<CurrentRecord> makePaneRecord(FormatKind kind, const std::u16string& text,
                                                     std::uint64_t start = 0) {
  return makePaneRecord(std::make_shared<const FormatContext>(contextFor(kind, text)), text, start);
}

}  // namespace qv::test
