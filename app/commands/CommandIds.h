#pragma once
// The numeric command ids of the main window and the bands of generated entries. Menu items,
// shortcuts, toolbar buttons and context menus carry these ids, so the same id behaves the same
// wherever it comes from.

#include <cstdint>

namespace qv::app {

using CommandId = std::uint16_t;

// A band of consecutive ids, one per generated entry (index = id minus first).
struct CommandBand {
  CommandId first;
  CommandId last;
  constexpr bool contains(std::uint32_t id) const { return id >= first && id <= last; }
  constexpr std::uint32_t indexOf(std::uint32_t id) const { return id - first; }
};

// The two ranges the frame hands to its command dispatcher.
inline constexpr CommandBand kDispatchedCommands{40001, 40499};
inline constexpr CommandBand kDispatchedHighCommands{40500, 40880};
constexpr bool isDispatchedCommand(std::uint32_t id) {
  return kDispatchedCommands.contains(id) || kDispatchedHighCommands.contains(id);
}

inline constexpr CommandBand kEncodingBand{40070, 40077};
inline constexpr CommandId kEncodingAcceptedLast = 40079;  // the dispatcher takes indexes up to here
inline constexpr CommandBand kRecentFilesBand{40200, 40249};
inline constexpr CommandBand kRecentFoldersBand{40250, 40299};
inline constexpr int kRecentMenuMaxEntries = 20;
inline constexpr CommandId kViewAsAuto = 40400;
inline constexpr CommandBand kBuiltInFormatBand{40401, 40438};
inline constexpr CommandBand kBuiltInFormatRefreshBand{40401, 40499};
inline constexpr CommandBand kCustomFormatBand{40500, 40627};
inline constexpr CommandBand kMetricsViewBand{40653, 40686};
inline constexpr CommandBand kMetricsViewBand2{40732, 40742};
inline constexpr CommandBand kLinkedWindowBand{40700, 40731};
inline constexpr CommandBand kFavouriteFormatBand{40760, 40775};
inline constexpr CommandBand kRefreshModeBand{40776, 40791};
inline constexpr CommandBand kFollowModeBand{40796, 40830};
inline constexpr CommandBand kPreviousFilesBand{40832, 40868};
inline constexpr std::uint32_t kMoveToPaneBase = 57344;    // local to a tab's context menu
inline constexpr std::uint32_t kMoveToWindowBase = 57600;  // local to a tab's context menu
inline constexpr CommandBand kTabMenuLocalBand{59296, 59299};

// The poll intervals of 40778-40791, in milliseconds, in id order.
inline constexpr std::uint32_t kPollIntervalsMs[] = {500,   1000,   2000,   5000,   10000,  20000,   30000,
                                                     60000, 120000, 300000, 600000, 900000, 1800000, 3600000};
inline constexpr CommandId kRefreshAuto = 40776;
inline constexpr CommandId kRefreshEvent = 40777;
inline constexpr CommandId kRefreshPollFirst = 40778;

// Ids that code refers to by name; the menus carry many more, listed with their labels in the
// main menu's table.
namespace cmd {
inline constexpr CommandId kOpen = 40001;
inline constexpr CommandId kOpenFolder = 40002;
inline constexpr CommandId kClose = 40003;
inline constexpr CommandId kCloseAll = 40004;
inline constexpr CommandId kExport = 40005;
inline constexpr CommandId kExit = 40006;
inline constexpr CommandId kHideToTray = 40007;
inline constexpr CommandId kClearRecentFiles = 40008;
inline constexpr CommandId kClearRecentFolders = 40009;
inline constexpr CommandId kCopy = 40020;
inline constexpr CommandId kCopyWithLineNumbers = 40021;
inline constexpr CommandId kCopyVisibleLines = 40023;
inline constexpr CommandId kSelectAll = 40024;
inline constexpr CommandId kFind = 40025;
inline constexpr CommandId kFindNext = 40026;
inline constexpr CommandId kFindPrevious = 40027;
inline constexpr CommandId kGoLive = 40040;
inline constexpr CommandId kPause = 40041;
inline constexpr CommandId kGoToBeginning = 40042;
inline constexpr CommandId kGoToEnd = 40043;
inline constexpr CommandId kBiggerFont = 40047;
inline constexpr CommandId kSmallerFont = 40048;
inline constexpr CommandId kResetFontSize = 40049;
inline constexpr CommandId kExplorer = 40050;
inline constexpr CommandId kInspector = 40051;
inline constexpr CommandId kBuildFullLineIndex = 40056;
inline constexpr CommandId kNextAlert = 40057;
inline constexpr CommandId kPreviousAlert = 40058;
inline constexpr CommandId kToggleLive = 40061;
inline constexpr CommandId kInspectRecord = 40062;
inline constexpr CommandId kSplitRight = 40120;
inline constexpr CommandId kSplitDown = 40121;
inline constexpr CommandId kNextTab = 40123;
inline constexpr CommandId kPreviousTab = 40124;
inline constexpr CommandId kAddAlert = 40130;
inline constexpr CommandId kManageAlerts = 40131;
inline constexpr CommandId kPauseAllMonitoring = 40132;
inline constexpr CommandId kSettings = 40133;
inline constexpr CommandId kShowAlerts = 40134;
inline constexpr CommandId kAbout = 40140;
inline constexpr CommandId kHelp = 40141;
inline constexpr CommandId kKeyboardShortcutsHelp = 40142;
inline constexpr CommandId kOnlineHelp = 40143;
inline constexpr CommandId kWebsite = 40144;
inline constexpr CommandId kForensicModeHelp = 40878;
inline constexpr CommandId kTrayOpen = 40196;
inline constexpr CommandId kTrayExit = 40197;
inline constexpr CommandId kNextPane = 40304;
inline constexpr CommandId kPreviousPane = 40305;
inline constexpr CommandId kGoToLine = 40306;
inline constexpr CommandId kCopyLineNumber = 40315;
inline constexpr CommandId kCopyByteOffset = 40316;
inline constexpr CommandId kFollowPathname = 40317;
inline constexpr CommandId kFollowOriginalFile = 40318;
inline constexpr CommandId kMarkAlertsRead = 40323;
inline constexpr CommandId kBottomPanel = 40324;
inline constexpr CommandId kShowProblems = 40328;
inline constexpr CommandId kCopyCurrentLine = 40333;
inline constexpr CommandId kShowFullLine = 40340;
inline constexpr CommandId kNewTerminal = 40344;
inline constexpr CommandId kWordWrap = 40346;
inline constexpr CommandId kAdvancedSearch = 40646;
inline constexpr CommandId kPreviousRecord = 40690;
inline constexpr CommandId kNextRecord = 40691;
inline constexpr CommandId kGoToTime = 40692;
inline constexpr CommandId kReadFileTimes = 40693;
inline constexpr CommandId kNewLinkedWindow = 40694;
inline constexpr CommandId kShowMainWindow = 40700;
inline constexpr CommandId kAllowAiSaveFormats = 40750;
inline constexpr CommandId kNoCustomFormats = 40628;
inline constexpr CommandId kNoFavouriteFormats = 40753;
// The format menu's commands.
inline constexpr CommandId kReloadCustomFormats = 40629;
inline constexpr CommandId kOpenCustomFormatsFolder = 40630;
inline constexpr CommandId kCustomFormatStudio = 40631;
inline constexpr CommandId kNewCustomFormat = 40632;
inline constexpr CommandId kEditCustomFormat = 40633;
inline constexpr CommandId kCloneBuiltInFormat = 40634;
inline constexpr CommandId kSetFormatForFile = 40640;
inline constexpr CommandId kSetFormatForFolder = 40641;
inline constexpr CommandId kAddLocalFormatRule = 40642;
inline constexpr CommandId kEditLocalConfiguration = 40643;
inline constexpr CommandId kExplainFormatResolution = 40644;
inline constexpr CommandId kDetectFromContent = 40645;
inline constexpr CommandId kAddFavouriteFormat = 40751;
inline constexpr CommandId kManageFavouriteFormats = 40752;
inline constexpr CommandId kCreateFormatForLog = 40754;
inline constexpr CommandId kForensicLaunchCommand = 40876;
inline constexpr CommandId kForensicReport = 40877;
inline constexpr CommandId kRegexWorkbench = 40879;
inline constexpr CommandId kHelpSearchTopic = 40880;
}  // namespace cmd

// The toolbar's buttons, left to right.
inline constexpr CommandId kToolbarCommands[] = {cmd::kOpen,       cmd::kOpenFolder,  cmd::kExplorer,
                                                 cmd::kInspector,  cmd::kBottomPanel, cmd::kToggleLive,
                                                 cmd::kSplitRight, cmd::kAddAlert};

}  // namespace qv::app
