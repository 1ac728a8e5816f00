/*
 * Posts numbered frame messages and recovers the number from an event's type.
 */
#include "app/framehost/events/FrameMessages.h"

#include <QCoreApplication>

namespace qv::app {

// Gaps pass too: User + 8 gives 8, though no message has it.
int frameMessageNumber(QEvent::Type type) {
  const int number = static_cast<int>(type) - QEvent::User;
  return number >= 1 && number <= kFrameMessageLast ? number : 0;
}

// Qt's event queue owns the event and deletes it.
void postFrameMessage(QObject* frame, FrameMessage message, std::uint64_t value) {
  if (frame != nullptr) QCoreApplication::postEvent(frame, new FrameMessageEvent(message, value));
}

}  // namespace qv::app
