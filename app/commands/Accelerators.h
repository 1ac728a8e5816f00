#pragma once
// The accelerator table the main window translates keys with: the 52 shortcuts as records, each
// with the Qt key sequence that stands for its virtual key.

#include <QKeySequence>

#include <cstdint>
#include <functional>
#include <vector>

class QShortcut;
class QWidget;

namespace qv::app {

inline constexpr std::uint8_t kAccelVirtualKey = 0x01;  // every record names a virtual key

struct AcceleratorRecord {
  std::uint8_t flags;     // kAccelVirtualKey and the entry's modifier bits
  std::uint16_t key;      // virtual key
  std::uint16_t command;  // the entry's id, truncated to 16 bits
  QKeySequence sequence;  // what Qt reports for that key; empty for a key Qt has no name for
};

// One record per entry of the shortcut table, in table order.
std::vector<AcceleratorRecord> buildAccelerators();

// One window-wide shortcut per record that has a key sequence, each handing its command id to
// `dispatch`; the shortcuts belong to `window`. A key that several records share (none do) would
// be ambiguous to Qt, so the table keeps keys unique.
std::vector<QShortcut*> installAccelerators(QWidget* window, const std::vector<AcceleratorRecord>& records,
                                            const std::function<void(std::uint16_t)>& dispatch);

// The Qt key combination of a virtual key with modifier bits; empty when the key has no Qt match.
QKeySequence keySequenceOf(std::uint8_t modifiers, std::uint16_t virtualKey);

}  // namespace qv::app
