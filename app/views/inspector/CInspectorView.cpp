/*
 * Keeps the Inspector's model, lays it out as rectangles in content pixels, and turns mouse,
 * keyboard and button input into callbacks and commands. setContent() brings a model;
 * layoutContent() or the cheaper relayoutValues() brings layout_ up to date, and changedArea()
 * works out what to repaint. Hit testing, tooltips and selection read layout_ and model_ through
 * the same indices, so the two have to stay in step. Subtracting scrollY_ turns content pixels
 * into viewport pixels; scrollTo() clamps it and moves the scroll bar and the buttons along.
 */
#include "app/views/inspector/CInspectorView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

#include "app/views/inspector/InspectorFonts.h"
#include "ui/base/CommandEvent.h"
#include "ui/base/QtText.h"
#include "ui/base/ScrollActions.h"
#include "ui/iconbutton/CIconButton.h"
#include "ui/icons/Glyph.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

constexpr std::uint32_t kInspectorMaskBits = 32;
// A wrapped value with more lines than this is cut and marked shortened, which gives its row a
// tooltip.
constexpr int kInspectorMaxWrapLines = 12;
constexpr std::size_t kInspectorTooltipCut = 1'000;
// angleDelta() counts eighths of a degree, and a usual wheel notch is 15 degrees: 15 * 8 = 120.
constexpr int kInspectorWheelNotch = 120;
constexpr int kInspectorMaxWheelLines = 10;

// Row menu items; the field actions follow from kRowMenuFirstField in FieldAction order.
constexpr int kRowMenuAction = 1;
constexpr int kRowMenuCopyValue = 2;
constexpr int kRowMenuCopyName = 3;
constexpr int kRowMenuCopyNameValue = 4;
// FieldAction 3 gets the id 13. The ids from 10 on have to stay clear of the fixed ones above.
constexpr int kRowMenuFirstField = 10;

int px(int pixelsAt96) {
  return ui::currentTheme().scale(pixelsAt96);
}

// The default state only; toggled_ records which sections depart from it.
bool closedByDefault(InspectorSectionId id) {
  return id == InspectorSectionId::Monitoring || id == InspectorSectionId::Rotation ||
         id == InspectorSectionId::Engine;
}

// The low byte of the id picks the bit: 5 gives 0x20. From 32 on the result is 0, so toggling such
// a section changes nothing and it keeps its default state; the test also prevents a shift past
// the width of the type.
std::uint32_t sectionBit(InspectorSectionId id) {
  const std::uint32_t low = static_cast<std::uint32_t>(id) & 0xFF;
  return low < kInspectorMaskBits ? 1U << low : 0;
}

}  // namespace

CInspectorView::CInspectorView(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(QString::fromLatin1(kWindowClass));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // Without tracking, moves arrive only while a button is held, and the hover would not follow the
  // pointer.
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Qt emits actionTriggered before the bar's value changes, so OnVScroll() can still replace the
  // position Qt chose.
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { OnVScroll(action); });
  // The buttons have to exist before layoutContent(), which ends in placeButtons() and uses each
  // pointer in buttons_.
  makeButtons();
  layoutContent();
}

void CInspectorView::makeButtons() {
  // button() finds a widget by its id's distance from kPauseButton, so the four ids have to be
  // consecutive and stand here in that order.
  const std::array<int, 4> ids{kPauseButton, kFindButton, kAlertButton, kMoreButton};
  const std::array<char16_t, 4> glyphs{ui::kGlyphPause, ui::kGlyphSearch, ui::kGlyphAlert, ui::kGlyphMore};
  const std::array<const char16_t*, 4> tips{u"Pause / Go Live (Pause key)", u"Find in this file (Ctrl+F)",
                                            u"Add an alert for this file (Ctrl+Shift+A)", u"More actions"};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Their clicks come to the viewport as commands (viewportEvent).
    auto* button = new ui::CIconButton(viewport(), ids[i], glyphs[i], tips[i], captionOf(ids[i]));
    // A click on a button leaves the keyboard focus where it was, so the arrow keys go on moving
    // the selection.
    button->setFocusPolicy(Qt::NoFocus);
    button->hide();
    buttons_[i] = button;
  }
}

// Null for an id outside the four, including one below kPauseButton, whose index is negative.
ui::CIconButton* CInspectorView::button(int id) const {
  const int index = id - kPauseButton;
  return index >= 0 && index < 4 ? buttons_[static_cast<std::size_t>(index)] : nullptr;
}

// The More button has no words. The pause caption comes from pauseCaption_, which
// updatePauseButton() keeps in step with the model.
std::u16string CInspectorView::captionOf(int buttonId) const {
  switch (buttonId) {
    case kPauseButton:
      return pauseCaption_;
    case kFindButton:
      return u"Find";
    case kAlertButton:
      return u"Alert";
    default:
      return {};
  }
}

// The button names what a click does, not the present state: a paused view shows "Go Live".
// Without a document the button keeps its last look. An empty text means that placeButtons() found
// room for icons only, so it stays empty here and only the stored caption changes.
void CInspectorView::updatePauseButton() {
  ui::CIconButton* pause = button(kPauseButton);
  if (model_.hasDocument == 0) return;
  const bool paused = !model_.live;
  pauseCaption_ = paused ? u"Go Live" : u"Pause";
  // An unchanged state leaves the button as painted: each setter repaints only on a change.
  if (!pause->text().empty()) pause->setText(pauseCaption_);
  pause->setTooltip(paused ? u"Follow the end of the file (F5)" : u"Pause following the end (Shift+F5)");
  pause->setGlyph(paused ? ui::kGlyphPlay : ui::kGlyphPause);
}

// Gives the model's wish in the form selectRow() and moveSelection() use, so that hits can be
// compared with ==. A missing or out-of-range index counts as no wish.
std::optional<InspectorHit> CInspectorView::selectionAsked() const {
  if (!model_.selectedSection || !model_.selectedRow || *model_.selectedSection >= model_.sections.size() ||
      *model_.selectedRow >= model_.sections[*model_.selectedSection].rows.size())
    return std::nullopt;
  return InspectorHit{InspectorHitKind::Row, *model_.selectedSection, *model_.selectedRow, kNoInspectorIndex};
}

