#include "app/views/copy/LineCopyCommands.h"

#include <algorithm>

#include "app/views/caret/CaretLineModel.h"
#include "core/base/Format.h"
#include "core/text/numbers/SizeText.h"
#include "documents/records/LineAround.h"

namespace qv {

namespace {

LineCommandResult statusOnly(std::u16string text, bool error) {
  LineCommandResult result;
  result.status = std::move(text);
  result.statusIsError = error;
  return result;
}

LineCommandResult copyOf(std::uint64_t start, std::uint64_t end, std::u16string description,
                         bool numbers = false) {
  LineCommandResult result;
  result.copy = ByteSpan{start, end};
  result.description = std::move(description);
  result.withLineNumbers = numbers;
  return result;
}

void selectRange(TabView& view, std::uint64_t anchor, std::uint64_t caret) {
  view.anchor = anchor;
  view.caret = caret;
  view.caretAtEnd = false;
  view.caretAffinity = false;
  view.goalColumnKnown = false;
}

}  // namespace

Result<bool> selectionSpansLines(LineScanner& scanner, const TabView& view) {
  const std::uint64_t start = std::min(view.caret, view.anchor);
  const std::uint64_t end = std::max(view.caret, view.anchor);
  auto line = findLineAround(scanner, start, kLineSearchLimit);
  if (!line) return line.error();
  if (!*line) return true;
  return end > (*line)->contentEnd;
}

Result<LineCommandResult> copyLinePart(int command, LineScanner& scanner, TabView& view) {
  const bool hasSelection = view.caret != view.anchor;
  const std::uint64_t start = hasSelection ? std::min(view.caret, view.anchor) : view.caret;
  const std::uint64_t end = hasSelection ? std::max(view.caret, view.anchor) : view.caret;

  if (command == kCommandCopyFullSelectedLines || command == kCommandCopyFullSelectedLinesNumbered ||
      command == kCommandExpandSelection) {
    auto lines = linesCovering(scanner, start, end);
    if (!lines) return lines.error();
    if (!lines->found) {
      if (command == kCommandExpandSelection) return LineCommandResult{};
      return statusOnly(u"The selected lines are too long to find their start or end.", true);
    }
    if (command == kCommandExpandSelection) {
      selectRange(view, lines->start, lines->end);
      LineCommandResult result;
      result.selectionChanged = true;
      return result;
    }
    return copyOf(lines->start, lines->end, u"the selected lines",
                  command == kCommandCopyFullSelectedLinesNumbered);
  }

  auto line = findLineAround(scanner, view.caret, kLineSearchLimit);
  if (!line) return statusOnly(u"Cannot read the line: " + errorText(line.error()), true);
  if (!*line) {
    return statusOnly(
        format(u"The line is longer than {} in one direction from the caret - select the part you "
               u"need or export it.",
               formatByteSize(kLineSearchLimit)),
        true);
  }
  const LineSpan& bounds = **line;
  switch (command) {
    case kCommandCopyLine:
      return copyOf(bounds.start, bounds.contentEnd, u"the line");
    case kCommandCopyLineStartToCaret: {
      const std::uint64_t caret = std::min(view.caret, bounds.contentEnd);
      if (caret <= bounds.start)
        return statusOnly(u"The caret is at the start of the line - nothing to copy.", false);
      return copyOf(bounds.start, caret, u"the line up to the caret");
    }
    case kCommandCopyCaretToLineEnd: {
      const std::uint64_t caret = std::min(view.caret, bounds.contentEnd);
      if (caret >= bounds.contentEnd)
        return statusOnly(u"The caret is at the end of the line - nothing to copy.", false);
      return copyOf(caret, bounds.contentEnd, u"the line from the caret");
    }
    case kCommandSelectLine: {
      selectRange(view, bounds.start, bounds.contentEnd);
      LineCommandResult result;
      result.selectionChanged = true;
      return result;
    }
    default:
      return makeError(ErrorKind::InvalidArgument, "copyLinePart: not a line command");
  }
}

}  // namespace qv
