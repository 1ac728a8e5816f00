/*
 * Shows a modal message box and returns the button chosen and the state of the check box.
 * showMessageDlg constructs a CMessageDlg, whose constructor measures the texts, has
 * layoutMessageDlg turn the measures into rectangles and creates the child widgets in them. The
 * layout step touches no widget and learns text sizes only through the metrics callbacks. The
 * dialog closes through OnCommand or reject, and both fill result_ before the modal loop ends,
 * because showMessageDlg reads it right after exec().
 */
#include "ui/dialogs/MessageDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <climits>

#include "ui/base/DpiScale.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

// Pixels at 96 dpi.
constexpr int kMargin = 16;
constexpr int kTextWidth = 380;
constexpr int kIconSize = 32;
constexpr int kIconGap = 12;
constexpr int kParagraphGap = 6;
constexpr int kCheckboxGap = 14;
constexpr int kCheckboxHeight = 20;
constexpr int kButtonGap = 20;
constexpr int kButtonHeight = 26;
constexpr int kButtonPadding = 24;
constexpr int kButtonMinWidth = 84;
constexpr int kButtonSpacing = 8;
// The heading is the dialog font, semibold, 6/5 of its size.
constexpr int kHeadingSizeNumerator = 6;
constexpr int kHeadingSizeDenominator = 5;

// Plain rounding without the thin-line floor of scalePixels: at 120 dpi a button height of 26
// gives 32.5 and becomes 33.
int scaled(int pixelsAt96, std::uint32_t dpi) {
  return mulDiv(pixelsAt96, static_cast<int>(dpi), static_cast<int>(kBaseDpi));
}

// "&Copy" draws as "Copy", "&&" as "&".
QString withoutMnemonic(std::u16string_view caption) {
  // An "&" is skipped and the character after it taken as it is, so the second of "&&" survives. A
  // lone "&" at the end has nothing after it and is kept.
  QString shown;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    shown += QChar(caption[i]);
  }
  return shown;
}

QFont headingFontOf(const QFont& base) {
  QFont font = base;
  font.setWeight(QFont::DemiBold);
  // A QFont whose size was set in points reports a pixel size of -1, so the unit in use has to be
  // scaled. Pixel sizes are cut to whole numbers: 13 px gives 78 / 5 = 15.
  if (base.pixelSize() > 0)
    font.setPixelSize(base.pixelSize() * kHeadingSizeNumerator / kHeadingSizeDenominator);
  else
    font.setPointSizeF(base.pointSizeF() * kHeadingSizeNumerator / kHeadingSizeDenominator);
  return font;
}

int paragraphHeightIn(const QFont& font, std::u16string_view text, int width) {
  if (text.empty()) return 0;
  const QFontMetrics metrics(font);
  // The height is practically unbounded so that only the width forces wrapping; half of INT_MAX
  // leaves room for sums on the rectangle's edges.
  return metrics.boundingRect(QRect(0, 0, width, INT_MAX / 2), Qt::TextWordWrap, toQString(text)).height();
}

QIcon iconOf(std::uint8_t kind) {
  const QStyle::StandardPixmap pixmap = kind == 2   ? QStyle::SP_MessageBoxWarning
                                        : kind == 3 ? QStyle::SP_MessageBoxCritical
                                                    : QStyle::SP_MessageBoxInformation;
  return QApplication::style()->standardIcon(pixmap);
}

}  // namespace

MessageDlgOptions::MessageDlgOptions() : title(u"Varnek") {}

// Both the layout and the widget creation take their list from here, which is why index i means
// the same button in each.
std::vector<MessageDlgButton> shownButtons(const MessageDlgOptions& options) {
  std::vector<MessageDlgButton> buttons = options.buttons;
  if (options.addCancel) buttons.push_back({kIdCancel, u"Cancel"});
  return buttons;
}

