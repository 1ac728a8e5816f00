/*
 * Wraps the desktop's style to time and shape tooltips and to paint check boxes, radio buttons,
 * group boxes and the default button's ring in theme colours. polish() puts an event filter on
 * each tip window, and the tip's show and resize events then lead to the function that sets its
 * width. The size stored on the tip stops the round that its own resize would start. The drawing
 * methods read the current theme at each paint, so a theme switch needs no new style object.
 */
#include "ui/theme/TooltipWindow.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QTextDocument>

#include <algorithm>

#include "ui/theme/ReadableColour.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

// Stands for "no limit" when text is measured: 1048576 pixels.
constexpr int kUnbounded = 1 << 20;
constexpr int kTextFlags = Qt::AlignLeft | Qt::TextExpandTabs;
constexpr const char* kShapedSize = "qvTooltipShapedSize";

// Both tests count: another kind of widget may have the ToolTip window type, and an ordinary label
// is not a window of that type.
bool isTipWindow(const QWidget& widget) {
  return widget.windowType() == Qt::ToolTip && qobject_cast<const QLabel*>(&widget) != nullptr;
}

// The label's own room around its text: frame, contents margins, margin and indent (as QLabel sizes
// itself), and the pixel Qt adds to a tip.
int roomAroundText(const QLabel& tip) {
  // A negative indent counts as 0, and the width less the contents width is what frame and
  // contents margins take. With margin 1, indent -1, width 200 and contents 196 the room is 2 + 0
  // + 4 + 1 = 7.
  return 2 * tip.margin() + std::max(0, tip.indent()) + tip.width() - tip.contentsRect().width() + 1;
}

constexpr int kDefaultRingRadius = 4;
constexpr int kGroupCaptionInset = 8;
constexpr int kGroupCaptionPad = 4;

int textWidth(const QLabel& tip, int wrapAt) {
  // Without a limit only the line breaks in the text itself split it. With one, Qt breaks between
  // words, so a single word longer than wrapAt gives a result wider than wrapAt.
  const int flags = wrapAt < kUnbounded ? kTextFlags | Qt::TextWordWrap : kTextFlags;
  return tip.fontMetrics()
      .boundingRect(QRect(0, 0, std::max(1, wrapAt), kUnbounded), flags, tip.text())
      .width();
}

}  // namespace

TooltipStyle::TooltipStyle(const QString& baseStyleName) : QProxyStyle(baseStyleName) {}

int TooltipStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
  if (hint == SH_ToolTip_WakeUpDelay) return kTooltipInitialDelayMs;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void TooltipStyle::polish(QWidget* widget) {
  QProxyStyle::polish(widget);
  // Qt sizes a tip again each time it shows a new text: the tip is shaped after every resize.
  if (widget != nullptr && isTipWindow(*widget)) widget->installEventFilter(this);
}

bool TooltipStyle::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
    if (auto* tip = qobject_cast<QLabel*>(watched); tip != nullptr && isTipWindow(*tip))
      createTooltipWindow(*tip);
  }
  // The tip is shaped first and the event then passed on, so the label still handles it.
  return QProxyStyle::eventFilter(watched, event);
}

void TooltipStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
  const Theme& theme = currentTheme();
  const bool indicator = element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton ||
                         element == PE_IndicatorItemViewItemCheck;
  // Check boxes and radio buttons are the program's own in both themes: the desktop style's would not
  // take the theme's accent and input colours.
  if (!indicator || option == nullptr || painter == nullptr) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  const bool enabled = option->state.testFlag(State_Enabled);
  const bool on = option->state.testFlag(State_On);
  const bool partly = option->state.testFlag(State_NoChange);
  // The colour the outline has to stand out from: the widget's own background where there is a
  // widget, which need not be the theme's window colour.
  const QColor background =
      widget != nullptr ? widget->palette().color(widget->backgroundRole()) : theme.window;
  const QColor outline =
      enabled ? readableOn(theme.textMuted, background, kIndicatorContrast) : theme.textDisabled;
  const qreal pen = std::max<qreal>(1.0, theme.scale(1));
  // A stroke lies half on each side of its path, so half a pen and one spare pixel come off every
  // side. A 16 px square with a 1 px pen leaves a box of 13 px.
  const QRectF box = QRectF(option->rect).adjusted(pen / 2 + 1, pen / 2 + 1, -pen / 2 - 1, -pen / 2 - 1);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  // A disabled box is not filled with the accent; its mark in the disabled colour is what shows
  // its state.
  const bool filled = enabled && (on || partly);
  painter->setPen(QPen(filled ? theme.accent : outline, pen));
  painter->setBrush(filled ? theme.accent : theme.input);
  if (element == PE_IndicatorRadioButton) {
    painter->drawEllipse(box);
    if (on) {
      painter->setPen(Qt::NoPen);
      painter->setBrush(enabled ? theme.onAccent : theme.textDisabled);
      // These are radii, so the dot is half as wide as the box.
      painter->drawEllipse(box.center(), box.width() / 4, box.height() / 4);
    }
  } else {
    painter->drawRoundedRect(box, pen * 2, pen * 2);
    painter->setPen(QPen(enabled ? theme.onAccent : theme.textDisabled, pen * 1.5, Qt::SolidLine,
                         Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    // Tested before the tick, so a partly checked box shows the bar even if State_On is set as
    // well.
    if (partly) {
      painter->drawLine(QPointF(box.left() + box.width() * 0.25, box.center().y()),
                        QPointF(box.right() - box.width() * 0.25, box.center().y()));
    } else if (on) {
      // In a 10 by 10 box at the origin the tick runs from (2.2, 5) down to (4.2, 7.5) and up to
      // (8, 2.5).
      QPainterPath check;
      check.moveTo(box.left() + box.width() * 0.22, box.center().y());
      check.lineTo(box.left() + box.width() * 0.42, box.bottom() - box.height() * 0.25);
      check.lineTo(box.right() - box.width() * 0.2, box.top() + box.height() * 0.25);
      painter->drawPath(check);
    }
  }
  painter->restore();
}

void TooltipStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
  // The base style paints the button first; the ring goes on top of it.
  QProxyStyle::drawControl(element, option, painter, widget);
  const Theme& theme = currentTheme();
  if (element != CE_PushButton || !theme.dark || option == nullptr || painter == nullptr) return;
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (button == nullptr || !button->features.testFlag(QStyleOptionButton::DefaultButton)) return;
  // The button's rectangle shrunk by a pixel on every side; a line at least one device pixel wide.
  const int pen = std::max(1, theme.scale(1));
  const int radius = theme.scale(kDefaultRingRadius);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(theme.accent, pen));
  painter->setBrush(Qt::NoBrush);
  // An outline drawn on a QRect reaches one pen width past its right and bottom edges, hence the
  // extra pen there. For a button 80 px wide and a 1 px pen the rectangle is 77 px wide and the
  // ring covers 78, leaving one pixel free on either side.
  painter->drawRoundedRect(QRect(option->rect).adjusted(1, 1, -1 - pen, -1 - pen), radius, radius);
  painter->restore();
}

void TooltipStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
  // When grooves_ reports that it has drawn the control, nothing more may be painted over it.
  if (grooves_.draw(*baseStyle(), control, option, painter, widget)) return;
  const auto* box = control == CC_GroupBox ? qstyleoption_cast<const QStyleOptionGroupBox*>(option) : nullptr;
  // A group box with its own check box keeps the desktop style's drawing of that box.
  if (box == nullptr || painter == nullptr || box->subControls.testFlag(SC_GroupBoxCheckBox)) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  const Theme& theme = currentTheme();
  const QRect r = box->rect;
  const QFontMetrics metrics = widget != nullptr ? widget->fontMetrics() : box->fontMetrics;
  const int h = metrics.height();
  const int line = std::max(1, theme.scale(1));
  // The top line runs at half the caption's height: at 8 for a font 16 px high in a box that
  // starts at 0.
  const int top = r.top() + h / 2;
  painter->save();
  painter->fillRect(QRect(r.left(), top, r.width(), line), theme.border);
  // QRect's bottom() and right() name the last pixel inside, so 1 is added before the line's
  // thickness comes off. For a box from 0 to 99 a 1 px line lies at 99 and a 2 px line starts at
  // 98.
  painter->fillRect(QRect(r.left(), r.bottom() + 1 - line, r.width(), line), theme.border);
  painter->fillRect(QRect(r.left(), top, line, r.bottom() + 1 - top), theme.border);
  painter->fillRect(QRect(r.right() + 1 - line, top, line, r.bottom() + 1 - top), theme.border);
  if (!box->text.isEmpty()) {
    const int inset = theme.scale(kGroupCaptionInset);
    // The inset comes off both sides, and a box narrower than that leaves a width of 0 rather than
    // a negative one.
    const QRect room(r.left() + inset, r.top(), std::max(0, r.width() - 2 * inset), h);
    const bool mnemonics = proxy()->styleHint(SH_UnderlineShortcut, option, widget) != 0;
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine |
                      (mnemonics ? Qt::TextShowMnemonic : Qt::TextHideMnemonic);
    // The flag tells Qt that an ampersand marks a shortcut letter and is not text to be measured.
    const QString shown = metrics.elidedText(box->text, Qt::ElideRight, room.width(), Qt::TextShowMnemonic);
    const QRect caption = metrics.boundingRect(room, flags, shown).intersected(room);
    const int pad = theme.scale(kGroupCaptionPad);
    // The caption sits on the window's own background, cut out of the top line.
    painter->fillRect(caption.adjusted(-pad, 0, pad, 0), box->palette.color(QPalette::Window));
    // With a widget, this is the font the metrics came from, so the text fits the gap measured for
    // it.
    painter->setFont(widget != nullptr ? widget->font() : painter->font());
    painter->setPen(box->state.testFlag(State_Enabled) ? theme.text : theme.textDisabled);
    painter->drawText(room, flags, shown);
  }
  painter->restore();
}

void createTooltipWindow(QLabel& tip) {
  // The resize below comes back here: a tip at the size it was given is shaped already.
  if (tip.property(kShapedSize).toSize() == tip.size()) return;
  const bool plain = tip.textFormat() == Qt::PlainText ||
                     (tip.textFormat() == Qt::AutoText && !Qt::mightBeRichText(tip.text()));
  int width = kTooltipMaxWidth;
  if (plain) {
    // Measured on the text, not on the tip: Qt may have wrapped it already at a width of its own.
    const int room = roomAroundText(tip);
    // A plain text that fits on one line keeps the size Qt gave the tip.
    if (textWidth(tip, kUnbounded) + room <= kTooltipMaxWidth) return;
    // The tip shrinks to its longest wrapped line. With a room of 10 the text wraps at 470: a
    // longest line of 455 gives a tip of 465, while a single word of 600 gives 610.
    width = textWidth(tip, kTooltipMaxWidth - room) + room;
  } else if (tip.width() <= kTooltipMaxWidth) {
    // Rich text is not measured here: up to the limit it stays as it is, and beyond it the tip
    // becomes exactly 480 wide.
    return;
  }
  tip.setWordWrap(true);
  const QSize size(width, tip.heightForWidth(width));
  // Stored before the resize: a visible tip gets its resize event inside resize(), and the test at
  // the top must already find the new size.
  tip.setProperty(kShapedSize, size);
  tip.resize(size);
}

void installTooltipStyle() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  // Theme::apply() calls this every time; once the style is in place there is nothing to do.
  if (dynamic_cast<TooltipStyle*>(QApplication::style()) != nullptr) return;
  // The base style goes in by name, not as an object, because setStyle() takes over the new style
  // and may delete the old one.
  QApplication::setStyle(new TooltipStyle(QApplication::style()->name()));
}

}  // namespace qv::ui
