/*
 * Reads settings text into a Settings record, writes records back to text and compares the two
 * directions. The registry serves as a second view of the same record: its entries supply keys,
 * ranges and text forms, so the round trip covers each key it lists, while recordWithEveryList
 * fills the lists with hand-made content. The remaining tests feed odd, old or damaged text and
 * check both the resulting values and the problems collected. Reading does not fail as a whole:
 * what is refused keeps its default or is left out, so the list of problems has to be checked too.
 */
#include "core/settings/SettingsFile.h"

#include <gtest/gtest.h>

#include "core/settings/SettingsCodecs.h"
#include "core/settings/SettingsRegistry.h"
#include "core/settings/SettingsText.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

std::string u8(std::u16string_view text) {
  return utf16ToUtf8(text);
}

Settings read(std::string_view text, SettingsProblems& problems) {
  return readSettings(text, &problems);
}

std::vector<std::u16string_view> splitAllowed(std::u16string_view allowed, std::u16string_view separator) {
  std::vector<std::u16string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t at = allowed.find(separator, start);
    // For the last part the search gives npos, and npos - start is a huge count that substr cuts
    // to the rest of the text. "1..16" thus splits into "1" and "16". The parts are views into the
    // given text and must not outlive it.
    parts.push_back(allowed.substr(start, at - start));
    if (at == std::u16string_view::npos) return parts;
    start = at + separator.size();
  }
}

// A value the key allows and that differs from its default, at its upper or lower end.
std::u16string nonDefaultText(const SettingEntry& e, bool upper) {
  const std::u16string defaultText = e.get(Settings());
  if (e.type == u"bool") return defaultText == u"true" ? u"false" : u"true";
  // The display name is trimmed and refuses control characters, so it gets a text without outer
  // blanks or line breaks. Other strings get a leading blank, a backslash, a line feed and a
  // carriage return, which the file must carry without changing them.
  if (e.type == u"string") return e.key == u"mcp.displayName" ? u"Desk =#|\\ 7" : u" lead =#|\\ x\ny\rz";
  std::vector<std::u16string_view> ends =
      e.type == u"enum" ? splitAllowed(e.allowed, u"|") : splitAllowed(e.allowed, u"..");
  std::u16string pick(upper ? ends.back() : ends.front());
  // If the wanted end happens to be the default, the other end is taken, since a default value
  // would hide a key that got lost.
  if (pick == defaultText) pick = upper ? ends.front() : ends.back();
  return pick;
}

TEST(SettingsFileTest, EveryRegistryKeyRoundTripsAtBothEndsOfItsRange) {
  // All keys are set in one record before it is written. As each value differs from its default, a
  // key that the writer or the reader forgets comes back as the default and fails the comparison.
  for (const bool upper : {true, false}) {
    Settings s;
    for (const auto& e : SettingsRegistry::entries()) {
      const std::u16string text = nonDefaultText(e, upper);
      ASSERT_TRUE(e.set(s, text)) << u8(e.key) << " = " << u8(text);
      EXPECT_NE(e.get(s), e.get(Settings())) << u8(e.key);
    }
    const std::string written = writeSettingsText(s);
    SettingsProblems problems;
    const Settings back = read(written, problems);
    EXPECT_TRUE(problems.empty()) << u8(problems.empty() ? u"" : problems.front());
    for (const auto& e : SettingsRegistry::entries()) EXPECT_EQ(e.get(back), e.get(s)) << u8(e.key);
    // Writing the record again must give the same bytes, so saving unchanged settings does not
    // alter the file.
    EXPECT_EQ(writeSettingsText(back), written);
  }
}

