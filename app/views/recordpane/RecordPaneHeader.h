#pragma once
// The Record pane's header strip and the placement of its children: the buttons from the right, the
// filter box, the text area and the content split into Source and Record sides; and the header's texts.

#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/views/recordpane/RecordViews.h"
#include "documents/caretline/WholeLine.h"

class QFontMetrics;

namespace qv::app {

enum class PaneLayout : std::uint8_t { Source = 0, Record = 1, Split = 2 };

struct PaneGeometryInput {
  QSize client;
  std::uint32_t dpi = 96;
  PaneLayout layout = PaneLayout::Record;
  std::u16string formatText;  // the Format button's whole text; empty hides it
  std::u16string layoutText;
  std::u16string viewText;
  bool fieldsShown = false;
  std::uint32_t splitRatio = 500;
};

struct PaneGeometry {
  QRect header;
  QRect viewButton;  // empty when not shown
  QRect layoutButton;
  QRect formatButton;
  QRect filterBox;  // empty when the Fields list is not shown
  QRect content;
  QRect sourceSide;
  QRect recordSide;
  QRect splitter;  // empty outside the Split layout
  int textLeft = 0;
  int textRight = 0;
};

PaneGeometry layOutRecordPaneGeometry(const PaneGeometryInput& input, const QFontMetrics& uiFont);
// The split ratio for a drag to `x`: clamped to 200..800.
std::uint32_t splitRatioAt(int x, const QRect& content);

std::u16string_view paneLayoutName(PaneLayout layout);

// What the status line is made from.
struct StatusLineInput {
  bool lineShown = false;  // the line is needed and loaded
  const WholeLine* line = nullptr;
  std::u16string caretLineText = u"?";
  std::optional<std::uint64_t> column;
  const CurrentRecord* record = nullptr;  // a record that was read
  bool fieldsShown = false;
  std::u16string problemText;
  std::u16string formatDisplayName;
};

std::u16string recordStatusLine(const StatusLineInput& input);
// The header title: the caption, or for a parsed FIX record with tag 35 "FIX — " and its meaning or value.
std::u16string recordHeaderTitle(const RecordViewLayout& layout, FormatKind kind,
                                 const CurrentRecord* record);
// "Check: …" or "Parsed partially: …" for a parsed record shown as fields; else empty.
std::u16string recordHeaderNote(const CurrentRecord* record, bool fieldsShown);

}  // namespace qv::app
