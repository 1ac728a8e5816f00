#include "ui/theme/PrepareDialog.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <algorithm>

#include "ui/theme/ControlTheme.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

constexpr const char* kPreparedProperty = "Varnek.DialogPrepared";
constexpr const char* kCentreProperty = "Varnek.DialogCentred";

// The work area of the screen the dialog opens on: its owner's, else its own.
QRect workArea(const QWidget& dialog) {
  const QWidget* owner = dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr;
  QScreen* screen = owner != nullptr ? owner->screen() : dialog.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

// Places the dialog when it is shown, once its layout has given it its size: centred on its owner when
// asked, and always wholly on the work area, shrunk to it when larger.
void place(QWidget& dialog) {
  const QRect work = workArea(dialog);
  if (work.isEmpty()) return;
  // The frame's margins, known only once the window has a native frame; zero before.
  const QRect frame = dialog.frameGeometry();
  const int extraWidth = frame.width() - dialog.width();
  const int extraHeight = frame.height() - dialog.height();
  const QSize room(std::max(1, work.width() - extraWidth), std::max(1, work.height() - extraHeight));
  if (dialog.width() > room.width() || dialog.height() > room.height()) {
    const QSize fitted = dialog.size().boundedTo(room);
    dialog.setMinimumSize(dialog.minimumSize().boundedTo(fitted));
    dialog.resize(fitted);
  }
  QRect placed = dialog.frameGeometry();
  const QWidget* owner = dialog.parentWidget() != nullptr ? dialog.parentWidget()->window() : nullptr;
  if (dialog.property(kCentreProperty).toBool() && owner != nullptr)
    placed.moveCenter(owner->frameGeometry().center());
  placed.moveLeft(
      std::clamp(placed.left(), work.left(), std::max(work.left(), work.right() - placed.width() + 1)));
  placed.moveTop(
      std::clamp(placed.top(), work.top(), std::max(work.top(), work.bottom() - placed.height() + 1)));
  dialog.move(placed.topLeft());
}

class DialogPlacer : public QObject {
 public:
  explicit DialogPlacer(QWidget& dialog) : QObject(&dialog), dialog_(dialog) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Show comes after the layout sized the dialog and before the window is mapped.
    if (watched == &dialog_ && event->type() == QEvent::Show && !dialog_.isMinimized() &&
        !dialog_.isMaximized())
      place(dialog_);
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget& dialog_;
};

// The text without its mnemonic mark, with "&&" as the "&" it stands for.
QString withoutMnemonic(const QString& text) {
  QString plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

// The first control after the label in the tab order that takes the focus by Tab, inside the root.
QWidget* controlAfter(QLabel& label, const QWidget& root) {
  // The chain runs round through the window: the window itself ends the part after the label.
  for (QWidget* next = label.nextInFocusChain(); next != nullptr && next != &label && next != label.window();
       next = next->nextInFocusChain()) {
    if (!root.isAncestorOf(next) || qobject_cast<QLabel*>(next) != nullptr) continue;
    if ((next->focusPolicy() & Qt::TabFocus) != 0) return next;
  }
  return nullptr;
}

}  // namespace

bool hasMnemonic(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] != u'&') return true;
    ++i;
  }
  return false;
}

void connectLabelMnemonics(QWidget& root) {
  for (QLabel* label : root.findChildren<QLabel*>()) {
    if (label->buddy() != nullptr || label->textFormat() == Qt::RichText || !label->text().contains(u'&'))
      continue;
    QWidget* control = hasMnemonic(label->text()) ? controlAfter(*label, root) : nullptr;
    if (control != nullptr)
      label->setBuddy(control);
    else
      label->setText(withoutMnemonic(label->text()));
  }
}

void prepareDialog(QWidget* dialog, bool centre) {
  if (dialog == nullptr) return;
  Theme& theme = currentTheme();
  if (!dialog->property(kPreparedProperty).toBool()) {
    dialog->setProperty(kPreparedProperty, true);
    // Registered, the dialog takes the theme's palette now and again at every switch while it lives.
    theme.registerThemedWindow(dialog);
    if (dialog->isWindow()) dialog->installEventFilter(new DialogPlacer(*dialog));
  }
  for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
    applyControlTheme(theme, view, ControlKind::ListView);
  connectLabelMnemonics(*dialog);
  if (centre) dialog->setProperty(kCentreProperty, true);
  // A dialog prepared as it shows is placed now; one not yet shown when it shows.
  if (dialog->isVisible() && dialog->isWindow()) place(*dialog);
  dialog->update();
}

}  // namespace qv::ui
