/*
 * Computes the header strip's geometry and texts for the Record pane from plain input structs;
 * nothing is drawn and no state is kept between calls. The geometry is worked out from the right
 * edge leftwards, so each placed button sets the edge for the next, and the title text gets what
 * remains on the left. A drag of the splitter becomes a per-mille ratio through splitRatioAt,
 * which goes back in as splitRatio for the next layout. Both functions clamp the ratio to the same
 * limits. The text functions read the current line or record and join their parts with middle
 * dots.
 */
#include "app/views/recordpane/RecordPaneHeader.h"

#include <QFontMetrics>

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "ui/base/DpiScale.h"
#include "ui/base/QtText.h"

namespace qv::app {

namespace {

constexpr int kPaneHeaderHeight = 28;
constexpr int kPaneButtonInset = 4;
constexpr int kPaneEdgeGap = 8;
constexpr int kPaneButtonGap = 6;
constexpr int kPaneButtonPadding = 16;
constexpr int kPaneFormatButtonMax = 260;
constexpr int kPaneSplitterWidth = 5;
constexpr int kPaneSideMinimum = 120;
constexpr int kPaneFilterWidth = 180;
// Parts per thousand of the width, so the source side gets between 20% and 80% before the pixel
// minimum is applied.
constexpr std::uint32_t kSplitRatioMin = 200;
constexpr std::uint32_t kSplitRatioMax = 800;

}  // namespace

// Lengths are given in device-independent pixels and scaled by px. Rectangles that do not apply,
// such as viewButton in the Source layout, keep QRect's default and so report isEmpty().
PaneGeometry layOutRecordPaneGeometry(const PaneGeometryInput& input, const QFontMetrics& uiFont) {
  const auto px = [&input](int dips) { return ui::scalePixels(dips, input.dpi); };
  PaneGeometry g;
  const int width = input.client.width();
  const int headerHeight = std::min(px(kPaneHeaderHeight), input.client.height());
  g.header = QRect(0, 0, width, headerHeight);
  const int top = px(kPaneButtonInset);
  const int buttonHeight = std::max(0, headerHeight - 2 * px(kPaneButtonInset));
  const auto buttonWidth = [&](const std::u16string& text) {
    return uiFont.horizontalAdvance(ui::toQString(text)) + px(kPaneButtonPadding);
  };
  // `right` is the edge where the next button ends. At 96 dpi and a width of 800 it starts at 792;
  // a 60 pixel button then begins at 732 and the next one ends at 726.
  int right = width - px(kPaneEdgeGap);
  if (input.layout != PaneLayout::Source) {
    const int w = buttonWidth(input.viewText);
    g.viewButton = QRect(right - w, top, w, buttonHeight);
    right = g.viewButton.left() - px(kPaneButtonGap);
  }
  const int layoutWidth = buttonWidth(input.layoutText);
  g.layoutButton = QRect(right - layoutWidth, top, layoutWidth, buttonHeight);
  right = g.layoutButton.left() - px(kPaneButtonGap);
  if (!input.formatText.empty()) {
    // The width cap keeps a long format name from pushing the filter box and the title out of the
    // strip.
    const int w = std::min(buttonWidth(input.formatText), px(kPaneFormatButtonMax));
    g.formatButton = QRect(right - w, top, w, buttonHeight);
  }
  // The leftmost button bounds the filter box and the text area; without a Format button that is
  // the layout button.
  const QRect& firstButton = g.formatButton.isEmpty() ? g.layoutButton : g.formatButton;
  if (input.fieldsShown) {
    const int filterRight = firstButton.left() - px(kPaneEdgeGap);
    g.filterBox = QRect(filterRight - px(kPaneFilterWidth), px(kPaneButtonInset), px(kPaneFilterWidth),
                        std::max(0, headerHeight - px(kPaneEdgeGap)));
  }
  g.textLeft = px(kPaneEdgeGap);
  // The extra 16 is the gap between text and filter box. With the first button at 500 and 96 dpi,
  // the box starts at 312 and the text ends at 296.
  g.textRight = firstButton.left() - (input.fieldsShown ? px(kPaneFilterWidth + 16) : 0) - px(kPaneEdgeGap);

  g.content = QRect(0, headerHeight, width, std::max(0, input.client.height() - headerHeight));
  // Outside Split both sides cover the whole content, so the one that is shown needs no special
  // case.
  g.sourceSide = g.recordSide = g.content;
  if (input.layout == PaneLayout::Split) {
    const int splitter = px(kPaneSplitterWidth);
    const int available = std::max(0, g.content.width() - splitter);
    const std::uint32_t ratio = std::clamp(input.splitRatio, kSplitRatioMin, kSplitRatioMax);
    // The product is formed in 64 bits and divided last, which keeps precision: 1000 available
    // pixels at ratio 350 give 350.
    int sourceWidth = static_cast<int>(static_cast<long long>(available) * ratio / 1000);
    // std::clamp requires a lower bound no greater than the upper one. With 200 available pixels
    // at 96 dpi the bounds would be 120 and 80, so narrow contents follow the ratio alone.
    if (available >= px(2 * kPaneSideMinimum)) {
      sourceWidth = std::clamp(sourceWidth, px(kPaneSideMinimum), available - px(kPaneSideMinimum));
    }
    g.sourceSide.setWidth(sourceWidth);
    g.splitter = QRect(g.content.left() + sourceWidth, g.content.top(), splitter, g.content.height());
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 to start just after the
    // splitter.
    g.recordSide =
        QRect(g.splitter.right() + 1, g.content.top(), available - sourceWidth, g.content.height());
  }
  return g;
}

// An empty content counts as one pixel wide to avoid dividing by zero. The clamp runs on the
// signed value, so a drag left of the content gives 200 instead of wrapping round in the cast.
std::uint32_t splitRatioAt(int x, const QRect& content) {
  const long long width = std::max(1, content.width());
  const long long ratio = static_cast<long long>(x - content.left()) * 1000 / width;
  return static_cast<std::uint32_t>(std::clamp<long long>(ratio, kSplitRatioMin, kSplitRatioMax));
}

std::u16string_view paneLayoutName(PaneLayout layout) {
  switch (layout) {
    case PaneLayout::Source:
      return u"Source";
    case PaneLayout::Record:
      return u"Record";
    case PaneLayout::Split:
      return u"Split";
  }
  // Reached only by a value that is none of the enumerators.
  return u"Record";
}

// A shown line takes precedence over the record, and the problem text stands alone when there is
// neither. The format name is appended to the first two forms only.
std::u16string recordStatusLine(const StatusLineInput& input) {
  std::u16string out;
  const CurrentRecord* record = input.record;
  if (input.lineShown && input.line) {
    const WholeLine& line = *input.line;
    out = format(u"Line {}", input.caretLineText);
    if (input.column) out += format(u"  \u00B7  Col {}", formatThousands(*input.column));
    const bool bounds = line.startKnown && line.endKnown;
    if (line.textIsWholeLine) {
      out += format(u"  \u00B7  {} characters  \u00B7  {}", formatThousands(line.codePoints),
                    formatByteSize(bounds ? line.end - line.start : 0));
    } else {
      out += bounds ? format(u"  \u00B7  {} line", formatByteSize(line.end - line.start))
                    : std::u16string(u"  \u00B7  longer than 16 MB");
      // The comparison keeps the subtraction from wrapping when the range is empty.
      const std::uint64_t shown = line.textEnd > line.textStart ? line.textEnd - line.textStart : 0;
      out += format(u"  \u00B7  showing {} around the caret", formatByteSize(shown));
    }
  } else if (record) {
    const LogicalRecord& logical = record->record;
    if (logical.lineCount > 1 && record->lineNumberKnown) {
      out = format(u"Record: lines {}\u2013{} (caret on {})", formatThousands(record->lineNumber),
                   formatThousands(record->lineNumber + logical.lineCount - 1), input.caretLineText);
    } else if (logical.lineCount <= 1) {
      out = format(u"Line {}", input.caretLineText);
    } else {
      out = format(u"Record of {} lines (caret on line {})", logical.lineCount, input.caretLineText);
    }
    // An open end is mentioned only where the format builds records from several lines; a split
    // record is mentioned for any format.
    const bool framesRecords = record->format && logical.multiLine;
    if (framesRecords && logical.framingStatus == RecordSpanStatus::open) {
      out += u"  \u00B7  at the end: may still grow";
    } else if (logical.framingStatus == RecordSpanStatus::split) {
      out += u"  \u00B7  a part of a longer record (record size limit)";
    }
    if (input.column) out += format(u"  \u00B7  Col {}", formatThousands(*input.column));
    out += format(u"  \u00B7  {}", formatByteSize(logical.end - logical.start));
    if (record->isParsed && input.fieldsShown) {
      out += format(u"  \u00B7  {} fields", formatThousands(record->parsed.fields.size()));
    }
    if (!input.problemText.empty()) out += u"  \u00B7  " + input.problemText;
  } else {
    return input.problemText;
  }
  if (!input.formatDisplayName.empty()) out += u"  \u00B7  " + input.formatDisplayName;
  return out;
}

std::u16string recordHeaderTitle(const RecordViewLayout& layout, FormatKind kind,
                                 const CurrentRecord* record) {
  if (kind == kFormatFix && record && record->isParsed) {
    for (const RecordField& field : record->parsed.fields) {
      // The tag number may stand in either the name or the alias. The first match decides, and its
      // value stands in for an empty note.
      if (field.name != u"35" && field.alias != u"35") continue;
      return format(u"FIX \u2014 {}", field.note.empty() ? field.value : field.note);
    }
  }
  return std::u16string(layout.caption);
}

std::u16string recordHeaderNote(const CurrentRecord* record, bool fieldsShown) {
  if (!record || !record->isParsed || !fieldsShown) return {};
  const ParsedRecord& parsed = record->parsed;
  // isParsed says that a parse result is there, parsed.parsed that the parse went through. A
  // complete parse is noted only if it left a message, a partial one always, with a default
  // wording.
  if (parsed.parsed) return parsed.message.empty() ? std::u16string() : u"Check: " + parsed.message;
  return u"Parsed partially: " +
         (parsed.message.empty() ? std::u16string(u"malformed record") : parsed.message);
}

}  // namespace qv::app
