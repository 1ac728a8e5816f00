/*
 * Checks which files need a document of their own in the background so that they stay monitored.
 * Each test fills a WantedMonitoringInput by hand with settings sources, an alert watch list, the
 * paths open in tabs and the paths already read in the background, and passes it to
 * wantedMonitoredSources. The last test covers the step before that, where alertWatchList turns
 * alert definitions into the watch list. No file is opened: paths and flags alone decide the
 * result.
 */
#include "app/monitoring/WantedMonitoring.h"

#include <gtest/gtest.h>

#include "support/alerts/AlertDefinitions.h"

namespace qv::app {
namespace {

MonitoredSource monitored(std::u16string path, bool enabled = true) {
  MonitoredSource source;
  source.path = std::move(path);
  source.enabled = enabled;
  return source;
}

// Keeps the order of the result, so comparing with a literal list checks order as well as content.
std::vector<std::u16string> pathsOf(const std::vector<WantedSource>& wanted) {
  std::vector<std::u16string> paths;
  for (const WantedSource& entry : wanted) paths.push_back(entry.path);
  return paths;
}

TEST(WantedMonitoringTest, EnabledSourcesNotReadByATabAreWantedOnceWithTheSettingsSource) {
  WantedMonitoringInput input;
  MonitoredSource polled = monitored(u"/logs/a.log");
  polled.refresh = RefreshMode{RefreshKind::Poll, 500};
  // Of these four only /logs/a.log survives: off.log is disabled, tab.log is read by a tab, and
  // the second a.log repeats the first without its 500 poll setting.
  input.settingsSources = {polled, monitored(u"/logs/off.log", false), monitored(u"/logs/tab.log"),
                           monitored(u"/logs/a.log")};
  input.tabPaths = {u"/logs/tab.log"};
  MonitoredSource fromAlert = monitored(u"/logs/a.log");
  input.alertWatchList = {fromAlert, monitored(u"/logs/b.log")};

  const std::vector<WantedSource> wanted = wantedMonitoredSources(input);
  EXPECT_EQ(pathsOf(wanted), (std::vector<std::u16string>{u"/logs/a.log", u"/logs/b.log"}));
  // The settings' entry wins over the alert's for the same path.
  EXPECT_EQ(wanted[0].source.refresh, polled.refresh);

  input.safeMode = true;
  EXPECT_TRUE(wantedMonitoredSources(input).empty());
}

TEST(WantedMonitoringTest, RelativeSettingsPathsAreMadeAbsoluteAndPathsCompareExactly) {
  WantedMonitoringInput input;
  input.settingsSources = {monitored(u"rel.log"), monitored(u"/logs/App.log")};
  // Differs from App.log in case alone. Were case ignored, this tab would cover the settings
  // source and one entry would be left instead of two.
  input.tabPaths = {u"/logs/app.log"};
  const std::vector<WantedSource> wanted = wantedMonitoredSources(input);
  ASSERT_EQ(wanted.size(), 2u);
  // Checking just the leading slash keeps the test independent of the folder that rel.log is
  // resolved against.
  EXPECT_EQ(wanted[0].path.front(), u'/');
  EXPECT_EQ(wanted[1].path, u"/logs/App.log");
}

TEST(WantedMonitoringTest, AnAlertOnADatedSeriesReadElsewhereAddsNoDocumentOfItsOwn) {
  MonitoredSource series = monitored(u"/logs/app-2026-12-15.log");
  series.series = SeriesMode::On;
  series.seriesPattern = u"app-{YYYY-MM-DD}.log";
  struct Case {
    const char* what;
    std::vector<std::u16string> tabs;
    std::vector<std::u16string> background;
    bool wanted;
  };
  // A series counts as read when folder and pattern both match: app-2026-12-14.log in /logs fits
  // app-{YYYY-MM-DD}.log, while /other or a web- name does not. The last case has the alert's own
  // path in the background list; it must stay wanted, or a background document would cancel the
  // reason for its own existence.
  const Case cases[] = {
      {"nothing reads the series", {}, {}, true},
      {"a tab reads an older file of it", {u"/logs/app-2026-12-14.log"}, {}, false},
      {"a tab reads it in another folder", {u"/other/app-2026-12-14.log"}, {}, true},
      {"a tab reads another series", {u"/logs/web-2026-12-14.log"}, {}, true},
      {"another background document reads it", {}, {u"/logs/app-2026-12-16.log"}, false},
      {"its own background document reads it", {}, {u"/logs/app-2026-12-15.log"}, true},
  };
  for (const Case& c : cases) {
    WantedMonitoringInput input;
    input.alertWatchList = {series};
    input.tabPaths = c.tabs;
    input.backgroundPaths = c.background;
    EXPECT_EQ(wantedMonitoredSources(input).size(), c.wanted ? 1u : 0u) << c.what;
  }
}

TEST(WantedMonitoringTest, TheAlertWatchListHoldsTheFilesOfEnabledLiveAlerts) {
  AlertDefinition file = test::diskFullAlert(1, u"/logs/a.log");
  file.condition.sources.push_back(
      test::alertFileSource(u"/logs/app-2026-12-15.log", u"app-{YYYY-MM-DD}.log"));
  // Repeats the path of the first source, so the three sources of this alert give two list
  // entries.
  file.condition.sources.push_back(test::alertFileSource(u"/logs/a.log"));
  AlertDefinition disabled = test::diskFullAlert(2, u"/logs/disabled.log");
  disabled.enabled = false;
  AlertDefinition folder = test::diskFullAlert(3, u"/logs");
  folder.condition.sources[0].kind = SourceKind::folder;

  const std::vector<MonitoredSource> list = alertWatchList({file, disabled, folder});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].path, u"/logs/a.log");
  EXPECT_FALSE(list[0].seriesPattern);
  EXPECT_EQ(list[1].path, u"/logs/app-2026-12-15.log");
  EXPECT_EQ(list[1].seriesPattern, std::optional<std::u16string>(u"app-{YYYY-MM-DD}.log"));
  EXPECT_EQ(list[1].series, SeriesMode::On);
}

}  // namespace
}  // namespace qv::app
