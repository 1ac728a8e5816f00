#pragma once
// The Inspector's details pane for the active document: it lays out the model the main frame hands over
// (a header with the file's name, folder, badges and buttons, then sections of rows), paints it,
// scrolls it, selects rows, opens and closes sections, copies values, shows shortened values in
// tooltips, and passes clicks on actions back to the main frame.

#include <QAbstractScrollArea>
#include <QColor>
#include <QIcon>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/views/inspector/InspectorFonts.h"
#include "app/views/inspector/InspectorLayout.h"
#include "app/views/inspector/InspectorMenuTexts.h"
#include "app/views/render/PreparedTexts.h"
#include "documents/inspector/InspectorModel.h"
#include "documents/layout/LineColumns.h"

class QMenu;

namespace qv::ui {
class CIconButton;
}

namespace qv::app {

// A pill of the header: filled in its colour with the badge text colour, or outlined in its colour.
struct InspectorBadge {
  std::u16string text;
  bool filled = true;
  QColor colour;
};

class CInspectorView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr const char* kWindowClass = "Varnek.InspectorView";
  // Header buttons by id.
  static constexpr int kPauseButton = 700;
  static constexpr int kFindButton = 701;
  static constexpr int kAlertButton = 702;
  static constexpr int kMoreButton = 703;

  explicit CInspectorView(QWidget* parent = nullptr);

  void setContent(InspectorModel model);
  void layoutContent();
  // The viewport's part whose look changes from `before` (laid out as `beforeLayout`) to the model
  // shown: the rows, section titles and badges whose texts changed and all below the first place where
  // the layout moved; the whole viewport when the header's title or place changed.
  QRegion changedArea(const InspectorModel& before, const InspectorLayout& beforeLayout) const;
  void scrollTo(int y);

  const InspectorModel& model() const { return model_; }
  const InspectorLayout& currentLayout() const { return layout_; }
  int scrollPosition() const { return scrollY_; }
  std::uint32_t toggledSections() const { return toggled_; }
  // The mask the host remembered (window.inspectorSections), given at creation.
  void setToggledSections(std::uint32_t mask);
  const InspectorHit& selection() const { return selection_; }
  const InspectorHit& hovered() const { return hover_; }
  bool sectionOpen(std::size_t section) const;
  // The header's badges for the model, left to right.
  std::vector<InspectorBadge> badges() const;
  ui::CIconButton* button(int id) const;
  // What a client point hits (links first, else the last area that holds it).
  InspectorHitArea hitAt(QPoint clientPoint) const;
  // The tooltip a client point shows; empty for none.
  std::u16string tooltipAt(QPoint clientPoint) const;
  // Copy Value, Copy Name, Copy Name and Value of a row, with the words the status text says.
  static std::u16string copyValueText(const InspectorRow& row);
  static std::u16string copyNameAndValueText(const InspectorRow& row);

  // Set by the host; each may be empty.
  std::function<void(InspectorAction, QPoint)> onAction;  // global point
  std::function<void(FieldAction, const InspectorRow&)> onFieldAction;
  // Whether the host carries a field action out; the others are grayed. Without it all are offered.
  std::function<bool(FieldAction)> fieldActionAvailable;
  // Shows a popup at a screen point and returns the chosen id (0 none); tests answer the menus here.
  std::function<int(QMenu& menu, QPoint screen)> menuRunner;
  std::function<void(ByteRange)> onFieldSelected;
  std::function<void(std::uint32_t)> onSectionsToggled;
  // The UI kit's clipboard copy (text, words); without it the text goes to the clipboard as it is.
  std::function<void(const std::u16string&, std::u16string_view)> copyText;
  // Where the buttons and the More menu send their commands; the top-level window when null.
  QPointer<QWidget> commandTarget;
  // Whether the host can carry a command of the More menu out now; the others are grayed, with the
  // reason `commandUnavailableReason` gives as their tooltip. Without it all are offered.
  std::function<bool(int command)> commandAvailable;
  std::function<std::u16string(int command)> commandUnavailableReason;

 protected:
  bool viewportEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void OnPaint(QPainter& painter);
  void OnVScroll(int action);
  void OnCommand(int id);
  void makeButtons();
  void updatePauseButton();
  void placeButtons();
  std::u16string captionOf(int buttonId) const;
  void layoutHeader(int& y, int width);
  void layoutSection(std::size_t index, int& y, int width);
  bool relayoutValues(const InspectorModel& before);
  void paintEmpty(QPainter& painter) const;
  void paintHeader(QPainter& painter);
  void paintBadges(QPainter& painter, int top) const;
  void paintSection(QPainter& painter, std::size_t index) const;
  // Where a section's summary may be drawn, right of its title, in content pixels; empty when the title
  // leaves no room.
  QRect summaryArea(std::size_t index) const;
  void paintRow(QPainter& painter, std::size_t section, std::size_t row) const;
  void toggleSection(std::size_t section);
  void clickHit(const InspectorHitArea& area, QPoint global);
  void selectRow(std::size_t section, std::size_t row);
  void moveSelection(int direction);
  void revealSelection();
  void runAction(InspectorAction action, QPoint global);
  void showRowMenu(QPoint global);
  void showMoreMenu();
  void copyRowText(const std::u16string& text, std::u16string_view words);
  void sendCommand(int command);
  QRect rowRectOnScreen(const InspectorHit& hit) const;
  const InspectorRow* rowOf(const InspectorHit& hit) const;
  void setHover(const InspectorHit& hit);
  // The row the model asks to be selected, when it names one it has.
  std::optional<InspectorHit> selectionAsked() const;
  QIcon fileIcon();

  InspectorModel model_;
  InspectorLayout layout_;
  // Set while new content is laid out: the content decides what to repaint.
  bool holdRepaint_ = false;
  // The part of the viewport the paint under way renews (empty: all of it): what lies outside it is not
  // drawn.
  QRegion paintRegion_;
  bool paints(const QRect& rect) const { return paintRegion_.isEmpty() || paintRegion_.intersects(rect); }
  // Measured and prepared texts, kept from model to model; painting is const, the cache is not.
  mutable PreparedTexts texts_;
  // The theme's fonts, taken again at the start of each layout and each paint: the rows and sections
  // of one pass share them.
  InspectorFonts fonts_;
  // What the last layout was made for, beside the model: a model that brings nothing new keeps it.
  QSize laidOutSize_;
  int laidOutScale_ = 0;
  int scrollY_ = 0;
  std::uint32_t toggled_ = 0;
  InspectorHit hover_;
  InspectorHit selection_;
  InspectorHit tooltipTarget_;
  std::array<ui::CIconButton*, 4> buttons_{};
  // The caption button 700 shows while there is room for words: "Pause" or "Go Live".
  std::u16string pauseCaption_ = u"Pause";
  QIcon icon_;
  std::u16string iconKey_;
  bool focused_ = false;
  bool updatingBar_ = false;
};

}  // namespace qv::app