// Works in three steps: return early when nothing changed, bring the layout up to date by the
// cheapest way that is right, then repaint only what differs. Scroll position and selection
// survive as long as the document is the same and the selected indices still exist.
void CInspectorView::setContent(InspectorModel model) {
  // The window refreshes the panel several times a frame; what it brings again is already laid out and
  // painted. A selection the model asks for is still applied.
  if (model == model_ && laidOutSize_ == viewport()->size() && laidOutScale_ == px(100) &&
      fonts_ == InspectorFonts::current(*this)) {
    if (const std::optional<InspectorHit> wanted = selectionAsked(); wanted && !(selection_ == *wanted)) {
      selection_ = *wanted;
      viewport()->update();
    }
    return;
  }
  const bool sameDocument =
      model.hasDocument == model_.hasDocument && model.viewId == model_.viewId && model.path == model_.path;
  // The selection is kept by position, not by label: row 3 stays selected even if another field
  // now stands there. It is lost when its section or row index no longer exists.
  const bool selectionKept =
      !selection_.hasRow() || (selection_.section < model.sections.size() &&
                               selection_.row < model.sections[selection_.section].rows.size());
  InspectorModel before = std::move(model_);
  // A copy, not a move: relayoutValues() edits layout_ in place, and changedArea() needs the old
  // state to compare with.
  const InspectorLayout beforeLayout = layout_;
  const InspectorHit selectionBefore = selection_;
  const int scrollBefore = scrollY_;
  model_ = std::move(model);
  // Losing the selected row also sends the view back to the top, even within the same document.
  if (!sameDocument || !selectionKept) {
    scrollY_ = 0;
    hover_ = {};
    selection_ = {};
  }
  // Comes after the reset, so a row the model asks for wins over both the kept and the cleared
  // selection.
  if (const std::optional<InspectorHit> wanted = selectionAsked()) selection_ = *wanted;
  updatePauseButton();
  // Another document starts at the top: the bar and the buttons move with the full layout.
  if (scrollY_ != scrollBefore || !relayoutValues(before)) {
    // layoutContent() ends in scrollTo(), which would repaint the whole viewport and undo the
    // saving of changedArea(). The flag holds that back; the update below is then the only one
    // asked for here.
    holdRepaint_ = true;
    layoutContent();
    holdRepaint_ = false;
  }
  // A caret move changes the record's rows: the rest of the panel stays as painted.
  if (selection_ == selectionBefore && scrollY_ == scrollBefore)
    viewport()->update(changedArea(before, beforeLayout));
  else
    viewport()->update();
}

namespace {

// The area index is left out because it says nothing about pixels. labelCut is left out too:
// changes of the label, its indent or the label column are found elsewhere in changedArea().
bool sameRowLayout(const InspectorRowLayout& a, const InspectorRowLayout& b) {
  return a.top == b.top && a.height == b.height && a.valueLeft == b.valueLeft &&
         a.valueRight == b.valueRight && a.lines == b.lines;
}

// fullValue is not compared: tooltips and copies read it, so a change in it alone needs no
// repaint.
bool sameRowLook(const InspectorRow& a, const InspectorRow& b) {
  return a.label == b.label && a.value == b.value && a.detail == b.detail && a.action == b.action &&
         a.indent == b.indent && a.isField == b.isField && a.wrap == b.wrap && a.error == b.error &&
         a.dim == b.dim;
}

}  // namespace

