#pragma once
// The three pictures of the notification-area icon: the program's own, with a red mark while alerts
// are unread, and with a pause mark while all monitoring is paused.

#include <cstdint>

class QIcon;

namespace qv::app {

enum class TrayImage : std::uint8_t { normal = 0, unread = 1, paused = 2 };

// Drawn from the application's icon; the notifier asks again only when the picture changes.
QIcon trayImage(TrayImage image);

}  // namespace qv::app
