#pragma once
// One request between two processes of the program: the record, its kinds and its flags. On the
// wire each command is one message (IpcCodec.h).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ipc/message/IpcAnswer.h"

namespace qv {

enum class IpcKind : std::uint16_t {
  Activate = 1,
  OpenFiles = 2,
  ShowFolder = 3,
  OpenSettings = 4,
  OpenFileDialog = 5,
  OpenFolderDialog = 6,
  AddFavorites = 9,
  MonitorFiles = 10,
  RemoveFavorites = 11,
  UnmonitorFiles = 12,
  Hide = 13,
  SendToTray = 14,
  Exit = 15,
  OpenEventLog = 16,
  LinkedWindowReport = 17,
  LinkedWindowClosed = 18,
  ToolCall = 19,
  ViewTransfer = 20,
  LinkedWindowList = 21,
  TransferQuestion = 22,
  SettingsNotice = 23,
  // The window a tab of the group was dropped on tells the dragging window where it is to go.
  ViewDrop = 24,
  // The main window asks a linked window whether its window thread answers; the answer is "ok".
  Ping = 25,
};

// Bits of IpcCommand::flags.
struct IpcFlag {
  enum : std::uint32_t {
    Paused = 0x1,
    Tray = 0x2,
    SplitRight = 0x4,
    SplitBelow = 0x8,
    Follow = 0x10,
    Regex = 0x20,
    CaseSensitive = 0x40,
    NoActivate = 0x80,
    Recursive = 0x100,
    NoMonitor = 0x200,
    NewWindow = 0x400,
  };
};

// Kinds answered with a query answer rather than a plain status.
bool isIpcQueryKind(IpcKind kind);
// What a start or a command line hands to the running window: the sender is told "accepted" only once
// the window took it, and a window that is closing refuses it, so that nothing is lost with the window.
bool isIpcHandOverKind(IpcKind kind);

struct IpcCommand {
  IpcKind kind = IpcKind::Activate;
  std::uint32_t flags = 0;
  std::optional<std::uint8_t> encoding;  // 0 auto … 7 windows-1252
  std::optional<std::uint8_t> rotation;  // 0 follow-name, 1 follow-original
  std::vector<std::u16string> paths;
  std::u16string formatKey;
  std::optional<std::uint64_t> line;  // from 1
  std::optional<std::uint64_t> offset;
  std::optional<std::uint32_t> length;
  std::optional<std::u16string> searchText;
  std::optional<std::u16string> filePattern;  // empty: focus the search box
  std::optional<std::u16string> contentText;  // empty: focus the search box
  std::u16string eventSource;
  std::optional<std::u16string> eventHistory;
  std::optional<std::uint32_t> eventLevels;
  std::vector<std::u16string> eventProviders;
  std::optional<std::u16string> eventIds;
  std::optional<std::u16string> xpath;
  std::u16string instanceId;
  std::u16string groupId;
  std::optional<std::uint32_t> windowNumber;
  std::optional<std::u16string> title;
  std::optional<std::uint32_t> activeSource;
  std::optional<std::uint64_t> windowHandle;
  std::u16string nodeId;
  std::u16string queryName;
  std::string queryArguments;  // UTF-8

  // Never on the wire: filled in by the receiving side.
  std::uint32_t clientProcessId = 0;
  std::shared_ptr<IpcAnswer> answer;
  bool viaHttp = false;
  std::u16string httpClient;
  std::u16string httpClientDetail;
};

}  // namespace qv
