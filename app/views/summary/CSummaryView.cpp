/*
 * Lays a record's summary out as a flat list of rectangles with text, then paints, hit-tests and
 * scrolls that list. layout() rebuilds the list and ends in updateScroll(), which clamps the
 * scroll offset and moves the embedded message surface; painting and mouse handling then read the
 * same list. Rectangles are in content coordinates, so the offset is subtracted when drawing and
 * added when testing a point. Entries point into the summary, which the card does not own, so they
 * must be dropped before the summary goes away.
 */
#include "app/views/summary/CSummaryView.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "core/base/Format.h"
#include "core/text/find/CaseText.h"
#include "documents/layout/RowLayout.h"
#include "ui/base/QtText.h"
#include "ui/base/RectEdges.h"
#include "ui/base/ScrollActions.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

constexpr std::size_t kSummaryValueCut = 400;
constexpr std::int64_t kSummarySizeTextFrom = 2'048;
constexpr std::int64_t kSummaryMegaFrom = 1'048'576;
constexpr std::uint64_t kSummaryCollapsedRows = 6;
constexpr std::uint32_t kSummaryMessageTab = 4;
constexpr int kSummaryLinkMaxWidth = 10'000;
constexpr int kSummaryWheelNotch = 120;

// Falls back to the widget's own font when the theme has none.
QFont summaryFont(const ui::ThemeFont& font, const QWidget& widget) {
  return font ? *font : widget.font();
}

// "2.9 K characters" from 2,048 characters on, "1.5 M characters" above a mebi-character.
std::u16string messageSizeText(std::int64_t length) {
  // The switch is at exactly 1,048,576, which reads "1.0 M characters". Callers pass at least
  // kSummarySizeTextFrom, so the K form starts at 2.0.
  if (length >= kSummaryMegaFrom)
    return format(u"{:.1f} M characters", static_cast<double>(length) / 1048576.0);
  return format(u"{:.1f} K characters", static_cast<double>(length) / 1024.0);
}

// Lines split at line feeds, a CR before a feed dropped, tabs expanded to 4 columns.
std::u16string summaryMessageText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (;;) {
    const std::size_t feed = text.find(u'\n', start);
    std::u16string_view line =
        text.substr(start, feed == std::u16string_view::npos ? text.npos : feed - start);
    // Only a CR directly before a feed goes: "a\r\nb" becomes "a\nb", while a CR ending the last
    // line, which has no feed, is kept.
    if (feed != std::u16string_view::npos && !line.empty() && line.back() == u'\r') line.remove_suffix(1);
    appendExpanded(line, 0, kSummaryMessageTab, out);
    if (feed == std::u16string_view::npos) break;
    out.push_back(u'\n');
    start = feed + 1;
  }
  return out;
}

QColor toneColour(SummaryTone tone, const ui::Theme& theme) {
  switch (tone) {
    case SummaryTone::Good:
      return theme.success;
    case SummaryTone::Neutral:
      return theme.accent;
    case SummaryTone::Warning:
      return theme.warning;
    case SummaryTone::Error:
      return theme.error;
    // SummaryTone::None ends here: a badge without a tone gets the hover colour as its background,
    // and paintItem() then writes on it in the normal text colour instead of white.
    default:
      return theme.hover;
  }
}

}  // namespace

CSummaryView::CSummaryView(const RenderContext& context, QWidget* parent)
    : QAbstractScrollArea(parent), context_(context) {
  setObjectName(QString::fromLatin1(kWindowClass));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  // Qt does not clear the viewport before painting, so OnPaint() has to fill all of it.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A bar that is always present keeps the viewport width independent of the content height; a bar
  // that came and went would change the width, and with it the layout that decided on the bar.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) { OnVScroll(action); });
  layout();
}