// Stacks heading, body, check box and button row from the top, with y as the running lower edge.
// paragraphHeight and captionWidth must be set, as they are called unconditionally when there are
// texts and buttons to measure; checkboxSize may be empty. At 96 dpi with an icon, the text starts
// at 16 + 32 + 12 = 60 and ends at 440, which makes the client area 456 wide unless the check box
// or the buttons need more.
MessageDlgLayout layoutMessageDlg(const MessageDlgOptions& options, std::uint32_t dpi,
                                  const MessageDlgMetrics& metrics) {
  MessageDlgLayout layout;
  const int m = scaled(kMargin, dpi);
  const int w = scaled(kTextWidth, dpi);
  const int s = scaled(kIconSize, dpi);
  int x = m;
  if (options.icon != 0) {
    layout.hasIcon = true;
    layout.icon = QRect(m, m, s, s);
    x = m + s + scaled(kIconGap, dpi);
  }
  int y = m;
  const int headingHeight = metrics.paragraphHeight(options.heading, true, w);
  if (headingHeight > 0) {
    layout.heading = QRect(x, y, w, headingHeight);
    y += headingHeight;
  }
  const int bodyHeight = metrics.paragraphHeight(options.text, false, w);
  if (bodyHeight > 0) {
    // The gap separates heading from body, so a body on its own starts right at the margin.
    if (headingHeight > 0) y += scaled(kParagraphGap, dpi);
    layout.body = QRect(x, y, w, bodyHeight);
    y += bodyHeight;
  }
  // The buttons never overlap the icon.
  if (layout.hasIcon) y = std::max(y, m + s);
  int textRight = x + w;
  if (!options.checkboxText.empty()) {
    y += scaled(kCheckboxGap, dpi);
    // The check box is as wide as its text needs: it does not wrap, and a cut text hides its meaning.
    const QSize needed = metrics.checkboxSize ? metrics.checkboxSize(options.checkboxText) : QSize();
    // Without a callback the size is QSize(), which is -1 by -1, so both maximums fall back to the
    // text width and the standard height.
    const int height = std::max(scaled(kCheckboxHeight, dpi), needed.height());
    layout.checkbox = QRect(x, y, std::max(w, needed.width()), height);
    textRight = std::max(textRight, x + layout.checkbox.width());
    y += height;
  }

  const std::vector<MessageDlgButton> buttons = shownButtons(options);
  const int spacing = scaled(kButtonSpacing, dpi);
  std::vector<int> widths;
  int row = 0;
  for (const MessageDlgButton& button : buttons) {
    const int width = std::max(metrics.captionWidth(button.caption) + scaled(kButtonPadding, dpi),
                               scaled(kButtonMinWidth, dpi));
    widths.push_back(width);
    row += width;
  }
  // Spacing lies only between buttons. The check also keeps the unsigned size() - 1 from wrapping
  // when there are none.
  if (buttons.size() > 1) row += spacing * static_cast<int>(buttons.size() - 1);
  // The wider of the text column and the button row decides, so long captions widen the dialog
  // instead of being cut.
  const int clientWidth = std::max(textRight + m, row + 2 * m);
  y += scaled(kButtonGap, dpi);
  const int buttonHeight = scaled(kButtonHeight, dpi);
  // The row is right-aligned: in a client area of 456, two buttons of 84 with a gap of 8 make 176
  // and start at 456 - 176 - 16 = 264.
  int left = clientWidth - row - m;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    layout.buttons.emplace_back(buttons[i].id, QRect(left, y, widths[i], buttonHeight));
    left += widths[i] + spacing;
  }
  layout.client = QSize(clientWidth, y + buttonHeight + m);
  return layout;
}

// options_ is a reference and not a copy, so the options must outlive the dialog. showMessageDlg
// meets this, since its caller's object lives until exec() has returned.
CMessageDlg::CMessageDlg(QWidget* owner, const MessageDlgOptions& options)
    : QDialog(owner), options_(options) {
  setModal(true);
  OnInitDialog();
}

// With duplicate ids the first one wins. OnCommand also uses the null result to recognise ids that
// the dialog does not have.
QPushButton* CMessageDlg::button(int id) const {
  for (const auto& [buttonId, button] : buttons_)
    if (buttonId == id) return button;
  return nullptr;
}

