/*
 * Checks the favorites, monitor and recent commands by what they print and by what they leave in
 * the data folder. Places are kept in settings.ini, which the tests read back through
 * loadSettingsForCli or a list command, while the recent lists come from a file of their own. Runs
 * within a test build on each other, so their order matters: a later count depends on what earlier
 * runs saved.
 */
#include "cli/commands/PlacesCommands.h"

#include <gtest/gtest.h>

#include "cli/commands/SettingsCommands.h"
#include "cli/support/CommandFixture.h"

namespace qv {
namespace {

using PlacesCommands = test::CommandFixture;

TEST_F(PlacesCommands, FavoritesAddRemoveAndList) {
  // The same folder given twice is added and counted once.
  EXPECT_EQ(run({"favorites", "add", folder.path(), folder.path()}), 0);
  EXPECT_EQ(output.out, "Added 1 favorite folder(s).\n");
  EXPECT_EQ(run({"favorites", "list", "--output", "csv"}), 0);
  EXPECT_EQ(output.out, "path\n" + folder.path() + "\n");

  // One missing folder fails the whole command. The existing data folder named before it is not
  // saved either, so the count below stays at 1.
  EXPECT_EQ(run({"favorites", "add", folder.path("data"), folder.path("missing")}), 3);
  EXPECT_EQ(output.err, "Error: folder not found: " + folder.path("missing") + "\n");
  EXPECT_EQ(loadSettingsForCli(environment.dataFolder).settings.favoriteFolders.size(), 1u);

  // Kept to prove that removing a folder which is no favorite leaves the file byte for byte as it
  // was. That case is a warning with exit code 0, not an error.
  const std::string before = folder.read("data/settings.ini");
  EXPECT_EQ(run({"favorites", "remove", folder.path("nope")}), 0);
  EXPECT_EQ(output.err, "Warning: not in Favorites: " + folder.path("nope") + "\n");
  EXPECT_EQ(output.out, "Removed 0 favorite folder(s).\n");
  EXPECT_EQ(folder.read("data/settings.ini"), before);

  EXPECT_EQ(run({"favorites", "remove", folder.path(), "--quiet"}), 0);
  EXPECT_EQ(output.out, "");
  EXPECT_TRUE(loadSettingsForCli(environment.dataFolder).settings.favoriteFolders.empty());
}

TEST_F(PlacesCommands, MonitorAddReplacesRemovesAndLists) {
  folder.write("a.log", "x\n");
  EXPECT_EQ(run({"monitor", "add", folder.path("a.log"), "--format", "jsonl", "--encoding", "UTF8"}), 0);
  EXPECT_EQ(output.out, "Saved 1 monitored file(s).\n");
  // Adding a.log again replaces its whole entry instead of merging the options. The jsonl format
  // and the encoding saved before are gone, and the list below shows auto for both. A file that
  // does not exist is accepted with a warning.
  EXPECT_EQ(run({"monitor", "add", folder.path("a.log"), folder.path("later.log"), "--rotation",
                 "follow-original"}),
            0);
  EXPECT_EQ(output.err,
            "Warning: " + folder.path("later.log") + " does not exist yet; Varnek will wait for it\n");
  EXPECT_EQ(output.out, "Saved 2 monitored file(s).\n");

  EXPECT_EQ(run({"monitor", "list", "--output", "csv"}), 0);
  EXPECT_EQ(output.out, "path,enabled,format,encoding,rotation,refresh\n" + folder.path("a.log") +
                            ",true,auto,auto,follow-original,auto\n" + folder.path("later.log") +
                            ",true,auto,auto,follow-original,auto\n");

  EXPECT_EQ(run({"monitor", "add", folder.path()}), 2);
  EXPECT_EQ(output.err, "Error: '" + folder.path() + "' is a folder; monitor files\n");

  // A path that is not monitored gives a warning and does not stop the others from being removed,
  // so the count is 1.
  EXPECT_EQ(run({"monitor", "remove", folder.path("a.log"), folder.path("b.log")}), 0);
  EXPECT_EQ(output.err, "Warning: not monitored: " + folder.path("b.log") + "\n");
  EXPECT_EQ(output.out, "Removed 1 monitored file(s).\n");
}

TEST_F(PlacesCommands, MonitorWildcardsExpandOnlyForAdd) {
  // b.log is written before a.log, yet a.log must come first in the saved list, so the order
  // cannot depend on when the files were made.
  folder.write("b.log", "");
  folder.write("a.log", "");
  folder.write("c.txt", "");
  EXPECT_EQ(run({"monitor", "add", folder.path("*.log")}), 0);
  EXPECT_EQ(output.out, "Saved 2 monitored file(s).\n");
  const auto& sources = loadSettingsForCli(environment.dataFolder).settings.monitoredSources;
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0].path, folder.wide("a.log"));

  // The pattern would match both saved files, but remove refuses it with exit code 2 instead of
  // expanding it.
  EXPECT_EQ(run({"monitor", "remove", folder.path("*.log")}), 2);
  EXPECT_EQ(output.err, "prepare: wildcards are only supported in the file name: " + folder.path("*.log"));
  // A pattern that matches no file is treated like a missing file, with exit code 3, and not as an
  // empty success.
  EXPECT_EQ(run({"monitor", "add", folder.path("*.none")}), 3);
}

TEST_F(PlacesCommands, RecentListsReadTheRecentFile) {
  // Two of the lines are to be skipped without an error: the one that is not JSON and the one with
  // an empty path. The folder with an unreadable time is kept.
  folder.write(
      "data/recent.txt",
      "{\"v\":1,\"t\":\"varnek-recent\"}\n"
      "{\"t\":\"file\",\"path\":\"/b.log\",\"utc\":\"2026-10-05T10:00:00.000Z\",\"count\":5000000000}\n"
      "not json\n"
      "{\"t\":\"file\",\"path\":\"\",\"utc\":\"2026-10-05T10:00:00.000Z\"}\n"
      "{\"t\":\"folder\",\"path\":\"/logs\",\"utc\":\"bad\"}\n");
  EXPECT_EQ(run({"recent", "files", "--output", "jsonl"}), 0);
  // The stored count of 5,000,000,000 does not fit in 32 bits and is held at the largest value,
  // 4,294,967,295, instead of wrapping round.
  EXPECT_EQ(output.out,
            "{\"path\":\"/b.log\",\"lastUsed\":\"2026-10-05T10:00:00.000Z\",\"uses\":4294967295}\n");
  EXPECT_EQ(run({"recent", "folders"}), 0);
  // A time that cannot be read is shown as the zero point of the time scale, the start of 1601.
  EXPECT_EQ(output.out, "PATH   LASTUSED\n/logs  1601-01-01T00:00:00.000Z\n");
  // Here --quiet drops only the heading; the rows are the result asked for and stay.
  EXPECT_EQ(run({"recent", "folders", "--quiet"}), 0);
  EXPECT_EQ(output.out, "/logs  1601-01-01T00:00:00.000Z\n");

  // A recent file that does not exist means an empty list, not a failure.
  environment.dataFolder.recentFile = folder.wide("data/none.txt");
  EXPECT_EQ(run({"recent", "files", "--output", "json"}), 0);
  EXPECT_EQ(output.out, "{\"schemaVersion\":1,\"recentFiles\":[]}\n");
}

}  // namespace
}  // namespace qv