// Starts a record collapsed and at the top. collapsedRows_ is deliberately left alone here, as
// layoutMessage() uses it to keep the message area from shrinking between records.
void CSummaryView::setSummary(const RecordSummary* summary, std::u16string placeholder) {
  summary_ = summary;
  placeholder_ = std::move(placeholder);
  setHovered(nullptr);
  scrollY_ = 0;
  expanded_ = false;
  shownMessage_.clear();
  layout();
}

// The entries go together with the pointer because they refer to items inside the summary.
// surfaceRect_ and the surface's visibility stay untouched, and hovered_ is reset since it indexes
// the emptied list.
void CSummaryView::releaseSummary() {
  summary_ = nullptr;
  items_.clear();
  hovered_ = -1;
}

void CSummaryView::ensureSurface() {
  if (surface_ != nullptr) return;
  surface_ = makeLineSurface(context_, viewport());
  surface_->setHideIdleScrollBars(true);
  surface_->setSelectable(true);
  surface_->setWrap(true);
  surface_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Looks the message item up when the menu is asked for, as the summary may have been replaced or
  // released since the surface was made.
  surface_->contextMenu = [this](QPoint global) {
    if (!onContextMenu) return;
    onContextMenu(summary_ != nullptr && summary_->messageItem ? &*summary_->messageItem : nullptr, global);
  };
  surface_->tabPressed = [this](bool shift) {
    if (onTab) onTab(shift);
  };
}

// Forgetting collapsedRows_ lets the collapsed height be worked out afresh from the current
// message.
void CSummaryView::setExpanded(bool expanded) {
  expanded_ = expanded;
  collapsedRows_ = 0;
  scrollY_ = 0;
  layout();
}

// The visibility test matters because a record without a message hides the surface but does not
// clear it, so a selection from an earlier record could still be in it.
bool CSummaryView::surfaceHasSelection() const {
  return surface_ != nullptr && surface_->isVisible() && surface_->hasSelection();
}

std::u16string CSummaryView::selectedText() const {
  return surfaceHasSelection() ? surface_->selectedText() : std::u16string();
}

// A new layout is needed, not just a repaint: rectangles come from theme sizes and fonts, and the
// badge and meaning colours are stored in the entries.
void CSummaryView::applyTheme() {
  if (surface_ != nullptr) surface_->releaseTargets();
  layout();
}

// Rounded up: a width rounded to the nearest pixel can be a fraction short of the drawn text, which the
// painting then cuts to an ellipsis (a short value such as an event ID showed as "…" alone). Measured
// through the card's cache: the labels come again with every record, and a value is drawn as measured.
int CSummaryView::textWidth(const QFont& font, std::u16string_view text) const {
  return static_cast<int>(std::ceil(texts_.advance(font, ui::toQString(text))));
}

int CSummaryView::lineHeight(const QFont& font) const {
  // There is one slot, keyed by the font. "Ag" has both an ascender and a descender, so the height
  // covers both.
  if (!lineHeight_ || lineHeightFont_ != font) {
    lineHeightFont_ = font;
    lineHeight_ = QFontMetrics(font).boundingRect(QStringLiteral("Ag")).height();
  }
  return *lineHeight_;
}

