#pragma once
// What closing the main window means: the running-work summary, the close decision and the texts of
// the close dialog. Plain functions, so the decision can be read and tested without a window.

#include <cstdint>
#include <string>

namespace qv::app {

struct RunningWork {
  std::uint64_t monitoredFiles = 0;
  std::uint64_t alertRules = 0;
  std::uint64_t terminalSessions = 0;
  std::uint64_t runningJobs = 0;
  std::uint64_t runningExports = 0;
  std::uint64_t unsavedDraft = 0;
  bool notificationIcon = false;
};

enum class CloseKind : std::uint8_t { HideToTray = 0, ExitNow = 1, Ask = 2 };

struct CloseDecision {
  CloseKind kind = CloseKind::ExitNow;
  std::u16string mainText;
  std::u16string content;
  bool offerTray = false;
  bool offerRemember = false;
  bool trayDefault = false;
  bool alertWording = false;
  // The dialog's icon: 2 a warning when something would be lost or alerts stop, else 0 none.
  std::uint8_t icon = 0;
};

// `closeAction` is general.closeAction (0 exit, 1 keep running in the notification area, 2 ask); a
// linked window passes 0.
CloseDecision closeChoice(const RunningWork& work, std::uint8_t closeAction, bool explicitExit);
std::u16string exitConsequencesText(const RunningWork& work);
// The exit question's main text while alerts run: "Closing Varnek stops 2 active alerts".
std::u16string closingAlertsText(std::uint64_t activeAlerts);
std::u16string runningWorkText(const RunningWork& work);

// The buttons of the close dialog.
inline constexpr int kCloseToTrayButton = 1001;
inline constexpr int kCloseExitButton = 1002;
inline constexpr int kCloseCancelButton = 2;

}  // namespace qv::app
