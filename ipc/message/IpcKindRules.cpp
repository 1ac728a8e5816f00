/*
 * Holds the table that says which field ids, flag bits and path counts a command kind may carry,
 * plus two predicates that sort kinds by how they are answered or handed over. A raw kind number
 * goes into the table's switch, and either one rule record or nothing comes out. The functions
 * share no mutable state and do not call each other, so they need no particular call order.
 */
#include "ipc/message/IpcKindRules.h"

#include <initializer_list>

#include "ipc/handover/LinkedGroupRequest.h"
#include "ipc/message/IpcCommand.h"

namespace qv {
namespace {

constexpr std::uint32_t kMaxPaths = 4096;

// Builds the mask that allowsField tests, one bit per id: fieldSet({1, 2}) gives 2 | 4 = 6. Ids
// must stay below 32, since a wider shift of a 32-bit value is undefined.
constexpr std::uint32_t fieldSet(std::initializer_list<int> ids) {
  std::uint32_t set = 0;
  for (const int id : ids) set |= 1u << id;
  return set;
}

}  // namespace

bool isIpcQueryKind(IpcKind kind) {
  return kind == IpcKind::ToolCall || kind == IpcKind::ViewTransfer || kind == IpcKind::TransferQuestion ||
         kind == IpcKind::ViewDrop || kind == IpcKind::Ping;
}

bool isIpcHandOverKind(IpcKind kind) {
  switch (kind) {
    case IpcKind::Activate:
    case IpcKind::OpenFiles:
    case IpcKind::ShowFolder:
    case IpcKind::OpenSettings:
    case IpcKind::OpenFileDialog:
    case IpcKind::OpenFolderDialog:
    case IpcKind::Hide:
    case IpcKind::Exit:
    case IpcKind::OpenEventLog:
      return true;
    // A kind that is not listed above counts as no hand-over, so a new kind has to be added here
    // explicitly.
    default:
      return false;
  }
}

std::optional<IpcKindRules> ipcKindRules(std::uint16_t kind) {
  // The cast is valid for any 16-bit number because the enum has a fixed underlying type; an
  // unknown number matches no case and falls through to the empty result.
  switch (static_cast<IpcKind>(kind)) {
    case IpcKind::Activate:
      return IpcKindRules{0, IpcFlag::NewWindow, false, false, 0, 0};
    case IpcKind::OpenFiles:
      // 0xFF admits the eight lowest flags, Paused up to NoActivate; Recursive and NoMonitor stay
      // outside it.
      return IpcKindRules{
          fieldSet({1, 2, 3, 4, 5, 8}), 0xFFu | IpcFlag::NewWindow, true, false, 1, kMaxPaths};
    case IpcKind::ShowFolder:
      return IpcKindRules{fieldSet({1, 6, 7}), IpcFlag::NoActivate | IpcFlag::Recursive, false, false, 1, 1};
    case IpcKind::OpenSettings:
    case IpcKind::OpenFileDialog:
    case IpcKind::OpenFolderDialog:
    case IpcKind::Hide:
    case IpcKind::SendToTray:
    case IpcKind::Exit:
      // The default record allows no field, flag, encoding, rotation or path, so these kinds are a
      // bare request.
      return IpcKindRules{};
    case IpcKind::AddFavorites:
    case IpcKind::RemoveFavorites:
    case IpcKind::UnmonitorFiles:
      return IpcKindRules{fieldSet({1}), 0, false, false, 1, kMaxPaths};
    case IpcKind::MonitorFiles:
      return IpcKindRules{fieldSet({1, 2}), 0, true, true, 1, kMaxPaths};
    case IpcKind::OpenEventLog:
      return IpcKindRules{fieldSet({5, 9, 10, 11, 12, 13, 14}),
                          IpcFlag::Paused | IpcFlag::Tray | IpcFlag::NoActivate | IpcFlag::NoMonitor,
                          false,
                          false,
                          0,
                          0};
    case IpcKind::LinkedWindowReport:
      return IpcKindRules{fieldSet({1, 15, 16, 17, 18, 19, 20, 23}),    0, false, false, 0,
                          static_cast<std::uint32_t>(kMaxLinkedSources)};
    case IpcKind::LinkedWindowClosed:
      return IpcKindRules{fieldSet({15}), 0, false, false, 0, 0};
    case IpcKind::ToolCall:
      return IpcKindRules{fieldSet({21, 22}), 0, false, false, 0, 0};
    case IpcKind::ViewTransfer:
    case IpcKind::TransferQuestion:
    case IpcKind::ViewDrop:
      return IpcKindRules{fieldSet({15, 16, 22}), 0, false, false, 0, 0};
    case IpcKind::LinkedWindowList:
      return IpcKindRules{fieldSet({16, 22}), 0, false, false, 0, 0};
    case IpcKind::SettingsNotice:
    case IpcKind::Ping:
      return IpcKindRules{fieldSet({16}), 0, false, false, 0, 0};
  }
  return std::nullopt;
}

}  // namespace qv
