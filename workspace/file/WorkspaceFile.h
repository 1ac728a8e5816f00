#pragma once
// workspace.json: the window's tabs and splits between runs, stored by shape (never by id) with the
// active pane by its position in pane order.

#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "workspace/transfer/LayoutSnapshotNode.h"

namespace qv {

inline constexpr std::u16string_view kWorkspaceFileName = u"workspace.json";
inline constexpr std::uint64_t kWorkspaceSchemaVersion = 2;
inline constexpr std::size_t kMaxWorkspaceFileBytes = 4'194'304;
inline constexpr std::size_t kMaxWorkspaceSplitDepth = 16;
inline constexpr std::size_t kMaxWorkspacePanes = 64;
inline constexpr std::size_t kMaxWorkspaceTabs = 256;
inline constexpr std::size_t kMaxTabCaption = 512;

struct WorkspaceFileDetails {
  std::u16string message;     // the first fault
  bool newerVersion = false;  // written by a newer version: the caller leaves such a file untouched
};

// The UTF-8 text of the file. Cannot fail.
std::string writeWorkspaceFile(const LayoutSnapshotNode& root);

// The snapshot, or an invalid-data error with the context "workspace snapshot"; `details`, when given,
// receives the message of the first fault.
Result<LayoutSnapshotNode> readWorkspaceFile(std::string_view bytes, WorkspaceFileDetails* details = nullptr);

}  // namespace qv