// Works from top to bottom, with y as the top of the next row, and ends with the total height.
// Clearing items_ invalidates every pointer obtained from itemAt(), and surfaceRect_ stays empty
// unless layoutMessage() finds a message to place.
void CSummaryView::layout() {
  const ui::Theme& theme = ui::currentTheme();
  items_.clear();
  hovered_ = -1;
  surfaceRect_ = QRect();
  const int m = theme.scale(12);
  const int g = theme.scale(8);
  const int t = theme.scale(4);
  const int clientWidth = viewport()->width();
  const int w = std::max(clientWidth - 2 * m, theme.scale(120));
  const QFont normal = summaryFont(theme.uiFont, *this);
  const QFont bold = summaryFont(theme.uiBoldFont, *this);
  const int h = lineHeight(normal);
  int y = theme.scale(10);

  if (summary_ == nullptr || !summary_->ok) {
    items_.push_back({SummaryItemKind::Placeholder, QRect(m, y, w, 3 * h), placeholder_, nullptr, {}, {}});
    contentHeight_ = y + 3 * h;
  } else {
    const int badgeHeight = h + theme.scale(8);
    int titleLeft = m;
    if (summary_->statusItem) {
      const SummaryItem& status = *summary_->statusItem;
      std::u16string text = status.value;
      if (!status.meaning.empty()) text += u"  " + status.meaning;
      const int right = m + textWidth(bold, text) + theme.scale(16);
      items_.push_back({SummaryItemKind::Badge,
                        ui::rectFromEdges(m, y, right, y + badgeHeight),
                        text,
                        &status,
                        toneColour(status.tone, theme),
                        {}});
      titleLeft = right + g;
    }
    items_.push_back({SummaryItemKind::Title,
                      ui::rectFromEdges(titleLeft, y, m + w, y + badgeHeight),
                      summary_->title,
                      nullptr,
                      {},
                      {}});
    y += h + theme.scale(8) + g;

    int widest = 0;
    for (const auto& section : summary_->sections) {
      for (const SummaryItem& item : section.items) widest = std::max(widest, textWidth(normal, item.label));
    }
    // One label column serves all sections, so their values line up. It is as wide as the widest
    // label plus a gap, but at most a third of the card: with w 300, a gap of 8 and a widest label
    // of 80 it is 88, and with a label of 150 it is held at 100.
    const int c = std::min(w / 3, std::max(theme.scale(60), widest) + g);
    for (const auto& section : summary_->sections) {
      if (!section.caption.empty()) {
        items_.push_back(
            {SummaryItemKind::Caption, QRect(m, y, w, h), toUpperCopy(section.caption), nullptr, {}, {}});
        y += t + h;
      }
      for (const SummaryItem& item : section.items) {
        items_.push_back({SummaryItemKind::Label, QRect(m, y, c, h), item.label, &item, {}, {}});
        std::u16string value = item.value;
        // Limits what is measured and drawn on one line; the entry still points to the item with
        // its whole value.
        if (value.size() > kSummaryValueCut) {
          value.resize(kSummaryValueCut);
          value += u"\u2026";
        }
        const int valueWidth = std::min(w - c, textWidth(normal, value));
        items_.push_back({SummaryItemKind::Value, QRect(m + c, y, valueWidth, h), value, &item, {}, {}});
        // Raw value and meaning share what is left of the line. A value that fills its column puts
        // x beyond m + w, and then neither is added.
        int x = m + c + valueWidth + g;
        if (x < m + w && !item.rawValue.empty() && item.rawValue != item.value) {
          const std::u16string raw = u"(" + item.rawValue + u")";
          const int rawWidth = std::min(m + w - x, textWidth(normal, raw));
          items_.push_back({SummaryItemKind::RawValue, QRect(x, y, rawWidth, h), raw, &item, {}, {}});
          x += rawWidth + g;
        }
        if (x < m + w && !item.meaning.empty()) {
          // An invalid colour stands for "no tone" and makes paintItem() use the muted text
          // colour.
          const QColor colour = item.tone == SummaryTone::None ? QColor() : toneColour(item.tone, theme);
          items_.push_back({SummaryItemKind::Meaning,
                            ui::rectFromEdges(x, y, m + w, y + h),
                            item.meaning,
                            &item,
                            colour,
                            {}});
        }
        y += t + h;
      }
      y += g;
    }
    layoutMessage(y, m, w, h);
    for (const std::u16string& note : summary_->notes) {
      items_.push_back({SummaryItemKind::Note, QRect(m, y, w, h), note, nullptr, {}, {}});
      y += t + h;
    }
    contentHeight_ = y + m;
  }
  // Without a message there is no rectangle, and the surface is hidden. The opposite case, placing
  // and showing it, is left to updateScroll().
  if (surface_ != nullptr && surfaceRect_.isEmpty()) surface_->hide();
  updateScroll(scrollY_);
}

