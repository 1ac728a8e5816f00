/*
 * Checks which shells are offered, in what order and under which names, and how launching reports
 * failure. Discovery reads its sources from a struct, so the tests point it at a temporary folder
 * instead of the machine's own shells. The last test goes through the process's real PATH and the
 * global forensic session, and has to put both back before it asserts.
 */
#include "terminal/profiles/ShellProfiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "core/forensic/ForensicSession.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// A folder of made-up programs and a shells file naming some of them.
struct FakeSystem {
  // The shells file mixes usable entries with a comment, a link to bash, `nologin` and a path that
  // does not exist, none of which may add a profile. The login shell is zsh although the file
  // names bash first, which lets the order of the result show which source leads.
  FakeSystem() {
    for (const char* name : {"bash", "zsh", "pwsh", "nologin", "ssh", "pkexec", "tool"}) program(name);
    ::symlink(folder.path("bash").c_str(), folder.path("sh-link").c_str());
    sources.loginShell = folder.wide("zsh");
    sources.searchPath = u"relative:" + folder.wide();
    sources.shellsFile = utf8ToUtf16(
        folder.write("shells", "# comment\n" + folder.path("bash") + "\n" + folder.path("zsh") + "\n" +
                                   folder.path("sh-link") + "\n" + folder.path("nologin") + "\n" +
                                   folder.path("missing") + "\n" + folder.path("pwsh") + "\n"));
  }
  // The execute bit matters: the `plain` file in the discovery test has the same content without
  // it and is not listed.
  void program(const char* name) {
    const std::string path = folder.write(name, "#!/bin/sh\n");
    ::chmod(path.c_str(), 0755);
  }
  test::TempFolder folder;
  ShellSources sources;
};

std::vector<std::u16string> namesOf(const std::vector<ShellProfile>& list) {
  std::vector<std::u16string> names;
  for (const auto& profile : list) names.push_back(profile.name);
  return names;
}

TEST(ShellProfiles, DiscoveryOrderAndKinds) {
  FakeSystem system;
  // Of these eight only the first `Mine` and `Window` survive. The last field asks for a window of
  // its own and turns the kind from custom to external.
  const std::vector<CustomTerminalProfile> custom = {
      {u"Mine", system.folder.wide("tool"), u"-x 'a b'", false},
      {u"Mine", system.folder.wide("bash"), u"", false},        // a name already listed
      {u"SSH", system.folder.wide("tool"), u"", false},         // the built-in one stays
      {u"Missing", system.folder.wide("missing"), u"", false},  // no such program
      {u"Window", system.folder.wide("tool"), u"", true},
      {u"Relative", u"tool", u"", false},
      {u"Plain", utf8ToUtf16(system.folder.write("plain", "#!/bin/sh\n")), u"", false},  // no execute bit
      {u"Folder", system.folder.wide(), u"", false},
  };
  const auto list = detectShells(custom, system.sources);
  // The login shell comes first, then the rest of the shells file, then SSH, then the custom
  // profiles in their given order. `pwsh` appears under its display name.
  EXPECT_EQ(namesOf(list),
            (std::vector<std::u16string>{u"zsh", u"bash", u"PowerShell 7", u"SSH", u"Mine", u"Window"}));
  EXPECT_TRUE(list[0].elevatable);
  EXPECT_EQ(list[3].kind, ShellKind::ssh);
  EXPECT_TRUE(list[3].needsDestination);
  EXPECT_EQ(list[4].kind, ShellKind::custom);
  EXPECT_EQ(list[4].launch.extraArguments, u"-x 'a b'");
  EXPECT_EQ(list[5].kind, ShellKind::external);
  EXPECT_TRUE(list[5].ownWindow);
}

TEST(ShellProfiles, NothingFoundGivesAnEmptyList) {
  ShellSources nothing;
  nothing.loginShell = u"/nonexistent/shell";
  nothing.shellsFile = u"/nonexistent/shells";
  // With no search path even the built-in SSH entry has no program behind it, so it is left out
  // too.
  nothing.searchPath = u"";
  EXPECT_TRUE(detectShells({}, nothing).empty());
}

TEST(ShellProfiles, NamesAndSettings) {
  EXPECT_EQ(shellShortName(u"PowerShell 7"), u"pwsh");
  EXPECT_EQ(shellShortName(u""), u"Terminal");
  EXPECT_EQ(shellShortName(u"bash"), u"bash");
  // 0 and the unknown value 9 both give an empty name, and 1 and 2 share one shell.
  EXPECT_EQ(shellForSetting(0), u"");
  EXPECT_EQ(shellForSetting(1), u"PowerShell 7");
  EXPECT_EQ(shellForSetting(2), u"PowerShell 7");
  EXPECT_EQ(shellForSetting(3), u"sh");
  EXPECT_EQ(shellForSetting(9), u"");
  // An empty launch is refused by its missing executable, with the function's name in the error.
  EXPECT_EQ(launchExternal({}).error(), makeError(ErrorKind::InvalidArgument, "launchExternal: executable"));
  EXPECT_EQ(launchElevated({}).error(), makeError(ErrorKind::InvalidArgument, "launchElevated: executable"));
}

TEST(ShellProfiles, AnOwnWindowThatCannotStartIsAFailure) {
  // The window program is found on the search path but cannot be run: the launch says so, and in
  // Forensic Mode no shell history is recorded for a shell that never started.
  for (const bool forensic : {false, true}) {
    SCOPED_TRACE(forensic ? "forensic" : "normal");
    test::TempFolder folder;
    // The file gets its execute bit, so the search accepts it, but it has neither a binary format
    // nor a `#!` line, so running it fails with ENOEXEC.
    const std::string emulator = folder.write("x-terminal-emulator", "not a program\n");
    ::chmod(emulator.c_str(), 0755);
    if (forensic)
      startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, folder.wide(), folder.wide());
    // Counted after the session starts, so anything recorded by the start itself is not blamed on
    // the launch.
    const std::size_t recorded = forensicWriteSnapshot().entries.size();
    const char* saved = std::getenv("PATH");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // replaces the variable.
    const std::string savedPath = saved != nullptr ? saved : "";
    ::setenv("PATH", folder.path().c_str(), 1);
    ProgramLaunch launch;
    launch.executable = u"/bin/bash";
    const Status started = launchExternal(launch);
    ::setenv("PATH", savedPath.c_str(), 1);
    // Read before the session returns to normal, while it is still the session the launch ran in.
    const std::size_t recordedAfter = forensicWriteSnapshot().entries.size();
    if (forensic) startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
    // ASSERT leaves the test at once on failure, so it stands after PATH and the session are
    // restored; otherwise later tests would inherit both.
    ASSERT_FALSE(started.hasValue());
    EXPECT_EQ(started.error(), makeError(ErrorKind::IoError, "launchExternal", ENOEXEC));
    EXPECT_EQ(recordedAfter, recorded);
  }
}

}  // namespace
}  // namespace qv
