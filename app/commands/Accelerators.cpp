#include "app/commands/Accelerators.h"

#include <QShortcut>
#include <QWidget>

#include <algorithm>

#include "app/commands/ShortcutTable.h"

namespace qv::app {

namespace {

// Qt key and keypad flag of a virtual key; Key_unknown when there is none.
QKeyCombination qtKeyOf(std::uint16_t vk) {
  if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A)) return QKeyCombination(Qt::Key(vk));
  if (vk >= 0x70 && vk <= 0x87) return QKeyCombination(Qt::Key(Qt::Key_F1 + (vk - 0x70)));
  switch (vk) {
    case 0x09:
      return QKeyCombination(Qt::Key_Tab);
    case 0x13:
      return QKeyCombination(Qt::Key_Pause);
    case 0x21:
      return QKeyCombination(Qt::Key_PageUp);
    case 0x22:
      return QKeyCombination(Qt::Key_PageDown);
    case 0x23:
      return QKeyCombination(Qt::Key_End);
    case 0x24:
      return QKeyCombination(Qt::Key_Home);
    case 0x25:
      return QKeyCombination(Qt::Key_Left);
    case 0x26:
      return QKeyCombination(Qt::Key_Up);
    case 0x27:
      return QKeyCombination(Qt::Key_Right);
    case 0x28:
      return QKeyCombination(Qt::Key_Down);
    case 0x2D:
      return QKeyCombination(Qt::Key_Insert);
    case 0x2E:
      return QKeyCombination(Qt::Key_Delete);
    case 0x60:
      return QKeyCombination(Qt::KeypadModifier, Qt::Key_0);
    case 0x6B:
      return QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus);
    case 0x6D:
      return QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus);
    // The main keyboard's plus key is the one that gives "=" unshifted.
    case 0xBB:
      return QKeyCombination(Qt::Key_Equal);
    case 0xBC:
      return QKeyCombination(Qt::Key_Comma);
    case 0xBD:
      return QKeyCombination(Qt::Key_Minus);
    case 0xC0:
      return QKeyCombination(Qt::Key_QuoteLeft);
    case 0xDC:
      return QKeyCombination(Qt::Key_Backslash);
    default:
      return QKeyCombination(Qt::Key_unknown);
  }
}

// The sequence and the forms the same keys may arrive in: the plus key gives "+" when shifted
// (Ctrl+Shift+= is Ctrl++), and a keypad key may come without its keypad flag.
std::vector<QKeySequence> sequencesOf(const QKeySequence& sequence) {
  std::vector<QKeySequence> sequences{sequence};
  const QKeyCombination key = sequence[0];
  if (key.key() == Qt::Key_Equal)
    sequences.emplace_back(QKeyCombination(key.keyboardModifiers() | Qt::ShiftModifier, Qt::Key_Plus));
  if ((key.keyboardModifiers() & Qt::KeypadModifier) != 0)
    sequences.emplace_back(QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key()));
  return sequences;
}

}  // namespace

QKeySequence keySequenceOf(std::uint8_t modifiers, std::uint16_t virtualKey) {
  const QKeyCombination key = qtKeyOf(virtualKey);
  if (key.key() == Qt::Key_unknown) return {};
  Qt::KeyboardModifiers mods = key.keyboardModifiers();
  if (modifiers & kModCtrl) mods |= Qt::ControlModifier;
  if (modifiers & kModShift) mods |= Qt::ShiftModifier;
  if (modifiers & kModAlt) mods |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(mods, key.key()));
}

std::vector<AcceleratorRecord> buildAccelerators() {
  std::vector<AcceleratorRecord> records;
  records.reserve(acceleratorTable.size());
  for (const ShortcutEntry& entry : acceleratorTable) {
    records.push_back({std::uint8_t(entry.modifiers | kAccelVirtualKey), entry.virtualKey,
                       std::uint16_t(entry.commandId), keySequenceOf(entry.modifiers, entry.virtualKey)});
  }
  return records;
}

std::vector<QShortcut*> installAccelerators(QWidget* window, const std::vector<AcceleratorRecord>& records,
                                            const std::function<void(std::uint16_t)>& dispatch) {
  std::vector<QShortcut*> shortcuts;
  std::vector<QKeySequence> installed;
  const auto install = [&](const QKeySequence& sequence, std::uint16_t command, bool otherForm) {
    if (std::find(installed.begin(), installed.end(), sequence) != installed.end()) return;
    installed.push_back(sequence);
    auto* shortcut = new QShortcut(sequence, window);
    shortcut->setContext(Qt::WindowShortcut);
    // Repeats of a held key run the command again, as accelerators do.
    shortcut->setAutoRepeat(true);
    const auto run = [dispatch, command] { dispatch(command); };
    QObject::connect(shortcut, &QShortcut::activated, window, run);
    // The other forms of one key may match the same press (Ctrl++ from the keypad or shifted): it is
    // still that one command.
    if (otherForm) QObject::connect(shortcut, &QShortcut::activatedAmbiguously, window, run);
    shortcuts.push_back(shortcut);
  };
  // The table's keys first, in its order; then the other forms of them no entry takes.
  for (const AcceleratorRecord& record : records)
    if (!record.sequence.isEmpty()) install(record.sequence, record.command, false);
  for (const AcceleratorRecord& record : records) {
    if (record.sequence.isEmpty()) continue;
    const std::vector<QKeySequence> forms = sequencesOf(record.sequence);
    for (std::size_t i = 1; i < forms.size(); ++i) install(forms[i], record.command, true);
  }
  return shortcuts;
}

}  // namespace qv::app