// Gives the part of the viewport that differs between two models and their layouts. Rows that kept
// their place are added one by one. The first thing that moved sets movedFrom, which ends the
// search, since everything from there down is painted again. Valid only while the scroll position
// and the selection are unchanged; setContent() checks both.
QRegion CInspectorView::changedArea(const InspectorModel& before, const InspectorLayout& beforeLayout) const {
  const QRect all = viewport()->rect();
  const InspectorLayout& now = layout_;
  const bool sameTitle = before.hasDocument == model_.hasDocument && before.name == model_.name &&
                         before.folder == model_.folder && before.path == model_.path &&
                         before.findAvailable == model_.findAvailable &&
                         before.alertAvailable == model_.alertAvailable;
  // The title block has no finer division: a changed name, path or button set, or a shifted line,
  // repaints everything.
  if (!sameTitle || model_.hasDocument == 0 || beforeLayout.iconTop != now.iconTop ||
      beforeLayout.nameTop != now.nameTop || beforeLayout.folderTop != now.folderTop ||
      beforeLayout.badgeTop != now.badgeTop || beforeLayout.buttonTop != now.buttonTop)
    return all;
  QRegion changed;
  // The badges have their own line of the header: pausing the view changes only it.
  if (before.live != model_.live || before.background != model_.background ||
      before.newWhilePaused != model_.newWhilePaused || before.warning != model_.warning)
    changed += QRect(0, now.badgeTop - scrollY_, all.width(), now.buttonTop - now.badgeTop);
  // Content pixels from which everything moved or was laid out anew: painted again down to the bottom.
  int movedFrom = std::numeric_limits<int>::max();
  const std::size_t sections = std::min(now.sections.size(), beforeLayout.sections.size());
  // A model and its own layout can differ in length, as a model without a document lays out no
  // sections. The loop below uses one index for both, so such a pair is repainted whole.
  if (before.sections.size() != beforeLayout.sections.size() || model_.sections.size() != now.sections.size())
    return all;
  for (std::size_t i = 0; i < sections && movedFrom == std::numeric_limits<int>::max(); ++i) {
    const InspectorSectionLayout& was = beforeLayout.sections[i];
    const InspectorSectionLayout& is = now.sections[i];
    const InspectorSection& oldSection = before.sections[i];
    const InspectorSection& section = model_.sections[i];
    bool sameActions = was.actions == is.actions && oldSection.actions.size() == section.actions.size();
    for (std::size_t a = 0; sameActions && a < section.actions.size(); ++a)
      sameActions = oldSection.actions[a].label == section.actions[a].label &&
                    oldSection.actions[a].action == section.actions[a].action;
    // The smaller of the two tops covers both the old pixels to be cleared and the new ones to be
    // drawn.
    if (was.top != is.top) {
      movedFrom = std::min(was.top, is.top);
      break;
    }
    if (was.headerHeight != is.headerHeight || was.labelWidth != is.labelWidth || was.open != is.open ||
        !sameActions) {
      // The section is laid out anew; those below stay where they were when it keeps its height.
      if (was.bottom != is.bottom) {
        movedFrom = is.top;
        break;
      }
      // The section kept its top and bottom, so its own band is enough and the sections below need
      // no paint.
      changed += QRect(0, is.top - scrollY_, all.width(), is.bottom - is.top + 1);
      continue;
    }
    if (oldSection.id != section.id || oldSection.title != section.title) {
      changed += QRect(0, is.top - scrollY_, all.width(), is.headerHeight);
    } else if (oldSection.summary != section.summary) {
      // A count or a line number under the caret: the chevron and the title stay as painted.
      changed += summaryArea(i).translated(0, -scrollY_);
    }
    // A closed section has no rows or actions on screen, so only its lower edge still matters.
    if (!is.open) {
      if (was.bottom != is.bottom) movedFrom = std::min(was.bottom, is.bottom);
      continue;
    }
    const std::size_t rows = std::min(was.rows.size(), is.rows.size());
    for (std::size_t r = 0; r < rows; ++r) {
      if (!sameRowLayout(was.rows[r], is.rows[r])) {
        movedFrom = std::min(was.rows[r].top, is.rows[r].top);
        break;
      }
      // Guards the row lists of the models, which are indexed next to those of the layouts.
      if (r >= oldSection.rows.size() || r >= section.rows.size()) {
        movedFrom = is.rows[r].top;
        break;
      }
      if (!sameRowLook(oldSection.rows[r], section.rows[r]))
        changed += QRect(0, is.rows[r].top - scrollY_, all.width(), is.rows[r].height);
    }
    if (movedFrom == std::numeric_limits<int>::max() &&
        (was.rows.size() != is.rows.size() || was.bottom != is.bottom ||
         oldSection.rows.size() != section.rows.size())) {
      // Rows were added or removed at the end. When 5 rows become 7, the new side gives the top of
      // its sixth row and the old side the section's bottom; the smaller one is where the picture
      // starts to differ.
      const int wasEnd = rows < was.rows.size() ? was.rows[rows].top : was.bottom;
      const int isEnd = rows < is.rows.size() ? is.rows[rows].top : is.bottom;
      movedFrom = std::min(wasEnd, isEnd);
    }
  }
  // The common sections match but the lists differ in length or the content height changed: what
  // is left to repaint starts under the last common section.
  if (movedFrom == std::numeric_limits<int>::max() && (beforeLayout.sections.size() != now.sections.size() ||
                                                       beforeLayout.contentHeight != now.contentHeight))
    movedFrom = sections == 0
                    ? 0
                    : std::min(beforeLayout.sections[sections - 1].bottom, now.sections[sections - 1].bottom);
  // The rectangle runs one pixel past the bottom edge. With a height of 600, scrollY_ 100 and
  // movedFrom 400 it starts at 300 and is 301 high; the final intersection trims it.
  if (movedFrom != std::numeric_limits<int>::max())
    changed += QRect(0, movedFrom - scrollY_, all.width(), all.height() + scrollY_ - movedFrom + 1);
  // Sections scrolled out of view have added rectangles outside the viewport; they drop out here.
  return changed & all;
}

bool CInspectorView::sectionOpen(std::size_t section) const {
  if (section >= model_.sections.size()) return false;
  const InspectorSectionId id = model_.sections[section].id;
  const bool flipped = (toggled_ & sectionBit(id)) != 0;
  // Open when exactly one thing holds: open by default and not flipped, or closed by default and
  // flipped. A Monitoring section with its bit set gives true == true, so it is open.
  return closedByDefault(id) == flipped;
}

// Rebuilds layout_ from nothing and records the size, scale and fonts it was built for;
// setContent() and relayoutValues() compare these to tell whether the layout still holds. The
// steps pass y downwards, so each part starts where the one before it ended.
void CInspectorView::layoutContent() {
  fonts_ = InspectorFonts::current(*this);
  layout_ = {};
  laidOutSize_ = viewport()->size();
  // px(100) serves as a mark of the theme's scale: when the scale changes, the stored number no
  // longer matches.
  laidOutScale_ = px(100);
  const int width = viewport()->width();
  int y = px(14);
  if (model_.hasDocument != 0) {
    layoutHeader(y, width);
    for (std::size_t i = 0; i < model_.sections.size(); ++i) {
      layoutSection(i, y, width);
      y += px(6);
    }
    layout_.contentHeight = y + px(10);
  }
  // Content 900 high in a viewport of 600 gives the range 0 to 300. Without a document
  // contentHeight is 0 and the range is empty.
  const int client = viewport()->height();
  updatingBar_ = true;
  verticalScrollBar()->setRange(0, std::max(0, layout_.contentHeight - client));
  verticalScrollBar()->setPageStep(std::max(1, client));
  verticalScrollBar()->setSingleStep(px(22));
  updatingBar_ = false;
  // The content may have become shorter: scrolling to the present position clamps it to the new
  // range, and also places the buttons.
  scrollTo(scrollY_);
}

// Only font heights and fixed distances move y, not the length of the name or folder. That is why
// relayoutValues() need not look at the name. At scale 1 the icon starts at 14 and the name at 14
// + 48 + 8 = 70.
void CInspectorView::layoutHeader(int& y, int width) {
  const InspectorFonts& fonts = fonts_;
  layout_.iconTop = y;
  y += px(48) + px(8);
  layout_.nameTop = y;
  y += QFontMetrics(fonts.title).height() + px(2);
  layout_.folderTop = y;
  const QFontMetrics small(fonts.small);
  const int folderWidth = texts_.width(fonts.small, ui::toQString(model_.folder));
  const int room = std::max(1, width - px(24));
  const int shownWidth = std::min(folderWidth, room);
  // The folder line is a ValueLink without a row; tooltipAt() and clickHit() recognise it by that.
  // Its area covers only the visible text, centred: 200 pixels of text in a width of 300 start at
  // 50.
  InspectorHitArea folder;
  folder.rect = QRect((width - shownWidth) / 2, y, shownWidth, small.height());
  folder.hit.kind = InspectorHitKind::ValueLink;
  folder.shortened = folderWidth > room;
  if (!model_.folder.empty()) layout_.areas.push_back(folder);
  y += small.height() + px(8);
  layout_.badgeTop = y;
  y += px(20) + px(10);
  layout_.buttonTop = y;
  y += px(28) + px(10);
}

