#include "terminal/session/TerminalSession.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/forensic/ForensicSession.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "terminal/session/ConsoleProcess.h"
#include "terminal/session/ForensicShellStart.h"
#include "terminal/session/LaunchText.h"
#include "terminal/support/TerminalFeed.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

TerminalLaunchRequest shellRequest(std::u16string script, std::u16string folder = u"/") {
  TerminalLaunchRequest request;
  request.launch.executable = u"/bin/sh";
  request.launch.arguments = {u"-c", std::move(script)};
  request.launch.workingDirectory = std::move(folder);
  request.profileName = u"sh";
  request.columns = 40;
  request.rows = 10;
  return request;
}

std::string screenText(const TerminalSession& session) {
  return session.withScreen([](const TerminalScreen& screen) {
    std::string text;
    for (int row = 0; row < screen.rows(); ++row) text += test::lineText(screen.rowAt(row)) + "\n";
    return text;
  });
}

// Polls until the condition holds; generous, as sanitizer builds start shells slowly.
template <typename Condition>
bool eventually(Condition condition) {
  for (auto waited = 0ms; waited < 30s; waited += 10ms) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

bool processExists(pid_t pid) {
  return ::kill(pid, 0) == 0;
}

TEST(TerminalSession, RunsTheShellAndShowsItsOutput) {
  std::atomic<int> notifications{0};
  auto session = TerminalSession::launch(
      shellRequest(u"printf 'hello\\033[1;31m red\\033[0m\\n'; printf \"$TERM_PROGRAM $(pwd)\"; exit 3",
                   u"/tmp"),
      [&notifications] { ++notifications; });
  ASSERT_EQ(session->state(), TerminalSession::State::running) << utf16ToUtf8(session->errorText());
  EXPECT_NE(session->processId(), 0U);
  ASSERT_TRUE(eventually([&] {
    session->clearActivityPending();
    session->pollExit();
    return session->state() == TerminalSession::State::exited;
  }));
  EXPECT_GT(notifications.load(), 0);
  EXPECT_EQ(session->exitCode(), 3U);
  const std::string text = screenText(*session);
  EXPECT_NE(text.find("hello red\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Varnek /tmp"), std::string::npos) << text;
  const auto bold =
      session->withScreen([](const TerminalScreen& s) { return s.style(s.rowAt(0).cells[6].style); });
  EXPECT_EQ(bold.fg, terminal_color::palette(1));
  EXPECT_EQ(bold.flags, terminal_flags::kBold);
  EXPECT_FALSE(session->write("x"));
  session->shutDown(true);  // a second shutdown does nothing
}

TEST(TerminalSession, TypedInputAndTheSizeReachTheShell) {
  auto request = shellRequest(u"stty size; read line; stty size; echo \"got $line\"; read end");
  auto session = TerminalSession::launch(request, {});
  ASSERT_EQ(session->state(), TerminalSession::State::running);
  ASSERT_TRUE(eventually([&] { return screenText(*session).find("10 40") != std::string::npos; }));
  session->resize(60, 15);
  EXPECT_TRUE(session->withScreen([](const TerminalScreen& s) { return s.cols() == 60 && s.rows() == 15; }));
  EXPECT_TRUE(session->write("typed\r"));
  EXPECT_TRUE(eventually([&] {
    const auto text = screenText(*session);
    return text.find("15 60") != std::string::npos && text.find("got typed") != std::string::npos;
  })) << screenText(*session);
  EXPECT_EQ(session->activeProcessCount(), 1U);
}

TEST(TerminalSession, ClosingEndsTheShellAndEveryChild) {
  // A child in a process group of its own and one that ignores the hang-up: both must end.
  auto session = TerminalSession::launch(
      shellRequest(u"set -m; sleep 300 & trap '' HUP; (trap '' HUP TERM; sleep 301) & echo started $!; wait"),
      {});
  ASSERT_EQ(session->state(), TerminalSession::State::running);
  ASSERT_TRUE(eventually([&] { return screenText(*session).find("started") != std::string::npos; }));
  ASSERT_TRUE(eventually([&] { return session->activeProcessCount() >= 3; }));
  const auto sessionId = session->processId();
  session.reset();
  EXPECT_EQ(countSessionProcesses(sessionId), 0U);
  EXPECT_FALSE(processExists(static_cast<pid_t>(sessionId)));
}

TEST(TerminalSession, FailuresToStart) {
  auto missing = shellRequest(u"");
  missing.launch.executable = u"/nonexistent/shell";
  auto session = TerminalSession::launch(missing, {});
  EXPECT_EQ(session->state(), TerminalSession::State::failed);
  EXPECT_FALSE(session->errorText().empty());
  EXPECT_FALSE(session->write("x"));
  EXPECT_EQ(session->activeProcessCount(), 0U);

  auto badFolder = shellRequest(u"true", u"/nonexistent/folder");
  EXPECT_EQ(startPseudoConsoleProcess(badFolder.launch, 80, 24).error(),
            makeError(ErrorKind::InvalidArgument, "terminal: executable or working directory"));

  setPseudoTerminalsDisabled(true);
  auto disabled = TerminalSession::launch(shellRequest(u"true"), {});
  setPseudoTerminalsDisabled(false);
  EXPECT_EQ(disabled->state(), TerminalSession::State::failed);
  EXPECT_NE(disabled->errorText().find(u"pseudo terminals"), std::u16string::npos);
}

TEST(TerminalSession, AShellThatExitsAtOnce) {
  auto session = TerminalSession::launch(shellRequest(u"exit 0"), {});
  ASSERT_EQ(session->state(), TerminalSession::State::running);
  ASSERT_TRUE(eventually([&] {
    session->pollExit();
    return session->state() == TerminalSession::State::exited;
  }));
  EXPECT_EQ(session->exitCode(), 0U);
}

TEST(TerminalSession, TheInputQueueIsBounded) {
  // A shell that never reads: the queue fills to its limit and refuses the rest.
  auto session = TerminalSession::launch(shellRequest(u"stty -icanon -echo; sleep 300"), {});
  ASSERT_EQ(session->state(), TerminalSession::State::running);
  std::uint64_t accepted = 0;
  const std::string block(4096, 'a');
  for (int i = 0; i < 400; ++i) accepted += session->write(block) ? block.size() : 0;
  EXPECT_GT(session->droppedInputBytes(), 0U);
  EXPECT_EQ(accepted + session->droppedInputBytes(), 400U * block.size());
  EXPECT_FALSE(session->write(""));
}

TEST(LaunchText, EnvironmentAndArguments) {
  const std::vector<std::string> own = {"HOME=/h", "term_program=x", "TERM=dumb",
                                        "USER=u",  "Term_Program=y", "=odd"};
  EXPECT_EQ(terminalEnvironment(own), (std::vector<std::string>{"HOME=/h", "TERM_PROGRAM=Varnek", "USER=u",
                                                                "=odd", "TERM=xterm-256color"}));
  EXPECT_EQ(terminalEnvironment({"A=1"}),
            (std::vector<std::string>{"A=1", "TERM_PROGRAM=Varnek", "TERM=xterm-256color"}));
  const std::vector<std::string> cleared = withoutShellHistory(
      {"HISTFILE=/h/.bash_history", "A=1", "SAVEHIST=1000", "fish_history=x", "LESSHISTFILE=/h/l"});
  EXPECT_EQ(std::vector<std::string>(cleared.begin(), cleared.begin() + 5),
            (std::vector<std::string>{"A=1", "HISTFILE=", "SAVEHIST=0", "fish_history=", "LESSHISTFILE=-"}));
  EXPECT_EQ(std::count(cleared.begin(), cleared.end(), "LESSHISTFILE=-"), 1);

  EXPECT_EQ(splitArgumentText(u"-l  \"two words\" 'single $HOME' back\\ slash"),
            (std::vector<std::string>{"-l", "two words", "single $HOME", "back slash"}));
  ProgramLaunch launch{u"/bin/bash", {u"--cd", u"/a folder"}, u"/", u"-i"};
  EXPECT_EQ(launchArguments(launch), (std::vector<std::string>{"/bin/bash", "--cd", "/a folder", "-i"}));

  EXPECT_TRUE(isUsableWorkingDirectory(u"/tmp"));
  EXPECT_FALSE(isUsableWorkingDirectory(u""));
  EXPECT_FALSE(isUsableWorkingDirectory(u"/etc/passwd"));
  EXPECT_FALSE(isUsableWorkingDirectory(std::u16string(u"/tmp\0x", 6)));
}

// A start file that sets its own history file, a prompt command that appends to it and a less history
// file: in a Forensic Mode session they run, and then lose to the session's settings.
TEST(ForensicTerminal, TheUsersStartFilesRunFirstAndNoHistoryFileIsWritten) {
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash";
  test::TempFolder folder;
  std::filesystem::create_directories(folder.path("home"));
  std::filesystem::create_directories(folder.path("data"));
  folder.write("home/.bashrc",
               "echo rc-ran\n"
               "HISTFILE=$HOME/.bash_history\n"
               "PROMPT_COMMAND='history -a'\n"
               "export LESSHISTFILE=$HOME/.lesshst\n");
  const char* home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  ::setenv("HOME", folder.path("home").c_str(), 1);
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, folder.wide("data"), folder.wide("data"));
  struct Restore {
    std::string home;
    ~Restore() {
      startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
      ::setenv("HOME", home.c_str(), 1);
    }
  } restore{savedHome};

  TerminalLaunchRequest request;
  request.launch.executable = u"/bin/bash";
  request.launch.arguments = {u"-i"};
  request.launch.workingDirectory = folder.wide("home");
  request.columns = 80;
  request.rows = 20;
  auto session = TerminalSession::launch(request, {});
  ASSERT_EQ(session->state(), TerminalSession::State::running) << utf16ToUtf8(session->errorText());
  ASSERT_TRUE(eventually([&] { return screenText(*session).find("rc-ran") != std::string::npos; }))
      << screenText(*session);
  EXPECT_TRUE(session->write("echo typed-$((6*7)) hf=[${HISTFILE-unset}] less=[$LESSHISTFILE]\r"));
  ASSERT_TRUE(eventually([&] { return screenText(*session).find("typed-42 hf=") != std::string::npos; }))
      << screenText(*session);
  EXPECT_TRUE(session->write("exit\r"));
  ASSERT_TRUE(eventually([&] {
    session->pollExit();
    return session->state() == TerminalSession::State::exited;
  })) << screenText(*session);
  const std::string text = screenText(*session);
  EXPECT_NE(text.find("typed-42 hf=[unset] less=[-]"), std::string::npos) << text;
  EXPECT_EQ(text.find("cannot create"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(folder.path("home/.bash_history")));
  EXPECT_FALSE(std::filesystem::exists(folder.path("home/.lesshst")));

  const ForensicWriteLog log = forensicWriteSnapshot();
  const auto line = std::find_if(log.entries.begin(), log.entries.end(), [](const ForensicWriteEntry& e) {
    return e.what.starts_with(u"Shell history");
  });
  ASSERT_NE(line, log.entries.end());
  EXPECT_EQ(line->what, u"Shell history");
  EXPECT_EQ(line->disposition, OutputPlace::KeptInMemory);
}

TEST(ForensicTerminal, OnlyAShellThatTakesTheSettingsAfterItsStartFilesIsSaidToKeepItsHistoryInMemory) {
  const ForensicShellStart bash = forensicShellStart({"/bin/bash", "-l", "-i"}, true);
  EXPECT_EQ(bash.argv, (std::vector<std::string>{"/bin/bash", "--rcfile", "/dev/fd/3", "-i"}));
  EXPECT_NE(bash.startFile.find(". \"$__varnek_file\""), std::string::npos);  // a login shell's files
  EXPECT_LT(bash.startFile.find("~/.profile"), bash.startFile.find("unset HISTFILE"));
  EXPECT_TRUE(bash.historyInMemory);
  EXPECT_FALSE(forensicShellStart({"/bin/bash"}, false).historyInMemory);  // no descriptor to hand on

  const ForensicShellStart fish = forensicShellStart({"/usr/bin/fish", "-l"}, false);
  ASSERT_EQ(fish.argv.size(), 4u);
  EXPECT_EQ(fish.argv[1], "--init-command");
  EXPECT_TRUE(fish.argv[2].starts_with("set -g fish_history ''"));
  EXPECT_TRUE(fish.historyInMemory);

  for (const char* other : {"/usr/bin/zsh", "/bin/sh", "/usr/bin/python3"}) {
    const ForensicShellStart start = forensicShellStart({other}, true);
    EXPECT_FALSE(start.historyInMemory) << other;
    EXPECT_EQ(start.argv, std::vector<std::string>{other});
  }
}

// A profile that asks for a clean shell gets no start file sourced, only the history lines; the option
// of the other kind of shell leaves that shell's files alone, as bash itself does.
TEST(ForensicTerminal, NoRcAndNoProfileLeaveTheMatchingStartFilesUnread) {
  struct Case {
    std::vector<std::string> argv;
    bool readsBashrc;
    bool readsProfile;
  };
  const std::vector<Case> cases = {
      {{"/bin/bash", "--norc", "-i"}, false, false},
      {{"/bin/bash", "-l", "--noprofile"}, false, false},
      {{"/bin/bash", "--login", "--noprofile", "--norc"}, false, false},
      {{"/bin/bash", "--noprofile"}, true, false},
      {{"/bin/bash", "-l", "--norc"}, false, true},
  };
  for (const Case& c : cases) {
    const ForensicShellStart start = forensicShellStart(c.argv, true);
    const std::string& file = start.startFile;
    EXPECT_EQ(file.find("~/.bashrc") != std::string::npos, c.readsBashrc) << file;
    EXPECT_EQ(file.find("/etc/profile") != std::string::npos, c.readsProfile) << file;
    EXPECT_EQ(file.find("~/.profile") != std::string::npos, c.readsProfile) << file;
    EXPECT_NE(file.find("unset HISTFILE\nreadonly HISTFILE\n"), std::string::npos) << file;
    EXPECT_TRUE(start.historyInMemory);
    EXPECT_EQ(std::count(start.argv.begin(), start.argv.end(), "--norc"), 0);
    EXPECT_EQ(std::count(start.argv.begin(), start.argv.end(), "--noprofile"), 0);
  }
}

// A shell that cannot be started leaves no start file open and records no history for itself. The
// descriptor limit is set so the start file and the terminal's first end fit and its second does not.
TEST(ForensicTerminal, AShellThatCannotStartLeaksNoStartFileAndRecordsNoHistory) {
  if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash";
  test::TempFolder folder;
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, folder.wide(), folder.wide());
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct Restore {
    rlimit limit;
    ~Restore() {
      ::setrlimit(RLIMIT_NOFILE, &limit);
      startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
    }
  } restore{saved};
  const auto openDescriptors = [](int below) {
    int count = 0;
    for (int fd = 0; fd < below; ++fd) count += ::fcntl(fd, F_GETFD) >= 0 ? 1 : 0;
    return count;
  };
  int limit = 0;
  for (int free = 0; free < 2; ++limit) free += ::fcntl(limit, F_GETFD) < 0 ? 1 : 0;
  const int before = openDescriptors(limit + 16);
  const std::uint64_t recorded = forensicWriteSnapshot().total;

  ProgramLaunch launch;
  launch.executable = u"/bin/bash";
  launch.arguments = {u"-i"};
  launch.workingDirectory = u"/";
  rlimit lowered = saved;
  lowered.rlim_cur = static_cast<rlim_t>(limit);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const auto started = startPseudoConsoleProcess(launch, 80, 20);
  ::setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_FALSE(started.hasValue());
  EXPECT_EQ(openDescriptors(limit + 16), before);
  EXPECT_EQ(forensicWriteSnapshot().total, recorded);
}

}  // namespace
}  // namespace qv