// Adds the heading, the size, the surface and the links, and moves y below them. With a message
// block but no message item it adds a note in place of the surface; with neither it adds nothing
// and leaves y as it was.
void CSummaryView::layoutMessage(int& y, int m, int w, int h) {
  const ui::Theme& theme = ui::currentTheme();
  const int g = theme.scale(8);
  const int t = theme.scale(4);
  const SummaryItem* message = summary_->messageItem ? &*summary_->messageItem : nullptr;
  std::u16string header;
  if (message != nullptr) {
    header = message->label;
  } else if (summary_->messageBlock) {
    header = u"Message";
  } else {
    return;
  }
  items_.push_back({SummaryItemKind::Caption, QRect(m, y, w, h), toUpperCopy(header), nullptr, {}, {}});
  std::u16string sizeText;
  if (message != nullptr) {
    // The larger of the two lengths counts, so a fullLength of 0 still yields the length of the
    // value itself.
    const std::int64_t length =
        std::max<std::int64_t>(message->fullLength, static_cast<std::int64_t>(message->value.size()));
    if (length >= kSummarySizeTextFrom) {
      sizeText = messageSizeText(length);
      items_.push_back({SummaryItemKind::MessageSize, QRect(m, y, w, h), sizeText, nullptr, {}, {}});
    }
  }
  y += t + h;
  if (message == nullptr) {
    items_.push_back({SummaryItemKind::Note,
                      QRect(m, y, w, h),
                      u"No field of this record has the Message role.",
                      nullptr,
                      {},
                      {}});
    y += g + h;
    return;
  }

  ensureSurface();
  surface_->setNoVerticalScroll(!expanded_);
  const bool hasFull = !message->fullText.empty();
  std::u16string text = summaryMessageText(expanded_ && hasFull ? message->fullText : message->value);
  // Layouts that only follow a resize or a theme change arrive with the same text and do not hand
  // it over again.
  if (text != shownMessage_) {
    shownMessage_ = text;
    surface_->setText(std::move(text));
  }
  const std::uint64_t needed = std::max<std::uint64_t>(1, surface_->rowCountForWidth(w));
  // At least 1, because the expanded limit divides by it.
  const int r = std::max(1, static_cast<int>(surface_->rowHeightPixels()));
  std::uint64_t limit = kSummaryCollapsedRows;
  // Expanded, the surface may take two thirds of the viewport but never fewer rows than collapsed:
  // a height of 600 with rows of 20 pixels allows 400 / 20 = 20 rows. A longer message scrolls
  // inside the surface.
  if (expanded_)
    limit = std::max<std::uint64_t>(kSummaryCollapsedRows,
                                    static_cast<std::uint64_t>((2 * viewport()->height() / 3) / r));
  std::uint64_t shown = std::min(limit, needed);
  if (!expanded_) {
    // A collapsed pane keeps its height while the caret moves from record to record.
    shown = std::max(shown, std::min(limit, collapsedRows_));
    // Grows up to six rows and does not shrink by itself: after a message of four rows, one of two
    // rows still gets four. Expanding, collapsing or a change of width starts it again from 0.
    collapsedRows_ = shown;
  }
  surfaceRect_ = ui::rectFromEdges(m, y, m + w, y + theme.scale(4) + static_cast<int>(shown) * r);
  y = ui::bottomEdge(surfaceRect_) + t;

  const std::int64_t fullLength =
      std::max<std::int64_t>(message->fullLength, static_cast<std::int64_t>(message->value.size()));
  // True when the value is only a part of the message, which changes the wording of the links and
  // offers the full text even if the part fits in six rows.
  const bool shortened = static_cast<std::int64_t>(message->value.size()) < fullLength;
  std::u16string countText = sizeText;
  if (countText.empty()) countText = format(u"{} characters", fullLength);
  addLinks(y, m, h, shortened, needed > kSummaryCollapsedRows, countText);
}