// Appends the section to layout_.sections and its clickable parts to layout_.areas. A closed
// section is only its title, with no rows or actions recorded, so rowRectOnScreen() finds nothing
// for it.
void CInspectorView::layoutSection(std::size_t index, int& y, int width) {
  const InspectorSection& section = model_.sections[index];
  const InspectorFonts& fonts = fonts_;
  const QFontMetrics normal(fonts.normal);
  InspectorSectionLayout out;
  out.top = y;
  out.headerHeight = px(28);
  layout_.areas.push_back(
      {QRect(0, y, width, out.headerHeight), {InspectorHitKind::SectionTitle, index}, false});
  y += out.headerHeight;
  out.open = sectionOpen(index);
  if (out.open) {
    // Each label's width with its indent, measured once for the column and the rows' cut.
    std::vector<int> labelWidths(section.rows.size(), 0);
    int widest = 0;
    for (std::size_t r = 0; r < section.rows.size(); ++r) {
      const InspectorRow& row = section.rows[r];
      if (row.label.empty()) continue;
      labelWidths[r] = px(12) * row.indent + texts_.width(fonts.normal, ui::toQString(row.label));
      widest = std::max(widest, labelWidths[r]);
    }
    // Labels get at most 45 percent of the width less the margin: at scale 1 and a width of 300
    // that is 135 - 24 = 111. The lower limit of 72 keeps the upper bound of std::clamp from
    // falling below the lower one, which would be undefined behaviour: a width of 200 would give
    // 66.
    const int maxLabel = std::max(px(72), width * 45 / 100 - px(24));
    out.labelWidth = std::clamp(widest + px(14), px(72), maxLabel);
    for (std::size_t r = 0; r < section.rows.size(); ++r) {
      const InspectorRow& row = section.rows[r];
      const bool chevron = inspectorActionOpensMenu(row.action);
      InspectorRowLayout rowLayout;
      rowLayout.top = y;
      // A row without a label gives its value the whole width from the left margin.
      rowLayout.valueLeft = row.label.empty() ? px(12) : out.labelWidth + px(12);
      rowLayout.valueRight = width - (chevron ? px(28) : px(12));
      // At least 1, so that a very narrow panel does not pass a zero or negative width to the
      // measuring of text.
      const int room = std::max(1, rowLayout.valueRight - rowLayout.valueLeft);
      const QString value = ui::toQString(row.value);
      bool shortened = false;
      int valueWidth = texts_.width(fonts.normal, value);
      if (row.wrap) {
        const int height = texts_.wrappedHeight(fonts.normal, value, room);
        // Rounds up to whole lines: a height of 50 with a line spacing of 16 gives 65 / 16 = 4. An
        // empty value still takes one line.
        const int lines = std::max(1, (height + normal.lineSpacing() - 1) / normal.lineSpacing());
        rowLayout.lines = std::min(lines, kInspectorMaxWrapLines);
        shortened = lines > kInspectorMaxWrapLines;
        rowLayout.height = std::clamp(rowLayout.lines * normal.lineSpacing() + px(6), px(22),
                                      kInspectorMaxWrapLines * normal.lineSpacing() + px(6));
        // The unwrapped width may be many times the room; the link is no wider than the text as
        // wrapped.
        valueWidth = std::min(valueWidth, room);
      } else {
        rowLayout.height = px(22);
        shortened = valueWidth > room;
      }
      // The last 8 pixels of the column are the gap before the value, so with a column of 111 a
      // label wider than 103 is cut.
      rowLayout.labelCut = !row.label.empty() && labelWidths[r] > out.labelWidth - px(8);
      if (rowLayout.labelCut) shortened = true;
      // Remembered for relayoutValues(), which edits this area and the link after it. Nothing may
      // be inserted between the two pushes below.
      rowLayout.area = layout_.areas.size();
      layout_.areas.push_back(
          {QRect(0, y, width, rowLayout.height), {InspectorHitKind::Row, index, r}, shortened});
      // Only the value is a link, not the whole row; with a chevron the link reaches over it too.
      // hitAt() prefers the link where the two overlap.
      if (row.action != InspectorAction::None) {
        const int linkWidth = std::min(valueWidth, room) + (chevron ? px(16) : 0);
        layout_.areas.push_back({QRect(rowLayout.valueLeft, y, std::max(linkWidth, 1), rowLayout.height),
                                 {InspectorHitKind::ValueLink, index, r},
                                 shortened});
      }
      y += rowLayout.height;
      out.rows.push_back(rowLayout);
    }
    if (!section.actions.empty()) {
      y += px(2);
      int x = px(12);
      for (std::size_t a = 0; a < section.actions.size(); ++a) {
        // The actions stand side by side on one line and do not wrap; y grows by that one line for
        // all of them.
        const int w = texts_.width(fonts.normal, ui::toQString(section.actions[a].label)) + px(4);
        const QRect rect(x, y, w, px(22));
        out.actions.push_back(rect);
        layout_.areas.push_back(
            {rect, {InspectorHitKind::SectionAction, index, kNoInspectorIndex, a}, false});
        x += w + px(16);
      }
      y += px(24);
    }
  }
  out.bottom = y;
  layout_.sections.push_back(std::move(out));
}

