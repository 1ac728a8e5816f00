// The desktop integration inside a sandbox folder: every item written, read back, found in need of
// repair for another executable, repaired and removed, with every .desktop file accepted by
// desktop-file-validate and nothing changed outside the sandbox.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/forensic/ForensicSession.h"
#include "core/text/utf/Utf.h"
#include "os/integration/AutostartEntry.h"
#include "os/integration/DesktopEntries.h"
#include "os/integration/DesktopIntegration.h"
#include "os/integration/DesktopTools.h"
#include "os/integration/FileManagerEntries.h"
#include "os/integration/IntegrationPlaces.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the test's life and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string integrationFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFakeProgram(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, fs::perms::owner_all);
}

// Every file below `root` with its text.
std::map<std::string, std::string> filesBelow(const fs::path& root) {
  std::map<std::string, std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[entry.path().string()] = integrationFileText(entry.path());
  return files;
}

class DesktopIntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // File managers "found" on PATH: programs of those names in a folder of the test.
    for (const char* name : {"nautilus", "nemo", "dolphin"})
      writeFakeProgram(folder.path("bin") + "/" + name, "#!/bin/sh\n");
    fs::create_directories(folder.path("home/.config"));
    fs::create_directories(folder.path("tmp"));
    ASSERT_TRUE(setIntegrationSandbox(u"t1"));
  }
  void TearDown() override { clearIntegrationSandbox(); }

  std::u16string exe() const { return folder.wide("opt/Varnek Tools/varnek"); }
  fs::path sandbox() const { return fs::path(folder.path("tmp")) / "Varnek-Sandbox" / "t1"; }

  test::TempFolder folder;
  ScopedVariable home{"HOME", folder.path("home")};
  ScopedVariable config{"XDG_CONFIG_HOME", folder.path("home/.config")};
  ScopedVariable data{"XDG_DATA_HOME", folder.path("home/.local/share")};
  ScopedVariable temporary{"TMPDIR", folder.path("tmp")};
  ScopedVariable path{"PATH", folder.path("bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")};
};

TEST_F(DesktopIntegrationTest, EveryItemRoundTripsInsideTheSandboxAndNothingElseChanges) {
  const auto homeBefore = filesBelow(folder.path("home"));
  IntegrationState state = integrationStatus(exe());
  EXPECT_FALSE(integrationChoicesDiffer(state));
  EXPECT_EQ(state.startMode, 2);
  state.chooseAutostart = state.chooseOpenWith = state.chooseSubmenu = state.chooseMenuEntry =
      state.chooseDesktop = true;
  state.chooseStartMode = 1;
  ASSERT_TRUE(integrationChoicesDiffer(state));
  EXPECT_EQ(applyIntegrationChoices(state, exe()), u"");
  EXPECT_EQ(state.autostart, 1);
  EXPECT_EQ(state.startMode, 1);
  EXPECT_EQ(state.openWith, 1);
  EXPECT_EQ(state.submenu, 1);
  EXPECT_EQ(state.menuEntry, 1);
  EXPECT_EQ(state.desktop, 1);
  EXPECT_FALSE(integrationChoicesDiffer(state));

  const std::string entry = integrationFileText(sandbox() / "data/applications/varnek.desktop");
  EXPECT_NE(entry.find("\nMimeType=text/plain;"), std::string::npos);
  EXPECT_NE(entry.find("\nActions=open-file;open-folder;settings;\n"), std::string::npos);
  EXPECT_NE(entry.find("\nExec=\"" + folder.path("opt/Varnek Tools/varnek") + "\" open %F\n"),
            std::string::npos);
  EXPECT_EQ(entry.find("NoDisplay"), std::string::npos);
  for (const FileManagerEntries& entries : fileManagerEntries(exe()))
    EXPECT_EQ(entries.state, entries.name == u"caja" ? 0 : 1) << utf16ToUtf8(entries.name);

  // Every desktop entry written passes the freedesktop validator.
  const std::u16string validator = findProgramOnPath(u"desktop-file-validate");
  int validated = 0;
  for (const auto& file : fs::recursive_directory_iterator(sandbox())) {
    if (file.path().extension() != ".desktop") continue;
    ++validated;
    if (validator.empty()) continue;
    const std::string command = utf16ToUtf8(validator) + " '" + file.path().string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << file.path();
  }
  EXPECT_EQ(validated, 5);  // autostart, the entry, the shortcut, two service menus
  EXPECT_EQ(filesBelow(folder.path("home")), homeBefore);

  // Another executable finds every item pointing elsewhere; Repair points them at it.
  const std::u16string moved = folder.wide("elsewhere/varnek");
  IntegrationState other = integrationStatus(moved);
  EXPECT_TRUE(other.anyNeedsRepair());
  EXPECT_EQ(other.autostart, 2);
  EXPECT_EQ(other.submenu, 2);
  EXPECT_EQ(repairIntegration(other, moved), u"");
  EXPECT_FALSE(other.anyNeedsRepair());
  EXPECT_EQ(other.startMode, 1) << "the start mode survives the repair";
  EXPECT_TRUE(integrationStatus(exe()).anyNeedsRepair());

  // Turning one part off keeps the other part of the shared entry.
  other.chooseOpenWith = false;
  EXPECT_EQ(applyIntegrationChoices(other, moved), u"");
  EXPECT_EQ(other.openWith, 0);
  EXPECT_EQ(other.menuEntry, 1);

  removeWindowsIntegration();
  const IntegrationState gone = integrationStatus(moved);
  EXPECT_EQ(gone.autostart + gone.openWith + gone.submenu + gone.menuEntry + gone.desktop, 0);
  for (const auto& [file, text] : filesBelow(sandbox()))
    EXPECT_NE(fs::path(file).filename(), "varnek.desktop") << file;
  EXPECT_EQ(filesBelow(folder.path("home")), homeBefore);
}

