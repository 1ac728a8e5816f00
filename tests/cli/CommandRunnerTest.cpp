/*
 * Runs whole command lines through the fixture with a fake link standing in for the running
 * window, then checks the exit code, the printed text and the commands that reached the link. Each
 * test chooses its situation through environment.instance: a link that answers, a link with no
 * window behind it, or no link. The link keeps its commands from one run to the next, while output
 * holds only the text of the latest run. The last tests cover help, the choice of role from parsed
 * arguments, and a lone word that is no command.
 */
#include "cli/run/CommandRunner.h"

#include <gtest/gtest.h>

#include "cli/parse/CommandModes.h"
#include "cli/run/InstanceLink.h"
#include "cli/support/CommandFixture.h"

namespace qv {
namespace {

// Stores a command before it decides the answer, so a refused command still shows up in sent. A
// failure stays set and answers each later send until a test replaces it.
class FakeWindow : public IInstanceLink {
 public:
  bool primaryExists() override { return running; }
  Status send(const WindowCommand& command, std::uint64_t timeoutMs) override {
    sent.push_back(command);
    lastTimeout = timeoutMs;
    return failure ? Status(*failure) : ok();
  }
  bool running = true;
  std::optional<Error> failure;
  std::vector<WindowCommand> sent;
  std::uint64_t lastTimeout = 0;
};

class CommandRunner : public test::CommandFixture {
 protected:
  // Not connected by itself: a test has to put its address into environment.instance before the
  // first run.
  FakeWindow window;
};

TEST_F(CommandRunner, HandsRequestsToTheRunningWindow) {
  environment.instance = &window;
  EXPECT_EQ(run({"favorites", "add", folder.path(), folder.path("data")}), 0);
  EXPECT_EQ(output.out, "Done (applied by the running Varnek).\n");
  ASSERT_EQ(window.sent.size(), 1u);
  // Kinds are compared with literal numbers, so renumbering the commands breaks this test even if
  // both sides still agree with each other.
  EXPECT_EQ(window.sent[0].kind, 9);
  EXPECT_EQ(window.sent[0].paths, (std::vector<std::u16string>{folder.wide(), folder.wide("data")}));
  // Without --timeout the wait is 3000 ms; "500ms" below replaces it for that command alone.
  EXPECT_EQ(window.lastTimeout, 3000u);

  EXPECT_EQ(
      run({"monitor", "add", "/x.log", "--format", "jsonl", "--encoding", "utf-8", "--timeout", "500ms"}), 0);
  EXPECT_EQ(window.sent.back().kind, 10);
  EXPECT_EQ(window.sent.back().formatKey, u"jsonl");
  EXPECT_TRUE(window.sent.back().encoding.has_value());
  EXPECT_EQ(window.lastTimeout, 500u);

  EXPECT_EQ(run({"app", "exit", "--quiet"}), 0);
  EXPECT_EQ(window.sent.back().kind, 15);
  EXPECT_EQ(output.out, "");
}

TEST_F(CommandRunner, ReportsRefusalsAndTimeouts) {
  environment.instance = &window;
  // A timeout has an exit code of its own, 7, while the other link errors in this test end in 5.
  window.failure = makeError(ErrorKind::TimedOut, "ipc: wait");
  EXPECT_EQ(run({"app", "activate"}), 7);
  EXPECT_TRUE(output.err.starts_with("Error: the running Varnek did not accept the command: ")) << output.err;
  window.failure = makeError(ErrorKind::IoError, "ipc: write", 32);
  EXPECT_EQ(run({"app", "hide", "--timeout", "1s"}), 5);
  // A window without a notification area refuses to be sent there and says it was minimised.
  window.failure = makeError(ErrorKind::InvalidData, "ipc: rejected");
  EXPECT_EQ(run({"app", "tray"}), 5);
  EXPECT_EQ(output.out, "");
  EXPECT_NE(output.err.find("could not hide in the notification area"), std::string::npos) << output.err;
  EXPECT_NE(output.err.find("it was minimized instead"), std::string::npos) << output.err;
}

TEST_F(CommandRunner, WithoutAWindowRunsHeadlessOrRefuses) {
  environment.instance = &window;
  // The link is there but reports no window. A command that needs one ends in 10, while adding a
  // favorite falls back to doing the work in this process. The empty sent list shows that presence
  // is asked before anything is sent.
  window.running = false;
  EXPECT_EQ(run({"app", "exit"}), 10);
  EXPECT_EQ(output.err, "Error: Varnek is not running\n");
  EXPECT_EQ(run({"favorites", "add", folder.path()}), 0);
  EXPECT_EQ(output.out, "Added 1 favorite folder(s).\n");
  EXPECT_TRUE(window.sent.empty());

  // No link at all is a different case from a link without a window: the exit code is 9 instead of
  // 10, with its own message.
  environment.instance = nullptr;
  EXPECT_EQ(run({"app", "tray"}), 9);
  EXPECT_EQ(output.err,
            "Error: 'app tray' needs the running Varnek window, which this build cannot reach yet\n");
}

// A window is reachable here, so the refusal with 9 comes from the state of the row and not from a
// missing window.
TEST_F(CommandRunner, PlannedRowsSendNothing) {
  environment.instance = &window;
  EXPECT_EQ(run({"settings", "set", "a", "b"}), 9);
  EXPECT_EQ(output.err, "Error: 'settings set' is planned but not available in this version\n");
  EXPECT_EQ(run({"export", "a.log", "--output", "x", "--format", "text", "--encoding", "utf-8"}), 9);
  EXPECT_EQ(run({"recent", "open", "1"}), 9);
  EXPECT_TRUE(window.sent.empty());
}

TEST_F(CommandRunner, AWindowCommandWithoutARequestIsNotReportedAsDone) {
  environment.instance = &window;
  // "app status" is planned; an available row that gives the window nothing must fail the same way,
  // so the check is made on the request itself.
  EXPECT_TRUE(cli::ipcCommandsForRequest(cli::AppRequest{cli::modes::kAppStatus}).empty());
  // The row stays that of "app activate", which the error message names, while the request is
  // swapped for one that yields no window command. Calling sendToRunningInstance directly keeps
  // the swapped request from being parsed anew.
  auto result = test::parse({"app", "activate"});
  parsed = std::get<cli::ParsedCommandLine>(result);
  parsed.request = cli::AppRequest{cli::modes::kAppStatus};
  EXPECT_EQ(sendToRunningInstance(parsed, environment, output), 5);
  EXPECT_EQ(output.err, "Error: 'app activate' gives the running Varnek nothing to do\n");
  EXPECT_TRUE(window.sent.empty());
}

TEST_F(CommandRunner, HelpAndHeadlessAnswers) {
  EXPECT_EQ(run({"help", "frobnicate"}), 2);
  EXPECT_EQ(output.err, "Error: no help for 'frobnicate'; run \"varnek help\" for the list of commands\n");
  EXPECT_EQ(run({"help", "-q"}), 0);
  EXPECT_TRUE(output.out.starts_with("Varnek 1.2.3 - native viewer"));
  EXPECT_EQ(run({"version", "--output", "csv"}), 0);
  // Commit, build and architecture are empty in this setup, yet their columns stay, so the row
  // still has five fields.
  EXPECT_EQ(output.out, "product,version,commit,build,architecture\nVarnek,1.2.3,,,\n");
  EXPECT_EQ(run({"workspace", "list"}), 9);
  EXPECT_EQ(output.err, "Error: 'workspace list' is reserved for a future version of Varnek\n");
  EXPECT_EQ(run({"diagnostics", "--output", "json"}), 0);
  EXPECT_EQ(output.out.find("\"executable\""), std::string::npos);
  EXPECT_EQ(run({"diagnostics", "--output", "json", "--include-paths"}), 0);
  EXPECT_NE(output.out.find("\"dataFolder\""), std::string::npos);
}

TEST(ChooseRole, FollowsTheRequestThenTheRow) {
  struct Case {
    std::vector<std::string> arguments;
    cli::Role role;
  };
  // The roles match the runs above: "app exit" must have a running window, while "favorites add"
  // prefers one and can do without.
  const Case cases[] = {
      {{}, cli::Role::Window},
      {{"help"}, cli::Role::Headless},
      {{"open", "a.log", "-"}, cli::Role::Headless},
      {{"--internal-elevated-helper", "a", "b"}, cli::Role::Helper},
      // The search row is planned: even a search for the window is answered without one.
      {{"search", "x", "--open-files"}, cli::Role::Headless},
      {{"search", "x", "a.log", "--no-ui"}, cli::Role::Headless},
      {{"folder", "/logs"}, cli::Role::Window},
      // Planned rows of the window are answered here, never by starting one.
      {{"recent", "open", "1"}, cli::Role::Headless},
      {{"favorites", "open", "/x"}, cli::Role::Headless},
      {{"alerts", "open", "e1"}, cli::Role::Headless},
      {{"app", "exit"}, cli::Role::RunningInstance},
      {{"favorites", "add", "/x"}, cli::Role::InstanceOrHeadless},
      {{"settings", "list"}, cli::Role::Headless},
  };
  for (const Case& c : cases) {
    const auto result = test::parse(c.arguments);
    // Stops at the first line that does not parse; std::get would otherwise throw on the wrong
    // alternative.
    ASSERT_TRUE(std::holds_alternative<cli::ParsedCommandLine>(result));
    EXPECT_EQ(cli::chooseRole(std::get<cli::ParsedCommandLine>(result)), c.role) << c.arguments.size();
  }
}

// "settigns" is "settings" with two letters swapped, close enough for a suggestion. The message
// also gives the way to open a file that really has this name.
TEST_F(CommandRunner, SingleUnknownWordSuggestsACommand) {
  EXPECT_EQ(run({"settigns"}), 2);
  EXPECT_EQ(
      output.err,
      "prepare: unknown command 'settigns' - did you mean 'settings'? (to open a file with this name: varnek "
      "open settigns)");
  // Two words are taken as files to open, so neither is checked against the command names and no
  // error comes back.
  const auto twoFiles = test::parse({"a", "b"});
  auto parsedTwo = std::get<cli::ParsedCommandLine>(twoFiles);
  EXPECT_FALSE(cli::prepareCommandPaths(parsedTwo).has_value());
}

}  // namespace
}  // namespace qv
