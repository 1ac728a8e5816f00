#include "ui/theme/PrepareDialog.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QVariant>
#include <QWidget>

#include "ui/theme/ControlTheme.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

constexpr const char* kPreparedProperty = "Varnek.DialogPrepared";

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
  }
  for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
    applyControlTheme(theme, view, ControlKind::ListView);
  connectLabelMnemonics(*dialog);
  if (centre) {
    if (const QWidget* owner =
            dialog->parentWidget() != nullptr ? dialog->parentWidget()->window() : nullptr) {
      QRect place = dialog->frameGeometry();
      place.moveCenter(owner->frameGeometry().center());
      dialog->move(place.topLeft());
    }
  }
  dialog->update();
}

}  // namespace qv::ui
