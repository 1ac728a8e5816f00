/*
 * Checks reading, listing and saving settings from the command line, along with the portable
 * status. Commands read settings.ini in the data folder afresh, so a test changes what they see by
 * writing that file or by pointing environment.dataFolder elsewhere. Saving is tested against
 * other processes in two ways: a change made between reading and writing must survive, and a lock
 * held by someone else must end in a timeout.
 */
#include "cli/commands/SettingsCommands.h"

#include <gtest/gtest.h>

#include "cli/support/CommandFixture.h"
#include "core/settings/ConfigLock.h"
#include "core/settings/SettingsText.h"

namespace qv {
namespace {

using SettingsCommands = test::CommandFixture;

TEST_F(SettingsCommands, GetsOneSettingOrNamesTheSection) {
  EXPECT_EQ(run({"settings", "get", "general.closeAction"}), 0);
  EXPECT_EQ(output.out, "ask\n");
  EXPECT_EQ(run({"settings", "get", "general.closeAction", "--output", "json"}), 0);
  EXPECT_EQ(output.out,
            "{\"schemaVersion\":1,\"key\":\"general.closeAction\",\"value\":\"ask\",\"type\":\"enum\"}\n");

  // A name within a known section is answered with the keys of that section; an unknown section
  // has none to offer, so the message points to the full list.
  EXPECT_EQ(run({"settings", "get", "general.foo"}), 2);
  EXPECT_TRUE(output.err.starts_with(
      "Error: unknown setting 'general.foo' (keys in this section: general.singleInstance, "))
      << output.err;
  EXPECT_EQ(run({"settings", "get", "nosuchsection"}), 2);
  EXPECT_EQ(output.err, "Error: unknown setting 'nosuchsection'; see \"varnek settings list\"\n");
}

TEST_F(SettingsCommands, ListsValuesFromTheFileAndWarnsWhenUnreadable) {
  // The file stores the choice as the number 1, while the commands show its name, tray.
  folder.write("data/settings.ini",
               "# Varnek settings (UTF-8, key=value)\nschema=3\ngeneral.closeAction=1\n");
  EXPECT_EQ(run({"settings", "list"}), 0);
  EXPECT_NE(output.out.find("general.closeAction = tray\n"), std::string::npos);
  EXPECT_EQ(output.err, "");

  EXPECT_EQ(run({"settings", "list", "--output", "csv"}), 0);
  EXPECT_TRUE(output.out.starts_with("key,value,type,allowed,applies,description\n"));
  // The shells offered are the ones Linux has.
  EXPECT_NE(output.out.find("terminal.profile,auto,enum,auto|pwsh|powershell|sh,"), std::string::npos)
      << output.out;

  ::mkdir(folder.path("data/settings.ini.d").c_str(), 0700);
  // Unreadable settings do not fail the command. It answers with the default, ask, and warns on
  // the error stream, so the value on standard output stays usable for scripts.
  environment.dataFolder.settingsFile =
      folder.wide("data/settings.ini.d");  // a folder cannot be read as a file
  EXPECT_EQ(run({"settings", "get", "general.closeAction"}), 0);
  EXPECT_EQ(output.out, "ask\n");
  EXPECT_TRUE(output.err.starts_with("Warning: settings file could not be read (")) << output.err;
}

// What the window reports in Problems for the file is said by settings list too.
TEST_F(SettingsCommands, ListWarnsOfAnAccessRuleWhoseIdVarnekDoesNotUse) {
  // The rule is otherwise filled in; its id, mine, is what the warning is about. The list still
  // succeeds with exit code 0.
  folder.write("data/settings.ini",
               "# Varnek settings (UTF-8, key=value)\nschema=3\nmcp.accessRules=1\n"
               "mcp.access.0=mine|1|allow|folder|1|0|/var/log||Logs\n");
  EXPECT_EQ(run({"settings", "list"}), 0);
  EXPECT_NE(output.err.find(
                "Warning: An AI access rule (mcp.access.0) has the id \"mine\", not root- and a number"),
            std::string::npos)
      << output.err;
}

TEST_F(SettingsCommands, SaveKeepsWhatAnotherProcessChangedMeanwhile) {
  // This state is the base of the merge: comparing ours with loaded shows which keys this process
  // changed.
  const Settings loaded = loadSettingsForCli(environment.dataFolder).settings;
  Settings ours = loaded;
  ours.favoriteFolders.push_back(u"/logs");
  // Another process saves a different key after this one read the file.
  Settings theirs = loaded;
  theirs.general.closeAction = 1;
  folder.write("data/settings.ini", writeSettingsText(theirs));

  // Only the difference between loaded and ours, the added favorite, may be applied to the file as
  // it is now. Writing ours as a whole would undo the closeAction saved by the other process.
  ASSERT_TRUE(saveSettingsFromCli(environment, loaded, ours));
  const Settings merged = loadSettingsForCli(environment.dataFolder).settings;
  EXPECT_EQ(merged.general.closeAction, 1);
  EXPECT_EQ(merged.favoriteFolders, std::vector<std::u16string>{u"/logs"});
}

TEST_F(SettingsCommands, BusyLockEndsWithTimeoutAndWritesNothing) {
  // Takes the lock in the same folder the command uses and holds it to the end of the test, so the
  // command cannot get it and gives up with exit code 7.
  HeldMutex held = acquireConfigLockIn(environment.lockFolder, 2000, kProductName);
  ASSERT_TRUE(held.owned());
  EXPECT_EQ(run({"favorites", "add", folder.path()}), 7);
  EXPECT_EQ(output.err,
            "Error: cannot save settings: " + utf16ToUtf8(errorKindText(ErrorKind::TimedOut)) + "\n");
  // The settings file had not been created before, so an empty read shows that nothing was written
  // without the lock.
  EXPECT_EQ(folder.read("data/settings.ini"), "");
}

TEST_F(SettingsCommands, PortableStatusAndStartup) {
  EXPECT_EQ(run({"portable", "status", "--output", "json"}), 0);
  EXPECT_EQ(output.out, "{\"schemaVersion\":1,\"storage\":\"per-user\",\"dataFolder\":\"" +
                            folder.path("data") + "\",\"writable\":true,\"marker\":false}\n");
  // The presence of the marker file is what counts, as its content is empty; the status turns from
  // false to true.
  folder.write("Varnek.portable", "");
  // The problem is set by hand to show that it is reported as part of the status and does not
  // change the exit code.
  environment.dataFolder.problem = u"The settings folder is not writable: x";
  EXPECT_EQ(run({"portable", "status"}), 0);
  EXPECT_NE(output.out.find("marker:     true\nproblem:    The settings folder is not writable: x\n"),
            std::string::npos)
      << output.out;
}

}  // namespace
}  // namespace qv