Settings recordWithEveryList() {
  Settings s;
  MonitoredSource source;
  source.path = u"/var/log/app.log";
  source.enabled = false;
  source.format = u"builtin:json";
  source.encoding = 3;
  source.followOriginal = true;
  source.refresh = {RefreshKind::Poll, 30000};
  source.series = SeriesMode::Off;
  source.seriesPattern = u"app_{date}.log";
  source.seriesHistory = 12;
  // The second source gets a path only, so default values of a source are written and read as
  // well.
  s.monitoredSources = {source, MonitoredSource{}};
  s.monitoredSources[1].path = u"/srv/x=1#|y.log";
  s.line.modes = {{u"csv", u"record"}, {u"json", u"split"}, {u"windows-event", u"source"}};
  s.terminal.custom = {{u"zsh", u"/usr/bin/zsh", u"-l", false}, {u"fish", u"/usr/bin/fish", u"", true}};
  s.search.history = {u"error", u"time out"};
  s.search.globalHistory = {u"panic"};
  s.alertRules.push_back(
      {7, u"Disk", u"disk full", true, true, false, true, u"/var/log/syslog", 1, 60000, 5, 1});
  s.favoriteFolders = {u"/var/log", u"/home/me/logs"};
  KeptSearchRequest request;
  request.scope = SearchScope::FolderFiles;
  request.folder = u"/var/log";
  request.query = u"timeout";
  request.regex = true;
  request.withSubfolders = false;
  request.from = 133000000000000000;
  request.to = 133000000100000000;
  // The file holds this span in seconds and the record in steps of 100 ns, so only whole seconds
  // can come back equal.
  request.last = 3600 * 10000000ll;
  request.source = u"/var/log/a.log";
  request.definitionJson = R"({"sources":[{"kind":"file"}]})";
  request.savedSearch = u"Timeouts";
  request.savedSearchVersion = 4;
  request.requester = SearchRequester::Ai;
  request.description = u"nightly";
  s.search.sessionList = {request};
  s.metrics.watches = {{R"({"object":"Processor","counter":"% Processor Time"})"}};
  s.metrics.pickerPlacement = {10, 20, 400, 300, false, 144, true};
  s.window.placement = {-1200, 0, 0, 900, true, 96, true};
  s.favoriteFormats = {u"builtin:csv", u"custom:web.access"};
  StoredAiAccessRule folder;
  folder.id = u"root-1";
  folder.path = u"/var/log";
  folder.label = u"logs | all";
  folder.masks = {u"*.log", u"*.txt"};
  folder.number = -42;
  StoredAiAccessRule channel;
  // This id lacks the root- form, but the rule denies, and only allowing rules have their ids
  // reported. The reader therefore adds no problem for it.
  channel.id = u"e1";
  channel.path = u"System";
  channel.deny = true;
  channel.kind = u"file";
  channel.withSubfolders = false;
  channel.eventLog = true;
  s.mcp.accessRules = {folder, channel};
  // Rules that could not be read are kept as raw text, so that saving the settings does not lose
  // them.
  s.mcp.unreadAccessRules = {u"broken|rule"};
  s.mcp.unreadEventLogAccessRules = {u"also|broken"};
  // The file stores the size in tenths, here 105, so one decimal place survives the round trip.
  s.appearance.fontSize = 10.5f;
  return s;
}

TEST(SettingsFileTest, RecordWithEveryListReadsBackEqual) {
  const Settings s = recordWithEveryList();
  SettingsProblems problems;
  const Settings back = read(writeSettingsText(s), problems);
  // The unread rules are reported again, as they were when first read.
  EXPECT_EQ(problems.size(), 2u);
  EXPECT_EQ(back, s);
}

