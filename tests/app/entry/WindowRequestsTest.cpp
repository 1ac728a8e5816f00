/*
 * Builds parsed command lines by hand and checks the IPC commands windowRequests makes of them, so
 * the translation is tested without any parsing. commandLineOf wraps a request and the global
 * options in the form windowRequests takes, while the open command is tested through
 * openFilesRequest, which appends to a list the caller passes. A request can yield one command or
 * none, so sizes are asserted before an element is read.
 */
#include "app/entry/WindowRequests.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

cli::ParsedCommandLine commandLineOf(cli::Request request, cli::GlobalOptions global = {}) {
  cli::ParsedCommandLine parsed;
  parsed.request = std::move(request);
  parsed.global = global;
  return parsed;
}

TEST(WindowRequestsTest, APlainStartShowsTheWindowUnlessStartedForTheTray) {
  struct Case {
    bool newWindow;
    bool tray;
    bool autostart;
    std::size_t count;
    std::uint32_t flags;
  };
  // A new window wins over the tray: with both set one Activate still goes out, carrying
  // NewWindow. Tray or autostart alone yields no command.
  const Case cases[] = {
      {false, false, false, 1, 0},
      {true, false, false, 1, IpcFlag::NewWindow},
      {true, true, false, 1, IpcFlag::NewWindow},
      {false, true, false, 0, 0},
      {false, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    cli::GlobalOptions global;
    global.newWindow = c.newWindow;
    global.tray = c.tray;
    global.autostart = c.autostart;
    const std::vector<IpcCommand> requests = windowRequests(commandLineOf(cli::NoRequest{}, global));
    ASSERT_EQ(requests.size(), c.count) << c.newWindow << c.tray << c.autostart;
    if (c.count == 1) {
      EXPECT_EQ(requests[0].kind, IpcKind::Activate);
      EXPECT_EQ(requests[0].flags, c.flags);
    }
  }
}

TEST(WindowRequestsTest, AnOpenCommandCarriesItsOptionsAsFlags) {
  struct Case {
    // Three states: unset adds no flag, true adds Follow and false adds Paused, so leaving the
    // option out differs from switching it off.
    std::optional<bool> live;
    std::uint8_t split;
    bool regex;
    bool caseSensitive;
    bool activate;
    bool tray;
    std::uint32_t flags;
  };
  // The last row sets several options at once to show that their flags are joined. activate works
  // the other way round: false is what adds a flag, NoActivate.
  const Case cases[] = {
      {std::nullopt, 0, false, false, true, false, 0},
      {true, 0, false, false, true, false, IpcFlag::Follow},
      {false, 0, false, false, true, false, IpcFlag::Paused},
      {std::nullopt, 1, false, false, true, false, IpcFlag::SplitRight},
      {std::nullopt, 2, true, true, false, true,
       IpcFlag::SplitBelow | IpcFlag::Regex | IpcFlag::CaseSensitive | IpcFlag::NoActivate | IpcFlag::Tray},
  };
  for (const Case& c : cases) {
    cli::OpenRequest open;
    open.files = {u"/a.log", u"/b.log"};
    open.live = c.live;
    open.split = c.split;
    open.regex = c.regex;
    open.caseSensitive = c.caseSensitive;
    open.activate = c.activate;
    open.line = 42;
    open.encoding = 2;
    cli::GlobalOptions global;
    global.tray = c.tray;
    // Fresh for each case, since openFilesRequest appends and the size is expected to be 1.
    std::vector<IpcCommand> requests;
    openFilesRequest(open, global, requests);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, IpcKind::OpenFiles);
    EXPECT_EQ(requests[0].flags, c.flags);
    EXPECT_EQ(requests[0].paths, open.files);
    EXPECT_EQ(requests[0].line, std::optional<std::uint64_t>(42));
    EXPECT_EQ(requests[0].encoding, std::optional<std::uint8_t>(2));
  }
}

TEST(WindowRequestsTest, OtherCommandsGiveTheirOneRequestOrNone) {
  struct Case {
    cli::Request request;
    std::vector<IpcKind> kinds;
  };
  cli::FolderRequest folder;
  folder.path = u"/var/log";
  folder.recursive = true;
  cli::MonitorRequest monitor;
  monitor.mode = 1;
  monitor.files = {u"/x.log"};
  const std::vector<Case> cases = {
      {folder, {IpcKind::ShowFolder}},
      {monitor, {IpcKind::MonitorFiles}},
      {cli::AppRequest{3}, {IpcKind::Exit}},
      {cli::AppRequest{4}, {}},
      {cli::UiRequest{1}, {IpcKind::OpenFolderDialog}},
      {cli::SettingsRequest{2, u"k", u""}, {}},
      {cli::VersionRequest{}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<IpcCommand> requests = windowRequests(commandLineOf(c.request));
    // Equal sizes keep i inside both lists below; the variant's index tells which kind of request
    // failed.
    ASSERT_EQ(requests.size(), c.kinds.size()) << c.request.index();
    for (std::size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(requests[i].kind, c.kinds[i]);
  }
  // shown[0] may be read unchecked: the loop has already asserted one command for this folder, and
  // a failed assertion there ends the test.
  const std::vector<IpcCommand> shown = windowRequests(commandLineOf(folder));
  EXPECT_EQ(shown[0].flags, std::uint32_t{IpcFlag::Recursive});
  EXPECT_EQ(shown[0].paths, std::vector<std::u16string>{u"/var/log"});
}

TEST(WindowRequestsTest, EventlogOpenCarriesItsHistoryTextMonitoringAndTray) {
  cli::EventLogRequest request;
  request.mode = 1;
  request.source.channel = u"Journal";
  request.history = cli::EventHistoryKind::Newest;
  request.count = 250;
  request.filter.text = u"failed";
  request.monitor = false;
  cli::GlobalOptions global;
  global.tray = true;
  std::vector<IpcCommand> requests = windowRequests(commandLineOf(request, global));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, IpcKind::OpenEventLog);
  EXPECT_EQ(requests[0].flags, IpcFlag::NoMonitor | IpcFlag::Tray);
  // The kind Newest and the count become one text, 250 giving last:250.
  EXPECT_EQ(requests[0].eventHistory, u"last:250");
  EXPECT_EQ(requests[0].searchText, u"failed");

  // The count stays at 250, but LiveOnly leaves it out of the text.
  request.history = cli::EventHistoryKind::LiveOnly;
  request.monitor = true;
  request.filter.text.clear();
  requests = windowRequests(commandLineOf(request));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].flags, 0u);
  EXPECT_EQ(requests[0].eventHistory, u"live");
  // A cleared filter text leaves the search text unset rather than present and empty.
  EXPECT_FALSE(requests[0].searchText);
}

}  // namespace
}  // namespace qv::app
