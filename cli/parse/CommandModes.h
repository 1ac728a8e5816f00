#pragma once
// The mode numbers of the command rows that share one handler: the command table gives each row its
// number, the handler copies it into the request and the command acts on it, so all three use these names.

#include <cstdint>

namespace qv::cli::modes {

inline constexpr std::uint8_t kUiOpenDialog = 0;
inline constexpr std::uint8_t kUiFolderDialog = 1;

inline constexpr std::uint8_t kMonitorList = 0;
inline constexpr std::uint8_t kMonitorAdd = 1;
inline constexpr std::uint8_t kMonitorRemove = 2;
inline constexpr std::uint8_t kMonitorEnable = 3;
inline constexpr std::uint8_t kMonitorDisable = 4;
inline constexpr std::uint8_t kMonitorPause = 5;
inline constexpr std::uint8_t kMonitorResume = 6;

inline constexpr std::uint8_t kAlertsList = 0;
inline constexpr std::uint8_t kAlertsAdd = 1;
inline constexpr std::uint8_t kAlertsRemove = 2;
inline constexpr std::uint8_t kAlertsEnable = 3;
inline constexpr std::uint8_t kAlertsDisable = 4;
inline constexpr std::uint8_t kAlertsHistory = 5;
inline constexpr std::uint8_t kAlertsClearHistory = 6;
inline constexpr std::uint8_t kAlertsOpen = 7;

inline constexpr std::uint8_t kRecentFiles = 0;
inline constexpr std::uint8_t kRecentFolders = 1;
inline constexpr std::uint8_t kRecentClearFiles = 2;
inline constexpr std::uint8_t kRecentClearFolders = 3;
inline constexpr std::uint8_t kRecentOpen = 4;

inline constexpr std::uint8_t kFavoritesList = 0;
inline constexpr std::uint8_t kFavoritesAdd = 1;
inline constexpr std::uint8_t kFavoritesRemove = 2;
inline constexpr std::uint8_t kFavoritesOpen = 3;

inline constexpr std::uint8_t kSettingsWindow = 0;
inline constexpr std::uint8_t kSettingsList = 1;
inline constexpr std::uint8_t kSettingsGet = 2;
inline constexpr std::uint8_t kSettingsSet = 3;
inline constexpr std::uint8_t kSettingsReset = 4;
inline constexpr std::uint8_t kSettingsResetAll = 5;

inline constexpr std::uint8_t kStartupStatus = 0;
inline constexpr std::uint8_t kStartupEnable = 1;
inline constexpr std::uint8_t kStartupDisable = 2;

// The rows about every integration at once carry the action (IntegrationRequest::action) as their mode.
inline constexpr std::uint8_t kIntegrationStatus = 0;
inline constexpr std::uint8_t kIntegrationRemove = 4;

inline constexpr std::uint8_t kEventLogList = 0;
inline constexpr std::uint8_t kEventLogOpen = 1;
inline constexpr std::uint8_t kEventLogQuery = 2;
// The events "eventlog query" shows without --last, --since or --all-history.
inline constexpr std::uint32_t kEventQueryDefaultCount = 100;
// The most events --last asks for.
inline constexpr std::uint32_t kMaxLastCount = 1'000'000;

inline constexpr std::uint8_t kFormatsList = 0;
inline constexpr std::uint8_t kFormatsDetect = 1;
inline constexpr std::uint8_t kFormatsResolve = 2;
inline constexpr std::uint8_t kConfigValidate = 3;
inline constexpr std::uint8_t kCustomList = 4;
inline constexpr std::uint8_t kCustomValidate = 5;
inline constexpr std::uint8_t kCustomImport = 6;
inline constexpr std::uint8_t kCustomExport = 7;
inline constexpr std::uint8_t kCustomExportAll = 8;
inline constexpr std::uint8_t kCustomRemove = 9;

// In the order of the window's message kinds the runner maps them to.
inline constexpr std::uint8_t kAppActivate = 0;
inline constexpr std::uint8_t kAppHide = 1;
inline constexpr std::uint8_t kAppTray = 2;
inline constexpr std::uint8_t kAppExit = 3;
inline constexpr std::uint8_t kAppStatus = 4;

inline constexpr std::uint8_t kDiagnosticsPrint = 0;
inline constexpr std::uint8_t kDiagnosticsCopy = 1;

inline constexpr std::uint8_t kKnowledgeList = 0;
inline constexpr std::uint8_t kKnowledgeGet = 1;
inline constexpr std::uint8_t kKnowledgeExport = 2;
inline constexpr std::uint8_t kKnowledgeVerify = 3;

}  // namespace qv::cli::modes