TEST(SettingsFileTest, HeaderAndKeyOrderOfTheDefaultRecord) {
  const std::string expected =
      "schema general.singleInstance general.restoreWindow general.restoreWorkspace general.closeAction "
      "general.linkedWindowsOnExit linked.content linked.copyViewState tray.minimize tray.always "
      "view.lineNumbers "
      "view.observationTime view.followOnOpen view.newLinesWhenPaused view.highlightCurrentLine "
      "view.wordWrap "
      "line.wrap line.layout line.splitRatio line.colorize view.tabWidth view.liveFrameRate view.encoding "
      "view.fontFamily view.fontSizeTenths view.theme view.lineSpacingTenths terminal.profile "
      "terminal.scrollback "
      "monitor.pollMs monitor.pollHiddenMs index.autoMaxBytes monitor.rotation monitor.retainedRotated "
      "monitor.seriesFollow monitor.seriesHistory search.matchCase search.regex search.wrap "
      "search.historyLimit "
      "alerts.historyInMemory alerts.persist alerts.preview alerts.historyMaxRecords "
      "alerts.historyMaxAgeDays "
      "alerts.notificationText alerts.definitionsMigrated alerts.incidentMaxCount alerts.incidentMaxAgeDays "
      "alerts.incidentMaxMB evidence.maxStoreMB evidence.maxPackageMB evidence.maxFullFileMB "
      "evidence.minFreeMB "
      "evidence.warnPercent format.customDelimiter format.customHeader format.customPattern export.encoding "
      "export.lineEndings cleanup.evidenceCopies privacy.searchHistory privacy.jobHistory "
      "privacy.recentFiles "
      "privacy.recentFolders history.recentFilesLimit history.recentFoldersLimit explorer.visible "
      "explorer.collapsed explorer.width explorer.rememberFolder explorer.lastFolder explorer.showHidden "
      "explorer.filter explorer.subfolders explorer.workers explorer.treeShare explorer.sortColumn "
      "explorer.sortDescending explorer.followActive search.sessions search.interactiveSpeed shell.jumpList "
      "shell.jumpRecentFiles shell.jumpRecentFolders shell.jumpFavorites shell.portableIntegration log.level "
      "log.includePaths log.maxFileKB log.maxFiles log.maxDays output.channel output.showDebug "
      "window.inspector "
      "window.inspectorCollapsed window.inspectorSections bottomPanel.visible bottomPanel.height "
      "bottomPanel.collapsed bottomPanel.tab metrics.interval metrics.retention metrics.counterNames "
      "mcp.allowWindow mcp.allowFormatSave mcp.allowSearchSave mcp.allowAlertManage mcp.allowEvidenceSave "
      "mcp.trace.record mcp.trace.memoryOnly mcp.trace.embedInEvidence mcp.displayName "
      "mcp.exposeComputerName "
      "mcp.exposeUserName mcp.exposeUserDomain mcp.http.enabled mcp.http.bind mcp.http.port mcp.accessRules "
      "window.inspectorWidth window.toolbar window.settingsPage";
  // In the default record the lists are empty and contribute no numbered keys, which is why the
  // expected names are only the fixed ones.
  const std::string text = writeSettingsText(Settings());
  ASSERT_TRUE(text.starts_with("# Varnek settings (UTF-8, key=value)\nschema=3\n"));
  std::string keys;
  // Starts after the comment line and takes the text before each "=". The step to the next line
  // relies on the text ending with a newline: without one, find would give npos, and npos + 1 is
  // 0, which would start the walk again from the top.
  for (std::size_t at = text.find('\n') + 1; at < text.size(); at = text.find('\n', at) + 1) {
    if (!keys.empty()) keys += ' ';
    keys += text.substr(at, text.find('=', at) - at);
  }
  EXPECT_EQ(keys, expected);
}

TEST(SettingsFileTest, WriterLeavesOutWhatPrivacyAndLimitsExclude) {
  Settings s = recordWithEveryList();
  s.search.historyLimit = 1;
  s.explorer.rememberFolder = false;
  s.explorer.lastFolder = u"/secret";
  // Lies above the upper bound of 800. The writer brings it down to that bound, whereas the reader
  // refuses such a value and keeps the default.
  s.line.splitRatio = 950;
  // Line breaks in a description are not escaped but become blanks, so this one ends in a blank.
  s.search.sessionList.front().description = u"two\nlines\r";
  KeptSearchRequest earlier;
  earlier.scope = SearchScope::EarlierResults;
  earlier.query = u"x";
  // The skipped request stands first on purpose. Had it used up number 0, the file would begin
  // with a gap, and the reader ends this list at the first number without a query.
  s.search.sessionList.insert(s.search.sessionList.begin(), earlier);
  std::string text = writeSettingsText(s);
  EXPECT_NE(text.find("search.history.0=error\n"), std::string::npos);
  EXPECT_EQ(text.find("search.history.1="), std::string::npos);
  EXPECT_EQ(text.find("explorer.lastFolder"), std::string::npos);
  EXPECT_NE(text.find("line.splitRatio=800\n"), std::string::npos);
  EXPECT_NE(text.find("search.session.0.query=timeout\n"), std::string::npos)
      << "scope 4 is skipped, not counted";
  EXPECT_NE(text.find("search.session.0.description=two lines \n"), std::string::npos);
  EXPECT_NE(text.find("monitor.source.1.path=/srv/x=1#|y.log\n"), std::string::npos);

  // One switch covers the search history, the global history and the kept searches.
  s.privacy.searchHistory = false;
  text = writeSettingsText(s);
  EXPECT_EQ(text.find("search.history."), std::string::npos);
  EXPECT_EQ(text.find("search.globalHistory."), std::string::npos);
  EXPECT_EQ(text.find("search.session."), std::string::npos);
}