void CMessageDlg::OnInitDialog() {
  // Light or dark with the window, now and on a later switch.
  currentTheme().registerThemedWindow(this);
  setWindowTitle(toQString(options_.title));
  const QFont dialogFont = font();
  const QFont headingFont = headingFontOf(dialogFont);
  // A theme dpi of 0 would shrink every measure to nothing, so 96 stands in for it.
  const std::uint32_t dpi = currentTheme().dpi != 0 ? currentTheme().dpi : kBaseDpi;
  MessageDlgMetrics metrics;
  // The callbacks capture the local fonts by reference, which holds because layoutMessageDlg uses
  // them before this function returns.
  metrics.paragraphHeight = [&](std::u16string_view text, bool heading, int width) {
    return paragraphHeightIn(heading ? headingFont : dialogFont, text, width);
  };
  metrics.captionWidth = [&](std::u16string_view caption) {
    return QFontMetrics(dialogFont).horizontalAdvance(withoutMnemonic(caption));
  };
  // A throwaway check box gives the true size under the current style, including the indicator and
  // its gap, which font metrics alone would miss.
  metrics.checkboxSize = [&](std::u16string_view text) {
    QCheckBox probe(toQString(text));
    probe.setFont(dialogFont);
    return probe.sizeHint();
  };
  const MessageDlgLayout layout = layoutMessageDlg(options_, dpi, metrics);

  if (layout.hasIcon) {
    auto* icon = new QLabel(this);
    icon->setPixmap(iconOf(options_.icon).pixmap(layout.icon.size()));
    icon->setGeometry(layout.icon);
  }
  const auto addParagraph = [&](const std::u16string& text, const QFont& paragraphFont, const QRect& place) {
    // The layout leaves the rectangle empty for a missing text, and then no label is made.
    if (place.isEmpty()) return;
    auto* label = new QLabel(toQString(text), this);
    // Keeps Qt from guessing rich text, so a message containing "<b>" shows those characters
    // literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(paragraphFont);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setGeometry(place);
  };
  addParagraph(options_.heading, headingFont, layout.heading);
  addParagraph(options_.text, dialogFont, layout.body);
  if (!layout.checkbox.isEmpty()) {
    checkBox_ = new QCheckBox(toQString(options_.checkboxText), this);
    checkBox_->setGeometry(layout.checkbox);
  }
  const std::vector<MessageDlgButton> buttons = shownButtons(options_);
  QPushButton* defaultButton = nullptr;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    auto* button = new QPushButton(toQString(buttons[i].caption), this);
    button->setGeometry(layout.buttons[i].second);
    // Push buttons in a QDialog are auto-default, and Enter would press whichever has the focus.
    // Turned off, Enter goes to the chosen default button, while Space still presses the focused
    // one.
    button->setAutoDefault(false);
    const int id = buttons[i].id;
    // The id is captured by value because the lambda runs long after the loop variable is gone.
    connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
    buttons_.emplace_back(id, button);
    if (id == options_.defaultButton && defaultButton == nullptr) defaultButton = button;
  }
  // The children sit at absolute positions without a Qt layout, so a resized dialog would not
  // rearrange them.
  setFixedSize(layout.client);
  // Centred over the owner's top-level window. This must follow setFixedSize, since rect() has to
  // have its final size; without an owner the position is left to Qt.
  if (QWidget* top = parentWidget() != nullptr ? parentWidget()->window() : nullptr)
    move(top->geometry().center() - rect().center());
  // No button matches when, for instance, the default is still Cancel but addCancel is off and
  // none is listed; the dialog then simply has no preset default.
  if (defaultButton != nullptr) {
    defaultButton->setDefault(true);
    defaultButton->setFocus();
  }
}

void CMessageDlg::OnCommand(int id) {
  // Any listed id closes; Cancel always does.
  if (id != kIdCancel && button(id) == nullptr) return;
  // Stored before done() ends the modal loop, and the tick is recorded whichever button was
  // pressed.
  result_ = {id, checkBox_ != nullptr && checkBox_->isChecked()};
  done(id == kIdCancel ? QDialog::Rejected : QDialog::Accepted);
}

void CMessageDlg::reject() {
  // Esc and the close box answer Cancel, with the check box as it stands.
  result_ = {kIdCancel, checkBox_ != nullptr && checkBox_->isChecked()};
  QDialog::reject();
}

MessageDlgResult showMessageDlg(QWidget* owner, const MessageDlgOptions& options) {
  // Without a widget application no dialog can be made: that reads as Cancel.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return {};
  CMessageDlg dialog(owner, options);
  dialog.exec();
  // This result() is the class's own and hides QDialog::result(), so it returns the button id and
  // tick, not the accepted or rejected code.
  return dialog.result();
}

void showOkMessage(QWidget* owner, std::u16string_view title, std::u16string_view heading,
                   std::u16string_view text, std::uint8_t icon) {
  MessageDlgOptions options;
  options.title = title;
  options.heading = heading;
  options.text = text;
  options.icon = icon;
  options.buttons = {{kIdOk, u"OK"}};
  options.defaultButton = kIdOk;
  // Esc and the close box still work without a Cancel button, as they go through reject(). The
  // answer is dropped because nothing depends on it.
  options.addCancel = false;
  showMessageDlg(owner, options);
}

}  // namespace qv::ui