TEST_F(DesktopIntegrationTest, AScriptOfTheFileManagerHandsOnANameLikeAnOptionAsAFile) {
  const fs::path recorder = folder.path("opt/recorder");
  writeFakeProgram(recorder, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + folder.path("args.txt") + "\"\n");
  ASSERT_TRUE(registerExplorerSubmenu(utf8ToUtf16(recorder.string())));
  const std::string command = "cd '" + folder.path("tmp") + "' && '" +
                              (sandbox() / "data/nautilus/scripts/Varnek/Open").string() +
                              "' -x '/abs/a b.log'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(integrationFileText(folder.path("args.txt")), "open\n./-x\n/abs/a b.log\n");
}

TEST_F(DesktopIntegrationTest, AutostartStatesAndModesAreReadFromTheEntry) {
  ASSERT_TRUE(writeAutostart(exe(), 2));
  EXPECT_EQ(autostartState(exe()), AutostartState::Registered);
  EXPECT_EQ(readAutostartMode(), std::optional<std::uint8_t>(2));
  const fs::path file = sandbox() / "config/autostart/varnek.desktop";
  std::ofstream(file, std::ios::app) << "Hidden=true\n";
  EXPECT_EQ(autostartState(exe()), AutostartState::DisabledByUser);
  EXPECT_EQ(autostartState(u"/usr/bin/varnek"), AutostartState::NeedsRepair);
  ASSERT_TRUE(removeAutostart());
  EXPECT_EQ(autostartState(exe()), AutostartState::Absent);
  EXPECT_EQ(readAutostartMode(), std::nullopt);
  EXPECT_TRUE(removeAutostart()) << "a missing entry counts as removed";
}