// A caret move mostly brings the same rows with other one-line values: each row keeps its place and
// height, and only whether its value is cut and how far its link reaches are measured again. False,
// with nothing changed, where anything else the layout reads differs.
bool CInspectorView::relayoutValues(const InspectorModel& before) {
  // fonts_ and the row rectangles belong to the last full layout; a new size, scale or font makes
  // them useless.
  if (laidOutSize_ != viewport()->size() || laidOutScale_ != px(100) ||
      !(fonts_ == InspectorFonts::current(*this)))
    return false;
  if (model_.hasDocument != before.hasDocument || model_.folder != before.folder ||
      model_.sections.size() != before.sections.size() || layout_.sections.size() != model_.sections.size())
    return false;
  // This pass only compares. All reasons to give up have to come before the second pass, since the
  // caller takes false to mean that layout_ is untouched.
  for (std::size_t i = 0; i < model_.sections.size(); ++i) {
    const InspectorSection& is = model_.sections[i];
    const InspectorSection& was = before.sections[i];
    if (is.id != was.id) return false;
    // A closed section has no rows in the layout, so changes inside it cannot make the layout
    // wrong.
    if (!layout_.sections[i].open) continue;
    if (is.rows.size() != was.rows.size() || layout_.sections[i].rows.size() != is.rows.size() ||
        !(is.actions == was.actions))
      return false;
    for (std::size_t r = 0; r < is.rows.size(); ++r) {
      const InspectorRow& row = is.rows[r];
      const InspectorRow& old = was.rows[r];
      // Labels and indents set the column width, and an action decides whether a link area exists.
      // The value of a wrapped row can change the number of lines, so there it must be equal as
      // well.
      if (row.label != old.label || row.indent != old.indent || row.action != old.action ||
          row.wrap != old.wrap || (row.wrap && row.value != old.value))
        return false;
    }
  }
  const InspectorFonts& fonts = fonts_;
  for (std::size_t i = 0; i < model_.sections.size(); ++i) {
    if (!layout_.sections[i].open) continue;
    const InspectorSection& section = model_.sections[i];
    for (std::size_t r = 0; r < section.rows.size(); ++r) {
      const InspectorRow& row = section.rows[r];
      // Measuring text is the costly part; rows with the same value keep their areas.
      if (row.value == before.sections[i].rows[r].value) continue;
      const InspectorRowLayout& rowLayout = layout_.sections[i].rows[r];
      const int room = std::max(1, rowLayout.valueRight - rowLayout.valueLeft);
      const int valueWidth = texts_.width(fonts.normal, ui::toQString(row.value));
      // The label did not change, so labelCut from the full layout still holds and need not be
      // measured again.
      const bool shortened = valueWidth > room || rowLayout.labelCut;
      layout_.areas[rowLayout.area].shortened = shortened;
      if (row.action == InspectorAction::None) continue;
      // layoutSection() pushes a row's link right after the row itself, hence + 1. Rows without an
      // action have no such area and were skipped above.
      InspectorHitArea& link = layout_.areas[rowLayout.area + 1];
      const int chevron = inspectorActionOpensMenu(row.action) ? px(16) : 0;
      // A value of 80 with a chevron of 16 gives a link of 96; a value wider than the room is
      // limited to the room first.
      link.rect.setWidth(std::max(std::min(valueWidth, room) + chevron, 1));
      link.shortened = shortened;
    }
  }
  // Pausing renames its button; Find and Alert come and go with the document's format.
  if (model_.live != before.live || model_.findAvailable != before.findAvailable ||
      model_.alertAvailable != before.alertAvailable)
    placeButtons();
  return true;
}

// Chooses the buttons to show, measures them with their words, falls back to icons if they do not
// fit, and centres the line. Called on each scroll too: the buttons are child widgets and do not
// move with the painted content.
void CInspectorView::placeButtons() {
  std::vector<ui::CIconButton*> shown;
  if (model_.hasDocument != 0) {
    shown.push_back(button(kPauseButton));
    if (model_.findAvailable) shown.push_back(button(kFindButton));
    if (model_.alertAvailable) shown.push_back(button(kAlertButton));
    shown.push_back(button(kMoreButton));
  }
  // Buttons that stay shown are not hidden and shown again: that would repaint them and the panel.
  for (ui::CIconButton* b : buttons_)
    if (std::find(shown.begin(), shown.end(), b) == shown.end()) b->hide();
  if (shown.empty()) return;
  const int gap = px(6);
  const int width = viewport()->width();
  std::vector<int> widths;
  int total = 0;
  for (ui::CIconButton* b : shown) {
    // The words come back first, as the last pass may have left icons only; the width is then
    // measured with them in place.
    b->setText(captionOf(b->id()));
    widths.push_back(ui::measureControlWidth(*b));
    total += widths.back();
  }
  total += gap * static_cast<int>(shown.size() - 1);
  if (total > width - px(16)) {
    // Too narrow for the words: icons only.
    total = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      shown[i]->setText({});
      // At scale 1 all four take 3 * 32 + 28 + 3 * 6 = 142, so in a width of 220 the line starts
      // at (220 - 142) / 2 = 39.
      widths[i] = shown[i] == button(kMoreButton) ? px(28) : px(32);
      total += widths[i];
    }
    total += gap * static_cast<int>(shown.size() - 1);
  }
  // If even the icons are too wide, the line starts at the left margin and runs out to the right
  // instead of starting at a negative x.
  int x = std::max(px(8), (width - total) / 2);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    shown[i]->setGeometry(x, layout_.buttonTop - scrollY_, widths[i], px(28));
    shown[i]->show();
    x += widths[i] + gap;
  }
}

// The one way to scroll: callers may pass any position, even a negative one, and it is clamped
// here. While updatingBar_ is set OnVScroll() ignores the bar, so setting the value does not start
// a second scroll.
void CInspectorView::scrollTo(int y) {
  const int maximum = std::max(0, layout_.contentHeight - viewport()->height());
  scrollY_ = std::clamp(y, 0, maximum);
  updatingBar_ = true;
  verticalScrollBar()->setValue(scrollY_);
  updatingBar_ = false;
  placeButtons();
  if (!holdRepaint_) viewport()->update();
}

void CInspectorView::OnVScroll(int action) {
  if (updatingBar_) return;
  // The target comes from the action and the slider's position, as the bar's value is still the
  // old one at this moment.
  const auto target = ui::scrollActionTarget(action, scrollY_, px(22), viewport()->height(),
                                             verticalScrollBar()->sliderPosition(), layout_.contentHeight);
  if (!target) return;
  scrollTo(static_cast<int>(*target));
  // Qt takes the slider position as the new value after this slot returns. Writing back the
  // clamped scrollY_ keeps the bar and the content together.
  verticalScrollBar()->setSliderPosition(scrollY_);
}

