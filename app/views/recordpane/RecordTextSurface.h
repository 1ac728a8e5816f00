#pragma once
// A read-only text area of the Record pane: the displayed text with its colour runs, a placeholder when
// it is empty, the caret and the marks of the file view. It stands where the line surface goes; the pane
// hands it everything it shows and gets right clicks and the caret's clicks back.

#include <QPlainTextEdit>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/theme/ViewPalette.h"

namespace qv::app {

struct SurfaceRun {
  std::uint32_t start = 0;  // display offsets
  std::uint32_t end = 0;
  int style = 0;  // token colour index
};

struct SurfaceMark {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint8_t kind = 0;  // 0 selection, 1 search match, 5 marked field
};

class RecordTextSurface : public QPlainTextEdit {
 public:
  RecordTextSurface(QWidget* parent, const ViewPalette& palette);

  // Replaces the text (only when it changed) and its runs.
  void setContent(const std::u16string& text, const std::u16string& placeholder, std::vector<SurfaceRun> runs,
                  bool selectable);
  void setCaretAndMarks(std::optional<std::uint32_t> caret, std::vector<SurfaceMark> marks);
  void scrollCaretIntoView();
  void setWrap(bool wrap);

  const std::u16string& shownText() const { return text_; }
  const std::u16string& placeholder() const { return placeholder_; }
  const std::vector<SurfaceRun>& runs() const { return runs_; }
  const std::vector<SurfaceMark>& marks() const { return marks_; }
  std::optional<std::uint32_t> caret() const { return caret_; }
  bool selectable() const { return selectable_; }
  bool hasSelection() const;
  std::u16string selectedText() const;
  void selectAllText();

  // Right click or the menu key (then at (8, 8)), in screen coordinates.
  std::function<void(QPoint)> onContextMenu;
  // A click at a display offset (not selectable surfaces: the caret goes to the file view).
  std::function<void(std::uint32_t offset, bool extend)> onClickAt;
  std::function<void(std::uint32_t offset)> onDoubleClickAt;
  // Tab and Shift+Tab leave the surface for the pane's header.
  std::function<void(bool backwards)> onTabOut;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void applySelections();

  const ViewPalette& palette_;
  std::u16string text_;
  std::u16string placeholder_;
  std::vector<SurfaceRun> runs_;
  std::vector<SurfaceMark> marks_;
  std::optional<std::uint32_t> caret_;
  bool selectable_ = false;
};

}  // namespace qv::app