// Enabling again, a change of the start mode and Repair rewrite the entry: the user's own keys, above
// all the switch that turned it off, stay as the user left them.
TEST_F(DesktopIntegrationTest, RewritingTheAutostartEntryKeepsTheUsersSwitch) {
  const fs::path file = sandbox() / "config/autostart/varnek.desktop";
  const std::u16string moved = folder.wide("elsewhere/varnek");
  const std::string userKeys = "Hidden=true\nComment[de]=Protokolle\nX-GNOME-Autostart-enabled=false\n";
  struct Road {
    const char* name;
    std::function<void()> rewrite;
    std::uint8_t mode;  // what the entry starts with afterwards
  };
  const Road roads[] = {
      {"enable", [&] { ASSERT_TRUE(writeAutostart(exe(), 1)); }, 1},
      {"start mode",
       [&] {
         IntegrationState state = integrationStatus(exe());
         state.chooseStartMode = 1;
         ASSERT_EQ(applyIntegrationChoices(state, exe()), u"");
       },
       1},
      {"repair",
       [&] {
         IntegrationState state = integrationStatus(moved);
         ASSERT_EQ(state.autostart, 2);
         ASSERT_EQ(repairIntegration(state, moved), u"");
       },
       2},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    ASSERT_TRUE(writeAutostart(exe(), 2));
    // The switch as the desktop's settings turn it off, and keys and a group of the user's own.
    std::string entry = integrationFileText(file);
    const std::size_t enabled = entry.find("X-GNOME-Autostart-enabled=true\n");
    ASSERT_NE(enabled, std::string::npos) << entry;
    entry.replace(enabled, 31, userKeys);
    std::ofstream(file, std::ios::trunc) << entry << "[Desktop Action x]\nName=Other\nExec=other\n";
    road.rewrite();
    const std::string text = integrationFileText(file);
    EXPECT_NE(text.find(userKeys), std::string::npos) << text;
    EXPECT_NE(text.find("[Desktop Action x]\nName=Other\nExec=other\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("X-GNOME-Autostart-enabled=true"), std::string::npos) << text;
    EXPECT_EQ(readAutostartMode(), std::optional<std::uint8_t>(road.mode));
    EXPECT_EQ(autostartState(road.name == std::string("repair") ? moved : exe()),
              AutostartState::DisabledByUser);
    ASSERT_TRUE(removeAutostart());
  }
  // Something that is no desktop entry at all is replaced by the program's own entry.
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "garbage\n";
  ASSERT_TRUE(writeAutostart(exe(), 0));
  EXPECT_EQ(autostartState(exe()), AutostartState::Registered);
  EXPECT_EQ(integrationFileText(file).find("garbage"), std::string::npos);
}

TEST_F(DesktopIntegrationTest, SandboxNamesAreCheckedAndTheSandboxHoldsEveryPlace) {
  for (const std::u16string& bad : {std::u16string(65, u'a'), std::u16string(u"a b"), std::u16string(u".."),
                                    std::u16string(u"a/b"), std::u16string()})
    EXPECT_FALSE(setIntegrationSandbox(bad)) << utf16ToUtf8(bad);
  EXPECT_EQ(integrationSandboxName(), std::optional<std::u16string>(u"t1"))
      << "a refused name changes nothing";
  const std::string root = sandbox().string();
  for (const std::u16string& place :
       {integrationConfigHome(), integrationDataHome(), integrationDesktopFolder()})
    EXPECT_EQ(utf16ToUtf8(place).rfind(root, 0), 0u) << utf16ToUtf8(place);
  clearIntegrationSandbox();
  EXPECT_EQ(integrationConfigHome(), folder.wide("home/.config"));
  EXPECT_EQ(integrationDataHome(), folder.wide("home/.local/share"));
}

TEST_F(DesktopIntegrationTest, ForensicModeRefusesEveryChangeBeforeTouchingAnything) {
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, folder.wide("data"), folder.wide("data"));
  const Status written = writeAutostart(exe(), 0);
  const Status entry = registerOpenWithVerb(exe());
  startForensicSession(PersistenceMode::Normal, std::nullopt, folder.wide("data"), folder.wide("data"));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, ErrorKind::ForensicRefused);
  EXPECT_STREQ(written.error().context, "autostart: Forensic Mode");
  ASSERT_FALSE(entry);
  EXPECT_STREQ(entry.error().context, "open-with: Forensic Mode");
  EXPECT_FALSE(fs::exists(sandbox()));
}

// The entry's tasks are offered or taken away in place: the rest of the entry stays, an entry of another
// executable waits for Repair, no entry is made for them, and Forensic Mode refuses the change.
TEST_F(DesktopIntegrationTest, TheEntrysTasksComeAndGoWithTheRestOfTheEntryKept) {
  const fs::path file = sandbox() / "data/applications/varnek.desktop";
  ASSERT_TRUE(updateJumpList(exe(), true));
  EXPECT_FALSE(fs::exists(file));
  ASSERT_TRUE(registerOpenWithVerb(exe()));
  ASSERT_TRUE(jumpListOffered());
  const std::string before = integrationFileText(file);

  ASSERT_TRUE(updateJumpList(exe(), false));
  const std::string without = integrationFileText(file);
  EXPECT_FALSE(jumpListOffered());
  EXPECT_EQ(without.find("Actions="), std::string::npos);
  EXPECT_EQ(without.find("[Desktop Action"), std::string::npos);
  EXPECT_EQ(without, before.substr(0, before.find("Actions=")));
  EXPECT_EQ(openWithState(exe()), 1);
  // Written again for its other part, the entry keeps the tasks away.
  ASSERT_TRUE(createMenuEntry(exe()));
  EXPECT_FALSE(jumpListOffered());

  EXPECT_TRUE(updateJumpList(folder.wide("elsewhere/varnek"), true));
  EXPECT_FALSE(jumpListOffered());
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, folder.wide("data"), folder.wide("data"));
  const Status refused = updateJumpList(exe(), true);
  startForensicSession(PersistenceMode::Normal, std::nullopt, folder.wide("data"), folder.wide("data"));
  ASSERT_FALSE(refused);
  EXPECT_STREQ(refused.error().context, "jumplist: Forensic Mode");
  EXPECT_FALSE(jumpListOffered());
  ASSERT_TRUE(updateJumpList(exe(), true));
  EXPECT_TRUE(jumpListOffered());
  EXPECT_EQ(menuEntryState(exe()), 1);
}

}  // namespace
}  // namespace qv
