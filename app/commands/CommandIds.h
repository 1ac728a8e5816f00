/*
 * Gives every command a fixed 16-bit number and groups some of them into bands, where an entry's
 * position is its id minus the band's first. A handler asks contains before it uses indexOf, and
 * isDispatchedCommand separates the ids meant for the dispatcher from those local to a tab's
 * context menu. Many names in cmd lie inside a band or mark its edge, so a changed number, band or
 * order has to be checked against both places.
 */
#pragma once
// The numeric command ids of the main window and the bands of generated entries. Menu items,
// shortcuts, toolbar buttons and context menus carry these ids, so the same id behaves the same
// wherever it comes from.

#include <cstdint>

namespace qv::app {

using CommandId = std::uint16_t;

// A band of consecutive ids, one per generated entry (index = id minus first).
struct CommandBand {
  // Both ends are included: 40070 to 40077 holds eight ids, not seven.
  CommandId first;
  CommandId last;
  // Takes 32 bits so that a wide value is compared whole. Cut to 16 bits, 105606 would turn into
  // 40070 and pass for the first encoding.
  constexpr bool contains(std::uint32_t id) const { return id >= first && id <= last; }
  // Holds only for an id that contains accepts. 40072 in the encoding band gives 2, but 40069
  // would wrap around to 4294967295, since the result is unsigned.
  constexpr std::uint32_t indexOf(std::uint32_t id) const { return id - first; }
};

// The two ranges the frame hands to its command dispatcher.
inline constexpr CommandBand kDispatchedCommands{40001, 40499};
// Begins right after the first range, so together they accept 40001 to 40880 without a gap. An id
// above 40880 is not dispatched until this end is raised.
inline constexpr CommandBand kDispatchedHighCommands{40500, 40880};
constexpr bool isDispatchedCommand(std::uint32_t id) {
  return kDispatchedCommands.contains(id) || kDispatchedHighCommands.contains(id);
}

// Eight ids, matched one for one by the names from kEncodingAutoDetect to
// kEncodingWesternEuropean.
inline constexpr CommandBand kEncodingBand{40070, 40077};
// Two ids beyond the band, so indexes 8 and 9 are accepted although no encoding is named for them
// here.
inline constexpr CommandId kEncodingAcceptedLast = 40079;  // the dispatcher takes indexes up to here
// Fifty ids, as in the folder band that follows directly. An index of 50 here would be 40250, the
// first recent folder.
inline constexpr CommandBand kRecentFilesBand{40200, 40249};
inline constexpr CommandBand kRecentFoldersBand{40250, 40299};
// Stays below the fifty ids of either recent band; a larger maximum than that would run into the
// neighbouring ids.
inline constexpr int kRecentMenuMaxEntries = 20;
// One below the built-in band, so automatic choice is not taken for the format with index 0.
inline constexpr CommandId kViewAsAuto = 40400;
inline constexpr CommandBand kBuiltInFormatBand{40401, 40438};
// Shares its first id with the built-in band but runs on to 40499, the last id before the custom
// formats. Every built-in id is in both bands, so the index of a format is the same in either.
inline constexpr CommandBand kBuiltInFormatRefreshBand{40401, 40499};
// Room for 128 formats, indexes 0 to 127. The next id, 40628, is already kNoCustomFormats.
inline constexpr CommandBand kCustomFormatBand{40500, 40627};
// Runs from kMetricsSearchRange to kResetAllSeriesToAuto.
inline constexpr CommandBand kMetricsViewBand{40653, 40686};
// The metrics ids continue here because 40687 to 40731 are used for other commands. A test for all
// of them has to ask both bands.
inline constexpr CommandBand kMetricsViewBand2{40732, 40742};
// The two ends have names of their own, kShowMainWindow at index 0 and kThisLinkedWindow at index
// 31, which leaves 40701 to 40730, thirty ids, between them.
inline constexpr CommandBand kLinkedWindowBand{40700, 40731};
inline constexpr CommandBand kFavouriteFormatBand{40760, 40775};
// Sixteen ids: automatic, event, then the fourteen poll intervals.
inline constexpr CommandBand kRefreshModeBand{40776, 40791};
// Holds more than one kind of entry: from kFollowDepthDefault on, the ids are named for a depth.
// Passing contains alone does not make an id a mode.
inline constexpr CommandBand kFollowModeBand{40796, 40830};
// Starts with five single commands, 40832 to 40836, followed by two runs of sixteen ids. An index
// from this band is therefore not the number of a previous generation.
inline constexpr CommandBand kPreviousFilesBand{40832, 40868};
// The pane ids have 256 numbers before kMoveToWindowBase begins. Pane index 255 is 57599; index
// 256 would read as the first window.
inline constexpr std::uint32_t kMoveToPaneBase = 57344;    // local to a tab's context menu
inline constexpr std::uint32_t kMoveToWindowBase = 57600;  // local to a tab's context menu
// Four ids above both move bases and outside the dispatched ranges, so isDispatchedCommand rejects
// them as well.
inline constexpr CommandBand kTabMenuLocalBand{59296, 59299};

// The poll intervals of 40778-40791, in milliseconds, in id order.
inline constexpr std::uint32_t kPollIntervalsMs[] = {500,   1000,   2000,   5000,   10000,  20000,   30000,
                                                     60000, 120000, 300000, 600000, 900000, 1800000, 3600000};
inline constexpr CommandId kRefreshAuto = 40776;
inline constexpr CommandId kRefreshEvent = 40777;
// Subtract this from an id to index kPollIntervalsMs: 40780 gives 2, which is 2000 ms. The table
// has fourteen values, so 40791 is the last id with an interval; a new interval needs an id after
// it, and 40792 is taken.
inline constexpr CommandId kRefreshPollFirst = 40778;

// Every id the code uses, by name: nothing outside this file spells a command id as a number
// (scripts/check-layers refuses one), so the same number cannot mean two things in two places.
namespace cmd {
// The lowest id that the dispatcher accepts. The names below are not in numeric order, and two
// names with one value still compile unless they meet as cases of the same switch, so search for a
// number before using it.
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
// The tray ids stop short of 40200, where the recent files begin.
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
// First of seven ids in a row, up to kExpandSelectionToFullLines, that dispatchEditCommand passes
// to runLineCommand as one band. A command placed among them goes the same way.
inline constexpr CommandId kCopyCurrentLine = 40333;
// Directly after the line-copy band and not part of it.
inline constexpr CommandId kShowFullLine = 40340;
inline constexpr CommandId kNewTerminal = 40344;
inline constexpr CommandId kWordWrap = 40346;
inline constexpr CommandId kAdvancedSearch = 40646;
inline constexpr CommandId kPreviousRecord = 40690;
inline constexpr CommandId kNextRecord = 40691;
inline constexpr CommandId kGoToTime = 40692;
inline constexpr CommandId kReadFileTimes = 40693;
inline constexpr CommandId kNewLinkedWindow = 40694;
// Also the first id of kLinkedWindowBand, so a handler that tests the band has to tell index 0
// apart from a linked window.
inline constexpr CommandId kShowMainWindow = 40700;
inline constexpr CommandId kAllowAiSaveFormats = 40750;
// One past the custom band, so it is never taken for a format entry.
inline constexpr CommandId kNoCustomFormats = 40628;
// Lies before the favourite band, which starts at 40760, and so has no index in it.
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
// Equal to the last id of kDispatchedHighCommands: the dispatched ranges are full up to their end
// here.
inline constexpr CommandId kHelpSearchTopic = 40880;
// The rest of the ids code refers to, by number.
inline constexpr CommandId kFindInAllOpenFiles = 40028;
inline constexpr CommandId kCopyFilePath = 40030;
inline constexpr CommandId kLineNumbers = 40044;
inline constexpr CommandId kObservationTime = 40045;
inline constexpr CommandId kFocusExplorer = 40052;
inline constexpr CommandId kThemeFollowDesktop = 40053;
inline constexpr CommandId kThemeLight = 40054;
inline constexpr CommandId kThemeDark = 40055;
// Index 0 of kEncodingBand. The names that follow keep the band's order, so kEncodingUtf16Be is
// index 3; swapping two numbers changes which index each encoding has.
inline constexpr CommandId kEncodingAutoDetect = 40070;
inline constexpr CommandId kEncodingUtf8 = 40071;
inline constexpr CommandId kEncodingUtf16Le = 40072;
inline constexpr CommandId kEncodingUtf16Be = 40073;
inline constexpr CommandId kEncodingAnsi = 40074;
inline constexpr CommandId kEncodingOem = 40075;
inline constexpr CommandId kEncodingCentralEuropean = 40076;
inline constexpr CommandId kEncodingWesternEuropean = 40077;
inline constexpr CommandId kCloseSplit = 40122;
inline constexpr CommandId kCopyEventMessage = 40150;
inline constexpr CommandId kCopyEventLine = 40151;
inline constexpr CommandId kCopyEventFields = 40152;
inline constexpr CommandId kCopyEventXml = 40153;
inline constexpr CommandId kCopyEventId = 40154;
inline constexpr CommandId kCopyEventProvider = 40155;
inline constexpr CommandId kToggleEventMonitoring = 40156;
inline constexpr CommandId kEditEventFilter = 40157;
inline constexpr CommandId kShowOnlyProvider = 40158;
inline constexpr CommandId kShowOnlyEventId = 40159;
inline constexpr CommandId kShowOnlyLevel = 40160;
inline constexpr CommandId kClearEventFilter = 40161;
inline constexpr CommandId kRefreshEvents = 40162;
inline constexpr CommandId kEventProperties = 40163;
// The five history choices are consecutive, 40164 to 40168.
inline constexpr CommandId kEventHistoryLiveOnly = 40164;
inline constexpr CommandId kEventHistoryLast100 = 40165;
inline constexpr CommandId kEventHistoryLast1000 = 40166;
inline constexpr CommandId kEventHistoryLast10000 = 40167;
inline constexpr CommandId kEventHistoryAll = 40168;
inline constexpr CommandId kExportEvents = 40169;
inline constexpr CommandId kCollapseExplorer = 40300;
inline constexpr CommandId kCollapseInspector = 40301;
inline constexpr CommandId kFocusInspector = 40302;
inline constexpr CommandId kFocusViewer = 40303;
inline constexpr CommandId kRevealInExplorer = 40307;
inline constexpr CommandId kMonitorInBackground = 40309;
inline constexpr CommandId kCopyFileName = 40310;
inline constexpr CommandId kOpenContainingFolder = 40311;
inline constexpr CommandId kFileProperties = 40312;
inline constexpr CommandId kCloseOtherTabs = 40313;
inline constexpr CommandId kCloseTabsToTheRight = 40314;
inline constexpr CommandId kMaximizeBottomPanel = 40325;
inline constexpr CommandId kSearchResultsView = 40326;
inline constexpr CommandId kOutputView = 40327;
inline constexpr CommandId kJobsView = 40329;
inline constexpr CommandId kToolbar = 40330;
inline constexpr CommandId kHighlightCurrentLine = 40331;
inline constexpr CommandId kRecordView = 40332;
inline constexpr CommandId kCopyFullSelectedLines = 40334;
inline constexpr CommandId kCopyFullSelectedLinesNumbered = 40335;
inline constexpr CommandId kCopyLineStartToCaret = 40336;
inline constexpr CommandId kCopyCaretToLineEnd = 40337;
inline constexpr CommandId kSelectLine = 40338;
inline constexpr CommandId kExpandSelectionToFullLines = 40339;
inline constexpr CommandId kCopyRecord = 40341;
inline constexpr CommandId kExportRecord = 40342;
inline constexpr CommandId kTerminalView = 40343;
inline constexpr CommandId kTerminalInFileFolder = 40345;
inline constexpr CommandId kSystemView = 40347;
// These three run opposite to general.closeAction, where 0 is exit and 2 is ask. The offset from
// this id is therefore not the setting's value: kWhenClosingExit has offset 2 but stands for 0.
inline constexpr CommandId kWhenClosingAsk = 40348;
inline constexpr CommandId kWhenClosingMinimize = 40349;
inline constexpr CommandId kWhenClosingExit = 40350;
inline constexpr CommandId kCollapseBottomPanel = 40353;
inline constexpr CommandId kAdvancedSearchView = 40647;
inline constexpr CommandId kMetricsPanel = 40648;
inline constexpr CommandId kAddCounters = 40649;
inline constexpr CommandId kOpenHostBasicsMetrics = 40650;
inline constexpr CommandId kOpenProcessDiagnosticsMetrics = 40651;
inline constexpr CommandId kShowMetricsAroundTime = 40652;
inline constexpr CommandId kMetricsSearchRange = 40653;
inline constexpr CommandId kMetricsZoomIn = 40654;
inline constexpr CommandId kMetricsZoomOut = 40655;
// The next name is 40662, so 40657 to 40661 have no name here. Treat them as part of this run, not
// as free numbers.
inline constexpr CommandId kMetricsSpanFirst = 40656;
inline constexpr CommandId kMetricsLanePerUnit = 40662;
inline constexpr CommandId kMetricsFitPercentLanes = 40663;
inline constexpr CommandId kMetricsClearCursorAndRange = 40664;
inline constexpr CommandId kMetricsHideSelectedSeries = 40665;
inline constexpr CommandId kMetricsShowAllSeries = 40666;
inline constexpr CommandId kMetricsRemoveSelectedSeries = 40667;
inline constexpr CommandId kMetricsCopyValues = 40668;
// Followed by four ids without a name, 40671 to 40674, before kSaveMetricSet.
inline constexpr CommandId kMetricsIntervalFirst = 40670;
inline constexpr CommandId kSaveMetricSet = 40675;
inline constexpr CommandId kOpenPanelMetricsView = 40676;
inline constexpr CommandId kOpenMetricSet = 40681;
inline constexpr CommandId kSaveToMetricSet = 40682;
inline constexpr CommandId kRevertMetricSet = 40683;
inline constexpr CommandId kSeriesColorAuto = 40684;
inline constexpr CommandId kSeriesColorCustom = 40685;
inline constexpr CommandId kResetAllSeriesToAuto = 40686;
// First id after kMetricsViewBand, so the three counter-name choices fall outside both metrics
// bands.
inline constexpr CommandId kCounterNamesSystem = 40687;
inline constexpr CommandId kCounterNamesEnglish = 40688;
inline constexpr CommandId kCounterNamesBoth = 40689;
inline constexpr CommandId kOpenCopyInNewWindow = 40695;
inline constexpr CommandId kLinkedExitAsk = 40696;
inline constexpr CommandId kLinkedExitClose = 40697;
inline constexpr CommandId kLinkedExitLeaveRunning = 40698;
// Last id of kLinkedWindowBand; a longer list of windows would reach it.
inline constexpr CommandId kThisLinkedWindow = 40731;
// Ten palette entries up to kSeriesPaletteLast, so 40735 is the entry with index 3.
inline constexpr CommandId kSeriesPaletteFirst = 40732;
inline constexpr CommandId kSeriesPaletteLast = 40741;
// Inside kMetricsViewBand2 but past the palette, so the band alone does not prove that an id is a
// colour.
inline constexpr CommandId kSeriesName = 40742;
inline constexpr CommandId kAllowAiAccess = 40743;
inline constexpr CommandId kMoveTabToNewSplitLeft = 40744;
inline constexpr CommandId kMoveTabToNewSplitRight = 40745;
inline constexpr CommandId kMoveTabToNewSplitTop = 40746;
inline constexpr CommandId kMoveTabToNewSplitBottom = 40747;
inline constexpr CommandId kMoveTabToNewWindow = 40748;
inline constexpr CommandId kReopenWorkspaceAtStart = 40749;
inline constexpr CommandId kAiAccessRules = 40755;
inline constexpr CommandId kHeapReport = 40792;
inline constexpr CommandId kHeapReportCompacted = 40793;
inline constexpr CommandId kIncidentsView = 40794;
// Between the refresh and follow bands and in neither, yet still accepted by isDispatchedCommand.
inline constexpr CommandId kDoNothing = 40795;
inline constexpr CommandId kFollowModeAuto = 40796;
inline constexpr CommandId kFollowPatternDetected = 40799;
// The ids up to 40823 carry no other name, which leaves 24 for this run before the depth entries
// start.
inline constexpr CommandId kFollowFirstReading = 40800;
inline constexpr CommandId kFollowDepthDefault = 40824;
// The depth run has six ids and ends at kFollowModeLast, which is also the end of kFollowModeBand.
inline constexpr CommandId kFollowDepthFirst = 40825;
inline constexpr CommandId kFollowModeLast = 40830;
inline constexpr CommandId kEvidenceView = 40831;
inline constexpr CommandId kGoToCurrentGeneration = 40832;
inline constexpr CommandId kPinThisGeneration = 40833;
inline constexpr CommandId kFollowRotationToggle = 40834;
inline constexpr CommandId kRotationHistory = 40835;
inline constexpr CommandId kSearchRotationHistory = 40836;
// Sixteen ids, 40837 to 40852. The sixteen from kOpenPreviousGenerationFirst follow directly, so
// the same position in the second run is 16 higher: 40839 pairs with 40855.
inline constexpr CommandId kShowPreviousGenerationFirst = 40837;
inline constexpr CommandId kOpenPreviousGenerationFirst = 40853;
// First id after kPreviousFilesBand. A longer run of previous generations would collide with it.
inline constexpr CommandId kAiDataProtection = 40869;
inline constexpr CommandId kAiAccessReport = 40870;
inline constexpr CommandId kConditionalMonitoring = 40871;
inline constexpr CommandId kCalculateSha256 = 40872;
inline constexpr CommandId kFileHashResults = 40873;
inline constexpr CommandId kInvestigationActivity = 40874;
inline constexpr CommandId kExportInvestigationReport = 40875;
}  // namespace cmd

// The toolbar's buttons, left to right.
inline constexpr CommandId kToolbarCommands[] = {cmd::kOpen,       cmd::kOpenFolder,  cmd::kExplorer,
                                                 cmd::kInspector,  cmd::kBottomPanel, cmd::kToggleLive,
                                                 cmd::kSplitRight, cmd::kAddAlert};

}  // namespace qv::app