TEST(SettingsFileTest, LinesAndValueForms) {
  SettingsProblems problems;
  EXPECT_EQ(read("", problems), Settings());
  EXPECT_EQ(read("# Varnek settings (UTF-8, key=value)\n", problems), Settings());
  EXPECT_TRUE(problems.empty());

  const std::string plain = "schema=3\nview.tabWidth=8\nexplorer.filter=*.log\n";
  // The same settings with a byte order mark, CRLF line ends, a section header, a comment starting
  // with a semicolon, and no newline at the end. None of this may change a value or be reported.
  const std::string dressed =
      "\xEF\xBB\xBFschema=3\r\nview.tabWidth=8\r\n[section]\r\n; note\r\nexplorer.filter=*.log";
  EXPECT_EQ(read(dressed, problems), read(plain, problems));
  EXPECT_TRUE(problems.empty());

  const Settings s = read(
      "schema=3\nview.tabWidth "
      "=9\nview.theme=1\nview.theme=2\nexplorer.filter=a\\\\b\\nc\\\nformat.customPattern=x\\\n"
      "general.singleInstance=yes\nview.wordWrap=true\nview.lineNumbers=false\nline.splitRatio=900\nline."
      "layout=abc\nview.liveFrameRate=-0\nno equals "
      "sign\n",
      problems);
  EXPECT_EQ(s.viewer.tabWidth, 4u) << "a blank before = makes another key";
  EXPECT_EQ(s.appearance.theme, 2) << "the last occurrence wins";
  EXPECT_EQ(s.explorer.filter, u"a\\b\nc\\");
  EXPECT_EQ(s.format.customPattern, u"x\\");
  // "yes" is not a known word for a switch, so the default stays and a problem is added.
  EXPECT_TRUE(s.general.singleInstance);
  // The words `settings list` gives for a switch are read as what they say.
  EXPECT_TRUE(s.viewer.wordWrap);
  EXPECT_FALSE(s.viewer.lineNumbers);
  // Malformed lines are found while cutting the text; values in reading order after that.
  EXPECT_EQ(problems, (SettingsProblems{
                          u"Ignored malformed settings line", u"Invalid value for general.singleInstance",
                          u"Out-of-range value for line.layout", u"Out-of-range value for line.splitRatio",
                          u"Out-of-range value for view.liveFrameRate"}));

  problems.clear();
  std::string malformed;
  for (int i = 0; i < 60; ++i) malformed += "junk\n";
  read(malformed, problems);
  // At most 50 problems are collected, so a badly damaged file cannot fill the list without end.
  EXPECT_EQ(problems.size(), 50u);
}