// Needs a message item and an existing surface, both of which layoutMessage() has made sure of.
// The links stand in one row, from left to right.
void CSummaryView::addLinks(int& y, int m, int h, bool shortened, bool needsMoreRows,
                            const std::u16string& sizeText) {
  const ui::Theme& theme = ui::currentTheme();
  const QFont normal = summaryFont(theme.uiFont, *this);
  const SummaryItem* message = &*summary_->messageItem;
  const int rowHeight = std::max(h, static_cast<int>(surface_->rowHeightPixels()));
  int x = m;
  // Each link carries the message item, without which itemAt() would pass over it. The width is
  // measured before the text is moved into the entry.
  const auto add = [&](SummaryLink link, std::u16string text) {
    const int width = std::min(kSummaryLinkMaxWidth, textWidth(normal, text));
    items_.push_back(
        {SummaryItemKind::Link, QRect(x, y, width, rowHeight), std::move(text), message, {}, link});
    x += width + theme.scale(16);
  };
  if (!expanded_ && (shortened || needsMoreRows)) {
    add(SummaryLink::ShowFull,
        shortened ? format(u"Show Full Message ({})", sizeText) : u"Show Full Message");
  }
  if (expanded_) add(SummaryLink::ShowLess, u"Show Less");
  if (message->hasRange) add(SummaryLink::ShowInSource, u"Show in Source");
  add(SummaryLink::Copy, shortened ? u"Copy Full Message" : u"Copy Message");
  y += theme.scale(8) + h;
}

// The one place that sets scrollY_ to a wanted offset within bounds; call it after contentHeight_
// is known. Content of 900 in a viewport of 600 allows 0 to 300, and content that fits always
// gives 0.
void CSummaryView::updateScroll(int y) {
  const int client = std::max(1, viewport()->height());
  scrollY_ = std::clamp(y, 0, std::max(0, contentHeight_ - client));
  // While this is set, OnVScroll() returns at once, so changes made to the bar here cannot start
  // another scroll.
  updatingBar_ = true;
  QScrollBar* bar = verticalScrollBar();
  if (client >= contentHeight_) {
    bar->setRange(0, 0);
    bar->setPageStep(1);
    bar->setEnabled(false);
  } else {
    bar->setRange(0, contentHeight_ - client);
    bar->setPageStep(client);
    bar->setSingleStep(ui::currentTheme().scale(20));
    bar->setValue(scrollY_);
    bar->setEnabled(true);
  }
  updatingBar_ = false;
  // The surface is a child widget and does not move with the painted entries, so it is shifted by
  // the same offset.
  if (surface_ != nullptr && !surfaceRect_.isEmpty()) {
    surface_->setGeometry(surfaceRect_.translated(0, -scrollY_));
    surface_->show();
    // The message surface repaints itself when its text or marks change, and moving it repaints what
    // it left and where it went: its frame is not drawn again with every record.
    viewport()->update(QRegion(viewport()->rect()) - QRegion(surface_->geometry()));
    return;
  }
  viewport()->update();
}

void CSummaryView::OnVScroll(int action) {
  if (updatingBar_) return;
  const auto target =
      ui::scrollActionTarget(action, scrollY_, ui::currentTheme().scale(20), viewport()->height(),
                             verticalScrollBar()->sliderPosition(), contentHeight_);
  if (!target) return;
  updateScroll(static_cast<int>(*target));
  // Qt reports the action before it applies the slider position as the new value. Writing the
  // clamped offset back makes the bar settle where the card did.
  verticalScrollBar()->setSliderPosition(scrollY_);
}

// Titles, captions, sizes and notes carry no summary item and are passed over. The result points
// into items_ and is good only until the next layout.
const SummaryLayoutItem* CSummaryView::itemAt(QPoint clientPoint) const {
  const QPoint content = clientPoint + QPoint(0, scrollY_);
  for (const SummaryLayoutItem& item : items_) {
    if (item.item != nullptr && item.rect.contains(content)) return &item;
  }
  return nullptr;
}