// Areas overlap: a row covers its full width and its link lies on top. A link or section action is
// returned at once, while a row or title is only kept until the list has been searched.
InspectorHitArea CInspectorView::hitAt(QPoint clientPoint) const {
  const QPoint point = clientPoint + QPoint(0, scrollY_);
  InspectorHitArea found;
  for (const InspectorHitArea& area : layout_.areas) {
    if (!area.rect.contains(point)) continue;
    if (area.hit.kind == InspectorHitKind::ValueLink || area.hit.kind == InspectorHitKind::SectionAction)
      return area;
    found = area;
  }
  return found;
}

// Null for a hit without a row or with indices the model does not have. The pointer is good only
// until model_ is replaced, so it should not be held across a callback or a menu.
const InspectorRow* CInspectorView::rowOf(const InspectorHit& hit) const {
  if (!hit.hasRow() || hit.section >= model_.sections.size()) return nullptr;
  const auto& rows = model_.sections[hit.section].rows;
  return hit.row < rows.size() ? &rows[hit.row] : nullptr;
}

std::u16string CInspectorView::tooltipAt(QPoint clientPoint) const {
  const InspectorHitArea area = hitAt(clientPoint);
  // The folder line shows the full path whether or not it was cut; rows get a tooltip only when
  // something in them is shortened.
  if (area.hit.kind == InspectorHitKind::ValueLink && !area.hit.hasRow()) return model_.path;
  const InspectorRow* row = rowOf(area.hit);
  if (row == nullptr || !area.shortened) return {};
  const std::u16string& value = row->fullValue.empty() ? row->value : row->fullValue;
  std::u16string tip = row->label.empty() ? value : row->label + u": " + value;
  if (!row->detail.empty()) tip += u" (" + row->detail + u")";
  if (tip.size() > kInspectorTooltipCut) tip.resize(kInspectorTooltipCut);
  return tip;
}

// The row may show a shortened form of the value; a copy takes the full one when there is one.
std::u16string CInspectorView::copyValueText(const InspectorRow& row) {
  return row.fullValue.empty() ? row.value : row.fullValue;
}

// A field is copied as "level=error", any other row as "Size: 12 KB".
std::u16string CInspectorView::copyNameAndValueText(const InspectorRow& row) {
  return row.label + (row.isField ? u"=" : u": ") + copyValueText(row);
}

void CInspectorView::toggleSection(std::size_t section) {
  if (section >= model_.sections.size()) return;
  toggled_ ^= sectionBit(model_.sections[section].id);
  // The rows of a section being closed disappear, so a selection or hover there would point at
  // nothing on screen. Both go before the new layout.
  if (selection_.hasRow() && selection_.section == section) selection_ = {};
  if (hover_.section == section) hover_ = {};
  layoutContent();
  if (onSectionsToggled) onSectionsToggled(toggled_);
}

// Takes the mask as it is and does not call onSectionsToggled, so the caller hears no echo of its
// own setting.
void CInspectorView::setToggledSections(std::uint32_t mask) {
  toggled_ = mask;
  layoutContent();
}

void CInspectorView::selectRow(std::size_t section, std::size_t row) {
  selection_ = {InspectorHitKind::Row, section, row, kNoInspectorIndex};
  viewport()->update();
}

void CInspectorView::moveSelection(int direction) {
  // The rows of the open sections in one list, so that moving past the last row of a section goes
  // on in the next open one.
  std::vector<InspectorHit> rows;
  for (std::size_t s = 0; s < model_.sections.size(); ++s) {
    if (!sectionOpen(s)) continue;
    for (std::size_t r = 0; r < model_.sections[s].rows.size(); ++r)
      rows.push_back({InspectorHitKind::Row, s, r, kNoInspectorIndex});
  }
  if (rows.empty()) return;
  const auto current = std::find(rows.begin(), rows.end(), selection_);
  std::size_t next = 0;
  if (current == rows.end()) {
    // With nothing selected, Down starts at the first row and Up at the last.
    next = direction > 0 ? 0 : rows.size() - 1;
  } else {
    // Signed arithmetic, since Up from row 0 gives -1; clamping holds it at 0. The selection stops
    // at both ends and does not wrap around.
    const auto at = static_cast<std::ptrdiff_t>(current - rows.begin()) + direction;
    next = static_cast<std::size_t>(
        std::clamp<std::ptrdiff_t>(at, 0, static_cast<std::ptrdiff_t>(rows.size()) - 1));
  }
  selection_ = rows[next];
  revealSelection();
}

// A null rectangle for a row without a layout, such as one in a closed section.
QRect CInspectorView::rowRectOnScreen(const InspectorHit& hit) const {
  if (!hit.hasRow() || hit.section >= layout_.sections.size()) return {};
  const InspectorSectionLayout& section = layout_.sections[hit.section];
  if (hit.row >= section.rows.size()) return {};
  const InspectorRowLayout& row = section.rows[hit.row];
  return QRect(0, row.top - scrollY_, viewport()->width(), row.height);
}

// Scrolls by just as much as is needed to show the selected row with 8 pixels to spare, and only
// repaints when it is already in view.
void CInspectorView::revealSelection() {
  const QRect rect = rowRectOnScreen(selection_);
  if (rect.isNull()) return;
  const int spare = px(8);
  if (rect.top() - spare < 0) {
    scrollTo(scrollY_ + rect.top() - spare);
  } else if (rect.bottom() + 1 + spare > viewport()->height()) {
    // QRect::bottom() is the last pixel inside, hence + 1. In a viewport of 600 a row from 590
    // with height 22 ends at 612; 612 + 8 - 600 scrolls by 20.
    scrollTo(scrollY_ + rect.bottom() + 1 + spare - viewport()->height());
  } else {
    viewport()->update();
  }
}

// Handled before sendEvent() returns, so the command may already have brought a new model by then.
void CInspectorView::sendCommand(int command) {
  QWidget* target = commandTarget ? commandTarget.data() : window();
  ui::CommandEvent event(command);
  QCoreApplication::sendEvent(target, &event);
}

void CInspectorView::OnCommand(int id) {
  switch (id) {
    case kPauseButton:
      sendCommand(cmd::kToggleLive);
      return;
    case kFindButton:
      sendCommand(cmd::kFind);
      return;
    case kAlertButton:
      sendCommand(cmd::kAddAlert);
      return;
    case kMoreButton:
      showMoreMenu();
      return;
    default:
      return;
  }
}