TEST(SettingsFileTest, OlderLayoutsAreMigrated) {
  struct Case {
    std::string_view text;
    std::uint8_t closeAction;
    bool lineWrap;
    std::size_t problems;
  };
  // Layout 1 takes the close action from tray.close and ignores general.closeAction; layout 2
  // reads the new key. line.wrap counts only from layout 3 on, so line.wrap=0 leaves wrapping on
  // in the older ones. The numbers 0 and 1001 are refused with a problem and the text is then read
  // as layout 1, while 4 is read like layout 3 with a problem.
  const Case kCases[] = {
      {"schema=1\ntray.close=1\nline.wrap=0\n", 1, true, 0},
      {"schema=1\ngeneral.closeAction=2\n", 0, true, 0},
      {"general.closeAction=2\n", 0, true, 0},  // no schema: layout 1
      {"schema=2\ngeneral.closeAction=2\nline.wrap=0\n", 2, true, 0},
      {"schema=3\ngeneral.closeAction=2\nline.wrap=0\n", 2, false, 0},
      {"schema=0\ntray.close=1\nline.wrap=0\n", 1, true, 1},
      {"schema=1001\ngeneral.closeAction=2\n", 0, true, 1},
      {"schema=4\ngeneral.closeAction=2\nline.wrap=0\n", 2, false, 1},
  };
  for (const auto& c : kCases) {
    SettingsProblems problems;
    const Settings s = read(c.text, problems);
    EXPECT_EQ(s.general.closeAction, c.closeAction) << c.text;
    EXPECT_EQ(s.line.wrap, c.lineWrap) << c.text;
    EXPECT_EQ(problems.size(), c.problems) << c.text;
  }
  SettingsProblems problems;
  read("schema=4\n", problems);
  EXPECT_EQ(problems,
            SettingsProblems{u"Settings were written by a newer Varnek; unknown options are ignored"});
}