bool CSummaryView::isHoverable(const SummaryLayoutItem& item) const {
  if (item.kind == SummaryItemKind::Link) return true;
  return (item.kind == SummaryItemKind::Value || item.kind == SummaryItemKind::Badge) &&
         item.item != nullptr && item.item->hasRange;
}

void CSummaryView::setHovered(const SummaryLayoutItem* item) {
  // The index is a pointer difference, so the item has to come from the current items_.
  const int index = item == nullptr ? -1 : static_cast<int>(item - items_.data());
  // The cursor is set before the early return because layout() resets hovered_ without touching
  // it; otherwise a pointing hand could remain after the entry under it was gone.
  viewport()->setCursor(item != nullptr && isHoverable(*item) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (index == hovered_) return;
  hovered_ = index;
  viewport()->update();
}

void CSummaryView::paintItem(QPainter& painter, const SummaryLayoutItem& item, const QRect& rect) const {
  const ui::Theme& theme = ui::currentTheme();
  const QFont normal = summaryFont(theme.uiFont, *this);
  QFont font = normal;
  QColor colour = theme.text;
  switch (item.kind) {
    case SummaryItemKind::Badge: {
      font = summaryFont(theme.uiBoldFont, *this);
      const int radius = theme.scale(6);
      painter.setPen(Qt::NoPen);
      painter.setBrush(item.colour);
      painter.drawRoundedRect(rect, radius, radius);
      // White is used only on a toned background; see toneColour() for the other case.
      const bool toned = item.item != nullptr && item.item->tone != SummaryTone::None;
      painter.setFont(font);
      painter.setPen(toned ? QColor(Qt::white) : theme.text);
      texts_.draw(painter, rect, Qt::AlignCenter, font, ui::toQString(item.text));
      return;
    }
    case SummaryItemKind::Title:
      font = summaryFont(theme.uiBoldFont, *this);
      break;
    case SummaryItemKind::Caption:
    case SummaryItemKind::MessageSize:
      font = summaryFont(theme.uiSmallFont, *this);
      colour = theme.textMuted;
      break;
    case SummaryItemKind::Link:
      colour = theme.accent;
      break;
    case SummaryItemKind::Label:
    case SummaryItemKind::RawValue:
    case SummaryItemKind::Placeholder:
      colour = theme.textMuted;
      break;
    case SummaryItemKind::Meaning:
      colour = item.colour.isValid() ? item.colour : theme.textMuted;
      break;
    case SummaryItemKind::Note:
      colour = theme.warning;
      break;
    case SummaryItemKind::Value:
      break;
  }
  painter.setFont(font);
  painter.setPen(colour);
  const QString text = ui::toQString(item.text);
  // Only the placeholder may wrap, within the three lines layout() gave it. Other texts drawn
  // below stay on one line, and all but the size are cut with an ellipsis at their width.
  if (item.kind == SummaryItemKind::Placeholder) {
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
  } else if (item.kind == SummaryItemKind::MessageSize) {
    texts_.draw(painter, rect, Qt::AlignRight | Qt::AlignVCenter, font, text);
  } else {
    texts_.draw(painter, rect, Qt::AlignLeft | Qt::AlignVCenter, font,
                texts_.elided(font, text, Qt::ElideRight, rect.width()));
  }
}

void CSummaryView::OnPaint(QPainter& painter) {
  const ui::Theme& theme = ui::currentTheme();
  const QRect client = viewport()->rect();
  painter.fillRect(client, theme.window);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The accent bar lies left of the surface's rectangle, so the card paints it and has to apply
  // the scroll offset itself.
  if (!surfaceRect_.isEmpty()) {
    const QRect bar =
        ui::rectFromEdges(surfaceRect_.left() - theme.scale(6), surfaceRect_.top() - scrollY_,
                          surfaceRect_.left() - theme.scale(4), ui::bottomEdge(surfaceRect_) - scrollY_);
    painter.fillRect(bar, theme.accent);
  }
  for (const SummaryLayoutItem& item : items_) {
    const QRect shifted = item.rect.translated(0, -scrollY_);
    if (shifted.intersects(client)) paintItem(painter, item, shifted);
  }
  // hovered_ can also name a label or a raw value, which itemAt() returns too; the underline is
  // for entries that isHoverable() accepts.
  if (hovered_ >= 0 && static_cast<std::size_t>(hovered_) < items_.size()) {
    const SummaryLayoutItem& item = items_[static_cast<std::size_t>(hovered_)];
    if (isHoverable(item)) {
      const QRect shifted = item.rect.translated(0, -scrollY_);
      painter.fillRect(QRect(shifted.left(), ui::bottomEdge(shifted) - 1, shifted.width(), 1),
                       item.kind == SummaryItemKind::Badge ? theme.text : theme.accent);
    }
  }
}

void CSummaryView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  OnPaint(painter);
}