void CInspectorView::runAction(InspectorAction action, QPoint global) {
  if (action != InspectorAction::None && onAction) onAction(action, global);
}

// The area is the caller's copy, so the hit stays valid when an action replaces layout_. Its
// indices may no longer fit the model afterwards, which is why the row is looked up again at the
// end.
void CInspectorView::clickHit(const InspectorHitArea& area, QPoint global) {
  const InspectorHit& hit = area.hit;
  switch (hit.kind) {
    case InspectorHitKind::SectionTitle:
      toggleSection(hit.section);
      return;
    case InspectorHitKind::Row:
      selectRow(hit.section, hit.row);
      break;
    case InspectorHitKind::ValueLink:
      if (!hit.hasRow()) {
        runAction(InspectorAction::RevealInExplorer, global);
        return;
      }
      selectRow(hit.section, hit.row);
      // Rows get a link only together with an action, from the same model, so the row exists here.
      runAction(rowOf(hit)->action, global);
      break;
    case InspectorHitKind::SectionAction:
      runAction(model_.sections[hit.section].actions[hit.action].action, global);
      return;
    case InspectorHitKind::Nothing:
      return;
  }
  // Reached for rows and their links only. A click on a field with a known byte range reports that
  // range, after the link's own action has run.
  const InspectorRow* row = rowOf(hit);
  if (row != nullptr && row->isField && row->hasRange && onFieldSelected)
    onFieldSelected(ByteRange{row->rangeStart, row->rangeEnd});
}

// Without a copyText callback the text goes straight to the clipboard and the description in words
// is not used.
void CInspectorView::copyRowText(const std::u16string& text, std::u16string_view words) {
  if (copyText) {
    copyText(text, words);
  } else {
    QApplication::clipboard()->setText(ui::toQString(text));
  }
}

// Works on the selected row, not on the one under the point; mousePressEvent() has already
// selected the row that was right-clicked.
void CInspectorView::showRowMenu(QPoint global) {
  const InspectorRow* row = rowOf(selection_);
  if (row == nullptr) return;
  QMenu menu(this);
  if (row->action != InspectorAction::None) {
    menu.setDefaultAction(ui::addMenuCommand(menu, kRowMenuAction, inspectorActionText(row->action)));
    menu.addSeparator();
  }
  ui::addMenuCommand(menu, kRowMenuCopyValue, u"Copy &Value\tCtrl+C");
  if (!row->label.empty()) {
    ui::addMenuCommand(menu, kRowMenuCopyName, row->isField ? u"Copy Field &Name" : u"Copy &Name");
    ui::addMenuCommand(menu, kRowMenuCopyNameValue,
                       row->isField ? u"Copy &Field and Value" : u"Copy Name &and Value");
  }
  if (row->isField) {
    // The position in this list is the FieldAction value and also the offset of the menu id, so
    // its order has to match the enum.
    constexpr std::array<std::u16string_view, 6> kFieldItems{u"Find This &Value",
                                                             u"Find Records with This F&ield",
                                                             u"Find &Field = Value",
                                                             u"Find Value in F&older...",
                                                             u"Create Alert for This V&alue...",
                                                             u"Create Alert for Field = Val&ue..."};
    for (std::size_t i = 0; i < kFieldItems.size(); ++i) {
      // Starts a new group before the searches and another before the two alerts.
      if (i == 0 || i == 4) menu.addSeparator();
      const auto action = static_cast<FieldAction>(i);
      ui::addMenuCommand(menu, kRowMenuFirstField + static_cast<int>(i), kFieldItems[i])
          ->setEnabled(onFieldAction && (!fieldActionAvailable || fieldActionAvailable(action)));
    }
  }
  const InspectorRow chosenRow = *row;  // the menu's loop may bring a new model
  // A menuRunner takes the place of the popup and has to return the id of the chosen item.
  const int chosen = menuRunner
                         ? menuRunner(menu, global)
                         : ui::trackPopupMenu(menu, ui::kTrackReturnCommand, global.x(), global.y(), this);
  // Only an enabled item of this menu runs: an answer for a grayed or absent one does nothing.
  const QList<QAction*> items = menu.actions();
  if (std::none_of(items.begin(), items.end(), [&](const QAction* item) {
        return ui::menuCommandOf(item) == chosen && item->isEnabled();
      }))
    return;
  switch (chosen) {
    case 0:
      return;
    case kRowMenuAction:
      runAction(chosenRow.action, global);
      return;
    case kRowMenuCopyValue:
      copyRowText(copyValueText(chosenRow), u"the value");
      return;
    case kRowMenuCopyName:
      copyRowText(chosenRow.label, u"the name");
      return;
    case kRowMenuCopyNameValue:
      copyRowText(copyNameAndValueText(chosenRow), u"the name and value");
      return;
    default:
      // The id 13 becomes FieldAction 3. The callback gets the copied row, not whatever the model
      // holds now.
      if (chosen >= kRowMenuFirstField && chosen < kRowMenuFirstField + 6 && onFieldAction)
        onFieldAction(static_cast<FieldAction>(chosen - kRowMenuFirstField), chosenRow);
      return;
  }
}

// The items carry application command ids, so the chosen one is sent on unchanged. Without a
// commandAvailable callback all of them are enabled; a grayed item can tell its reason in a
// tooltip.
void CInspectorView::showMoreMenu() {
  QMenu menu(this);
  menu.setToolTipsVisible(true);
  const auto add = [&](int command, std::u16string_view text) {
    QAction* item = ui::addMenuCommand(menu, command, text);
    if (!commandAvailable || commandAvailable(command)) return;
    item->setEnabled(false);
    if (commandUnavailableReason) item->setToolTip(ui::toQString(commandUnavailableReason(command)));
  };
  add(cmd::kCopyFilePath, u"Copy &Path");
  add(cmd::kCopyFileName, u"Copy File &Name");
  menu.addSeparator();
  add(cmd::kGoToLine, u"&Go to Line or Offset...\tCtrl+G");
  menu.addSeparator();
  add(cmd::kRevealInExplorer, u"&Reveal in Explorer");
  add(cmd::kOpenContainingFolder, u"Open Containing &Folder");
  add(cmd::kTerminalInFileFolder, u"Open &Terminal Here");
  add(cmd::kCalculateSha256, u"Calculate SHA-&256");
  add(cmd::kFileProperties, u"File P&roperties");
  ui::CIconButton* more = button(kMoreButton);
  // The menu hangs from the button's lower right corner with its right edge there. menuRunner
  // expects the top left point instead, so the menu's width is subtracted for it.
  const QPoint corner = more->mapToGlobal(QPoint(more->width(), more->height()));
  QWidget* target = commandTarget ? commandTarget.data() : window();
  const int chosen = menuRunner ? menuRunner(menu, corner - QPoint(menu.sizeHint().width(), 0))
                                : ui::trackPopupMenu(menu, ui::kTrackRightAlign | ui::kTrackReturnCommand,
                                                     corner.x(), corner.y(), target);
  // Only an enabled item runs: an answer for a grayed one does nothing.
  if (chosen == 0 || !ui::isEnabledMenuCommand(menu, chosen) || target == nullptr) return;
  ui::CommandEvent event(chosen);
  QCoreApplication::sendEvent(target, &event);
}