TEST(SettingsFileTest, ReaderBoundsAgreeWithTheRegistry) {
  // Each value lies just outside what the registry allows for the key; the reader must not take it
  // silently (the registry could then neither show nor restore it).
  struct Case {
    std::string_view line;
    std::string_view key;
  };
  const Case kCases[] = {
      {"view.fontSizeTenths=59", "view.fontSizeTenths"},
      {"view.fontSizeTenths=481", "view.fontSizeTenths"},
      {"monitor.pollMs=49", "monitor.pollMs"},
      {"index.autoMaxBytes=1099511627777", "index.autoMaxBytes"},
      {"alerts.historyMaxRecords=99", "alerts.historyMaxRecords"},
  };
  for (const auto& c : kCases) {
    SettingsProblems problems;
    const Settings s = read("schema=3\n" + std::string(c.line) + "\n", problems);
    // The whole record must equal the defaults, so a refused value may not leak into another field
    // either.
    EXPECT_EQ(s, Settings()) << c.line;
    EXPECT_EQ(problems, SettingsProblems{u"Out-of-range value for " + utf8ToUtf16(c.key)}) << c.line;
  }
  SettingsProblems problems;
  // The largest accepted index size is 2^40 bytes, which is 1048576 MiB; the table above has the
  // same number plus one. The file keys count tenths and bytes, while the registry shows points
  // with a decimal and mebibytes under other key names.
  const Settings s =
      read("view.fontSizeTenths=105\nview.lineSpacingTenths=8\nindex.autoMaxBytes=1099511627776\n", problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(SettingsRegistry::find(u"appearance.fontSize")->get(s), u"10.5");
  EXPECT_EQ(SettingsRegistry::find(u"appearance.lineSpacing")->get(s), u"0.8");
  EXPECT_EQ(SettingsRegistry::find(u"index.autoMaxMB")->get(s), u"1048576");
  // Whole mebibytes, rounded down.
  Settings partial;
  // This is 1.5 MiB and shows as 1; the value below is one byte short of 1 MiB and shows as 0.
  partial.index.autoMaxBytes = 1'572'864;
  EXPECT_EQ(SettingsRegistry::find(u"index.autoMaxMB")->get(partial), u"1");
  partial.index.autoMaxBytes = 1'048'575;
  EXPECT_EQ(SettingsRegistry::find(u"index.autoMaxMB")->get(partial), u"0");
}

TEST(SettingsFileTest, SingleKeysWithTheirOwnForms) {
  SettingsProblems problems;
  // An interval of 3 and a retention of 20 are not reported but replaced by 1 and 15. "Both" shows
  // that letter case does not matter for counter names, and \t stands for a tab as delimiter.
  Settings s = read(
      "metrics.interval=3\nmetrics.retention=20\nmetrics.counterNames=Both\nmcp.http.bind=network\n"
      "monitor.rotation=original\nformat.customDelimiter=\\t\nview.encoding=CP1250\nmcp.displayName=  Desk  "
      "\n",
      problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(s.metrics.interval, 1u);
  EXPECT_EQ(s.metrics.retention, 15u);
  EXPECT_EQ(s.metrics.counterNames, 2);
  EXPECT_EQ(s.mcp.httpBind, 1);
  EXPECT_EQ(s.rotation.policy, 1);
  EXPECT_EQ(s.format.customDelimiter, u't');
  EXPECT_EQ(s.viewer.encoding, 6);
  EXPECT_EQ(s.mcp.displayName, u"Desk");

  // A new record replaces the first, so refused keys show their defaults and not the values read
  // above. The two-character delimiter and the unknown encoding fall back without a problem. The
  // other three refusals are reported, with the counter names last although they stand before the
  // display name in the text.
  s = read(
      "metrics.retention=61\nmetrics.counterNames=klingon\nmcp.displayName=a\tb\nformat.customDelimiter=ab\n"
      "view.encoding=latin1\nmetrics.interval=30\n",
      problems);
  EXPECT_EQ(s.metrics.retention, 15u);
  EXPECT_EQ(s.metrics.interval, 30u);
  EXPECT_EQ(s.format.customDelimiter, u';');
  EXPECT_EQ(s.viewer.encoding, 0);
  EXPECT_EQ(problems,
            (SettingsProblems{u"Out-of-range value for metrics.retention",
                              u"mcp.displayName: no control characters",
                              u"Ignored metrics.counterNames \"klingon\" (system, english or both)"}));
}

TEST(SettingsFileTest, ListsStopOrSkipAsEachListDoes) {
  SettingsProblems problems;
  const Settings s = read(
      "search.historyLimit=3\nsearch.history.0=a\nsearch.history.2=c\nsearch.history.3=d\n"
      "favorite.0=/a\nfavorite.2=/c\n"
      "monitor.source.0.path=\nmonitor.source.1.path=/b.log\nmonitor.source.1.seriesHistory=99\n"
      "monitor.source.3.path=/d.log\n"
      "terminal.custom.0.name=ok\nterminal.custom.0.executable=/bin/sh\n"
      "terminal.custom.1.name=bad\nterminal.custom.1.executable=relative/sh\n"
      "terminal.custom.2.name=also\nterminal.custom.2.executable=/bin/bash\n"
      "alert.0.id=0\nalert.0.pattern=x\nalert.1.id=5\nalert.1.pattern=y\nalert.2.id=6\n"
      "window.left=10\nwindow.right=5\nwindow.top=0\nwindow.bottom=10\n"
      "metrics.picker.left=0\nmetrics.picker.top=0\nmetrics.picker.bottom=10\n",
      problems);
  // A gap is skipped, but historyLimit bounds the numbers and not the entries found: with 3, only
  // 0 to 2 are looked up, so "d" is left out.
  EXPECT_EQ(s.search.history, (std::vector<std::u16string>{u"a", u"c"}));
  // Favorites end at the first missing number, so number 2 is not reached.
  EXPECT_EQ(s.favoriteFolders, std::vector<std::u16string>{u"/a"});
  // An empty path is skipped and reading goes on, but a missing number ends the list: source 2
  // does not exist, so source 3 is not read.
  ASSERT_EQ(s.monitoredSources.size(), 1u);
  EXPECT_EQ(s.monitoredSources[0].path, u"/b.log");
  EXPECT_FALSE(s.monitoredSources[0].seriesHistory);
  // A shell with a relative path is dropped without a problem, and the one after it is still read.
  ASSERT_EQ(s.terminal.custom.size(), 2u);
  EXPECT_EQ(s.terminal.custom[1].name, u"also");
  // The rule with id 0 is refused and reported, while the rule with id 6 is dropped silently
  // because it has no pattern.
  ASSERT_EQ(s.alertRules.size(), 1u);
  EXPECT_EQ(s.alertRules[0].id, 5u);
  // The right edge lies left of the left edge here, and the picker's right edge is missing; either
  // makes a placement invalid.
  EXPECT_FALSE(s.window.placement.valid);
  EXPECT_FALSE(s.metrics.pickerPlacement.valid);
  EXPECT_EQ(problems, (SettingsProblems{u"Out-of-range value for monitor.source.1.seriesHistory",
                                        u"Out-of-range value for alert.0.id"}));
}

TEST(SettingsFileTest, TimeLimitsThatOverflowAreUnsetNeverWrapped) {
  SettingsProblems problems;
  const Settings s = read(
      "search.session.0.query=a\nsearch.session.0.from=99999999999999999999\n"
      "search.session.0.to=18446744073709551615\nsearch.session.0.last=34560001\n"
      "search.session.1.query=b\nsearch.session.1.from=00000000000000000042\nsearch.session.1.last=60\n"
      "search.session.2.from=99999999999999999999\n"
      "search.session.3.query=never read\n",
      problems);
  ASSERT_EQ(s.search.sessionList.size(), 2u);
  const KeptSearchRequest& first = s.search.sessionList[0];
  // The first limit does not fit in 64 bits, and the second is 2^64 - 1, which does not fit the
  // signed field. Both stay unset, so the search has no limit instead of a wrong one.
  EXPECT_FALSE(first.from);
  EXPECT_FALSE(first.to);
  // A span of 34560001 seconds is one second more than 400 days and is refused.
  EXPECT_FALSE(first.last);
  // The key is absent, and the default includes subfolders.
  EXPECT_TRUE(first.withSubfolders);
  // Twenty digits as well, but mostly zeros: the value decides, not the length. The span below is
  // 60 seconds times 10000000.
  EXPECT_EQ(s.search.sessionList[1].from, 42);
  EXPECT_EQ(s.search.sessionList[1].last, 600000000);
}

TEST(SettingsFileTest, AccessRules) {
  SettingsProblems problems;
  // A folder rule has nine fields split by bars, with the label last, so the label may contain
  // bars itself. Rule 2 stops after seven fields and cannot be read. An event log rule has six,
  // with the number before the channel name.
  Settings s = read(
      "mcp.access.0=a|1|allow|folder|1| -12x|/var/log|*.log;;*.txt|label|with|bars\n"
      "mcp.access.1=b|0|deny|file|0|0|/etc/passwd||\n"
      "mcp.access.2=seven|1|allow|folder|1|0|/x\n"
      "mcp.eventLogAccess.0=e|1|allow|99999999999999999999|Security|Sec\n"
      "mcp.eventLogAccess.1=e|1|maybe|0|System|\n"
      "mcp.root.0=old|1|/ignored|x\n",
      problems);
  ASSERT_EQ(s.mcp.accessRules.size(), 3u);
  const StoredAiAccessRule& a = s.mcp.accessRules[0];
  // Reading the number skips the blank in front and stops at the "x" behind it.
  EXPECT_EQ(a.number, -12);
  // The empty mask between the two semicolons is dropped.
  EXPECT_EQ(a.masks, (std::vector<std::u16string>{u"*.log", u"*.txt"}));
  EXPECT_EQ(a.label, u"label|with|bars");
  EXPECT_TRUE(s.mcp.accessRules[1].deny);
  EXPECT_FALSE(s.mcp.accessRules[1].enabled);
  // A number too large for the field stops at the largest value and does not wrap.
  EXPECT_EQ(s.mcp.accessRules[2].number, INT64_MAX);
  EXPECT_TRUE(s.mcp.accessRules[2].eventLog);
  // The raw text stays in the record, so the rule can be written back unchanged.
  EXPECT_EQ(s.mcp.unreadAccessRules, std::vector<std::u16string>{u"seven|1|allow|folder|1|0|/x"});
  EXPECT_EQ(s.mcp.unreadEventLogAccessRules, std::vector<std::u16string>{u"e|1|maybe|0|System|"});
  EXPECT_FALSE(s.mcp.legacyRootsRead) << "roots are read only in files without access rules";
  // The allowing rules "a" and "e" have ids Varnek does not use: each is said, as the unread ones are.
  ASSERT_EQ(problems.size(), 4u);
  EXPECT_EQ(
      problems[0],
      u"An AI access rule (mcp.access.0) has the id \"a\", not root- and a number - Varnek does not use "
      u"it; add the folder again (Tools > AI Access Rules...)");
  EXPECT_NE(problems[2].find(u"(mcp.eventLogAccess.0) has the id \"e\""), std::u16string::npos);
  EXPECT_EQ(problems[1],
            u"An AI access rule (mcp.access.2) could not be read - AI clients read nothing from disk until "
            u"the rules "
            u"are reviewed (Tools > AI Access Rules...)");
  // Unread rules are numbered after the readable ones of their own kind: two folder rules take 0
  // and 1, so the unread one becomes number 2.
  const std::string text = writeSettingsText(s);
  EXPECT_NE(text.find("mcp.accessRules=3\n"), std::string::npos);
  EXPECT_NE(text.find("mcp.access.2=seven|1|allow|folder|1|0|/x\n"), std::string::npos);
  EXPECT_NE(text.find("mcp.eventLogAccess.1=e|1|maybe|0|System|\n"), std::string::npos);

  // Without access rules the old roots are converted. The second line has only two fields and
  // yields no rule.
  s = read("mcp.root.0=old|1|/var/log|Logs\nmcp.root.1=short|1\n", problems);
  EXPECT_TRUE(s.mcp.legacyRootsRead);
  ASSERT_EQ(s.mcp.accessRules.size(), 1u);
  EXPECT_EQ(s.mcp.accessRules[0].path, u"/var/log");
  EXPECT_TRUE(s.mcp.accessRules[0].withSubfolders);
  // The record holds a converted rule at this point, but the returned text contains no rule line
  // and ends with a marker in its place.
  const std::string base = migrateInvestigationRoots(s);
  EXPECT_TRUE(base.ends_with("mcp.accessRules=migrating\n"));
  EXPECT_EQ(base.find("mcp.access.0="), std::string::npos);
}

TEST(SettingsFileTest, InstalledCodecsCheckTextsOfOtherEngines) {
  SettingsCodecs codecs;
  // "other" is not among these keys, so its line mode is dropped; "windows-event" is not among
  // them either, yet its mode is accepted.
  codecs.builtinFormatKeys = {"text", "json"};
  // Both spellings map to one id, so the two favorites collapse into a single entry, and the
  // unknown one is left out.
  codecs.canonicalFormatId = [](std::u16string_view text) -> std::optional<std::u16string> {
    if (text == u"builtin:JSON" || text == u"builtin:json") return u"builtin:json";
    return std::nullopt;
  };
  // Search 0 is dropped because of its "{}", while search 1 has no definition at all and is kept.
  codecs.isUsableSearchDefinition = [](std::string_view json) { return json != "{}"; };
  codecs.checkMetricDefinition = [](std::string_view json) -> Checked<void> {
    if (json.starts_with("{")) return {};
    return Refusal(u"\"counter\" is required");
  };
  installSettingsCodecs(codecs);
  SettingsProblems problems;
  const Settings s = read(
      "line.mode.json=split\nline.mode.other=record\nline.mode.windows-event=source\n"
      "formats.favorite.0=builtin:JSON\nformats.favorite.1=builtin:json\nformats.favorite.2=nope\n"
      "search.session.0.query=a\nsearch.session.0.definition={}\nsearch.session.1.query=b\n"
      "metrics.watch.0=[1]\nmetrics.watch.1={\"counter\":\"x\"}\n",
      problems);
  // The core's checks are restored before the assertions, because a failed ASSERT returns at once
  // and would leave these lambdas installed for later tests.
  installSettingsCodecs({});
  EXPECT_EQ(s.line.modes, (std::vector<LineMode>{{u"json", u"split"}, {u"windows-event", u"source"}}));
  EXPECT_EQ(s.favoriteFormats, std::vector<std::u16string>{u"builtin:json"});
  ASSERT_EQ(s.search.sessionList.size(), 1u);
  EXPECT_EQ(s.search.sessionList[0].query, u"b");
  ASSERT_EQ(s.metrics.watches.size(), 1u);
  EXPECT_EQ(problems, SettingsProblems{u"Ignored a metric of the METRICS panel: \"counter\" is required"});
}

}  // namespace
}  // namespace qv
