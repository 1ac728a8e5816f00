#include "cli/start/EngineSettingChecks.h"

#include <gtest/gtest.h>

#include "core/settings/SettingsFile.h"

namespace qv::app {
namespace {

// The reader keeps what the engines accept and drops or reports what they refuse; the core's own
// checks alone would keep every one of these.
TEST(EngineSettingChecksTest, TheSettingsReaderUsesTheEnginesChecks) {
  installEngineSettingChecks();
  std::vector<std::u16string> problems;
  const Settings settings = readSettings(
      "formats.favorite.0=builtin:CSV\n"
      "formats.favorite.1=builtin:no-such-format\n"
      "line.mode.json=table\n"
      "line.mode.no-such-format=table\n"
      "metrics.watch.0={\"unknown\":1}\n"
      "mcp.displayName=" +
          std::string(65, 'n') + "\n",
      &problems);
  installSettingsCodecs({});

  EXPECT_EQ(settings.favoriteFormats, std::vector<std::u16string>{u"builtin:csv"});
  ASSERT_EQ(settings.line.modes.size(), 1u);
  EXPECT_EQ(settings.line.modes[0].first, u"json");
  EXPECT_TRUE(settings.metrics.watches.empty());
  bool metricReported = false;
  bool nameReported = false;
  for (const std::u16string& problem : problems) {
    metricReported |= problem.starts_with(u"Ignored a metric of the METRICS panel: ");
    nameReported |= problem.starts_with(u"mcp.displayName: ");
  }
  EXPECT_TRUE(metricReported);
  EXPECT_TRUE(nameReported);
}

}  // namespace
}  // namespace qv::app