void CSummaryView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Another width wraps messages differently, so the remembered rows no longer apply. A change of
  // height alone keeps them but still needs a layout, as the expanded limit depends on it.
  if (viewport()->width() != lastWidth_) {
    lastWidth_ = viewport()->width();
    collapsedRows_ = 0;
  }
  layout();
}

// Tab is caught here because QWidget::event() would use it to move the focus before a key handler
// saw it. Shift+Tab usually arrives as Key_Backtab, so either form counts as Shift held.
bool CSummaryView::event(QEvent* event) {
  if (event->type() == QEvent::KeyPress && onTab) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      onTab(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) != 0);
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void CSummaryView::wheelEvent(QWheelEvent* event) {
  // Fine wheels and touchpads send parts of a notch, which add up here: three deltas of 50 make
  // 150, which scrolls one notch and keeps 30. Division truncates toward zero, so both directions
  // behave alike, and a positive delta scrolls up.
  wheelRemainder_ += event->angleDelta().y();
  const int notches = wheelRemainder_ / kSummaryWheelNotch;
  wheelRemainder_ -= notches * kSummaryWheelNotch;
  if (notches != 0) updateScroll(scrollY_ - notches * ui::currentTheme().scale(60));
  event->accept();
}

void CSummaryView::mouseMoveEvent(QMouseEvent* event) {
  setHovered(itemAt(event->position().toPoint()));
}

void CSummaryView::leaveEvent(QEvent* event) {
  QAbstractScrollArea::leaveEvent(event);
  setHovered(nullptr);
}

void CSummaryView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  const SummaryLayoutItem* hit = itemAt(event->position().toPoint());
  if (hit == nullptr) return;
  switch (hit->link) {
    case SummaryLink::ShowFull:
    case SummaryLink::ShowLess:
      // The link is read before layout() rebuilds items_ and leaves hit dangling, hence the return
      // right after. Unlike setExpanded(), a click keeps the scroll offset, as far as the new
      // height allows.
      expanded_ = hit->link == SummaryLink::ShowFull;
      collapsedRows_ = 0;
      layout();
      return;
    case SummaryLink::ShowInSource:
      if (onShowInSource) onShowInSource(*hit->item);
      return;
    case SummaryLink::Copy:
      if (onCopy) {
        const SummaryItem& item = *hit->item;
        // The full text is preferred, and the value serves when there is none.
        onCopy(item.fullText.empty() ? item.value : std::u16string(item.fullText), u"the message");
      }
      return;
    case SummaryLink::None:
      // Entries that are not links lead to the source if their field has a range there.
      if (hit->item->hasRange && onShowInSource) onShowInSource(*hit->item);
      return;
  }
}

// The menu opens on release of the right button. Over empty space or an entry without a summary
// item the owner still gets the call, with null.
void CSummaryView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton || !onContextMenu) return;
  const SummaryLayoutItem* hit = itemAt(event->position().toPoint());
  onContextMenu(hit != nullptr ? hit->item : nullptr, event->globalPosition().toPoint());
}

}  // namespace qv::app
