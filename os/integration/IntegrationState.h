#pragma once
// The state of every item of the desktop integration and the choices the settings window made for
// them. Item states: 0 absent, 1 installed, 2 needs repair (it starts another executable), 3 disabled
// by the user (login start only).

#include <cstdint>

namespace qv {

struct IntegrationState {
  std::uint8_t autostart = 0;
  std::uint8_t startMode = 2;  // in the entry: 0 window shown, 1 minimized, 2 tray (2 without an entry)
  std::uint8_t openWith = 0;
  std::uint8_t submenu = 0;
  std::uint8_t menuEntry = 0;
  std::uint8_t desktop = 0;
  bool chooseAutostart = false;
  bool chooseOpenWith = false;
  bool chooseSubmenu = false;
  bool chooseMenuEntry = false;
  bool chooseDesktop = false;
  std::uint8_t chooseStartMode = 2;

  bool anyNeedsRepair() const {
    return autostart == 2 || openWith == 2 || submenu == 2 || menuEntry == 2 || desktop == 2;
  }
};

}  // namespace qv