void CInspectorView::setHover(const InspectorHit& hit) {
  const bool link = hit.kind == InspectorHitKind::SectionTitle || hit.kind == InspectorHitKind::ValueLink ||
                    hit.kind == InspectorHitKind::SectionAction;
  // Set before the early return, so the cursor is right even when the hovered part is the same as
  // before.
  viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (hit == hover_) return;
  hover_ = hit;
  // A tooltip stays while the pointer is still over the part it was shown for, and goes as soon as
  // it is over another one.
  if (!(hit == tooltipTarget_)) QToolTip::hideText();
  viewport()->update();
}

bool CInspectorView::viewportEvent(QEvent* event) {
  // The buttons are children of the viewport, so their commands arrive here and not in the view's
  // own event().
  if (event->type() == ui::CommandEvent::eventType()) {
    OnCommand(static_cast<ui::CommandEvent*>(event)->command());
    return true;
  }
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const std::u16string tip = tooltipAt(help->pos());
    // Remembered even when there is no tip to show, for the comparison in setHover().
    tooltipTarget_ = hitAt(help->pos()).hit;
    if (tip.empty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), ui::toQString(tip), viewport());
    }
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

// Widths, wrapping and the scroll range all depend on the viewport's size, so a resize needs the
// full layout.
void CInspectorView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  layoutContent();
}

void CInspectorView::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      const InspectorRow* row = rowOf(selection_);
      // Leaving the switch ignores the event, so Enter on a row without an action can go on to the
      // parent widget.
      if (row == nullptr || row->action == InspectorAction::None) break;
      const QRect rect = rowRectOnScreen(selection_);
      // Gives the action a point just under the row, where a menu can open as it would at a click.
      runAction(row->action, viewport()->mapToGlobal(QPoint(px(24), rect.bottom() + 1)));
      return;
    }
    case Qt::Key_PageUp:
      scrollTo(scrollY_ - viewport()->height());
      return;
    case Qt::Key_PageDown:
      scrollTo(scrollY_ + viewport()->height());
      return;
    case Qt::Key_Home:
      scrollTo(0);
      return;
    case Qt::Key_End:
      // Past the end on purpose: scrollTo() clamps it to the last full page.
      scrollTo(layout_.contentHeight);
      return;
    case Qt::Key_Up:
      moveSelection(-1);
      return;
    case Qt::Key_Down:
      moveSelection(1);
      return;
    case Qt::Key_Right:
      // Right closes the selected row's section, and with it the selection.
      if (selection_.hasRow()) toggleSection(selection_.section);
      return;
    case Qt::Key_Left:
      // A closed section holds no selection: with a row selected there is nothing for Left to change.
      return;
    case Qt::Key_C:
      if (!ctrl) break;
      // Ctrl+C counts as handled even with no row selected, so it does not reach the parent.
      if (const InspectorRow* row = rowOf(selection_)) copyRowText(copyValueText(*row), u"the value");
      return;
    default:
      break;
  }
  event->ignore();
}

void CInspectorView::mouseMoveEvent(QMouseEvent* event) {
  setHover(hitAt(event->position().toPoint()).hit);
}

void CInspectorView::leaveEvent(QEvent* event) {
  QAbstractScrollArea::leaveEvent(event);
  setHover({});
}

void CInspectorView::mousePressEvent(QMouseEvent* event) {
  const InspectorHitArea area = hitAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton) {
    setFocus(Qt::MouseFocusReason);
    // The click acts on the press, not on the release. area is a local copy, which clickHit()
    // relies on.
    clickHit(area, event->globalPosition().toPoint());
  } else if (event->button() == Qt::RightButton && area.hit.hasRow()) {
    // Only selects; the menu follows from contextMenuEvent(), which reads the selection.
    selectRow(area.hit.section, area.hit.row);
  }
}

void CInspectorView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second click of a double click is a click of its own, as the window kit delivers it.
  mousePressEvent(event);
}

void CInspectorView::wheelEvent(QWheelEvent* event) {
  // The system setting is held to 1 to 10 lines, so neither 0 nor a very large value gets through.
  const int lines = std::clamp(QApplication::wheelScrollLines(), 1, kInspectorMaxWheelLines);
  const int delta = event->angleDelta().y();
  // Multiplies before dividing to keep parts of a notch: a delta of 15 with 3 lines of 22 pixels
  // gives 990 / 120 = 8. A full notch gives 66. A positive delta scrolls up.
  scrollTo(scrollY_ - delta * lines * px(22) / kInspectorWheelNotch);
  event->accept();
}

void CInspectorView::contextMenuEvent(QContextMenuEvent* event) {
  if (!selection_.hasRow()) return;
  QPoint global = event->globalPos();
  if (event->reason() == QContextMenuEvent::Keyboard) {
    const QRect rect = rowRectOnScreen(selection_);
    // A menu opened from the keyboard has no useful pointer position, so it opens under the
    // selected row.
    global = viewport()->mapToGlobal(QPoint(px(24), rect.bottom() + 1));
  }
  showRowMenu(global);
}

// Focus has no effect on the layout; the flag and a repaint are enough.
void CInspectorView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  focused_ = true;
  viewport()->update();
}

void CInspectorView::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  focused_ = false;
  viewport()->update();
}

}  // namespace qv::app
