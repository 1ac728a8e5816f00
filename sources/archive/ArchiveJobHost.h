#pragma once
// What the opening of archive members and the reading of excerpts ask of the main window: the Jobs
// list, the status strip, the Explorer, the workspace, the clipboard and the read-only text window.
// The main frame implements it; the engine never touches a window.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "sources/archive/ArchiveKind.h"

namespace qv {

class ArchiveEntrySource;

// The options an open request carries (from the command line or another instance), applied by the
// window once the tab exists.
struct MemberOpenRequest {
  std::optional<std::uint64_t> line;
  std::optional<std::uint64_t> offset;
  std::u16string targetPane;  // empty: the current pane
  // When set, the window hands the new document and its tab to it in place of placing the tab itself
  // (a previous file of a rotating log, shown in the tab that asked for it).
  std::function<void(std::uint32_t documentId, std::uint32_t viewId)> opened;
  // When set, told why no tab came of the request (the status line says it as well).
  std::function<void(const std::u16string& reason)> failed;
  // Nonzero for the opens of one command: their tabs come in the order they were asked for, whichever
  // finishes first.
  std::uint64_t batch = 0;
  // The new tab comes in behind the active tab, which stays active (a tab the restore opens late).
  bool keepActive = false;
};

// The states the Jobs list finishes an entry with.
enum class ArchiveJobState : std::uint8_t { Completed = 2, Failed = 3, Cancelled = 4 };

struct ArchiveJobEntry {
  static constexpr std::uint32_t kKind = 6;  // the Jobs list's kind for archive work
  std::u16string title;
  std::u16string detail;
  std::u16string origin = u"ui";
  CompressedMemberRef subject;
};

class IArchiveJobHost {
 public:
  virtual ~IArchiveJobHost() = default;

  // Window thread. `cancel` may be called from the Jobs list at any time.
  virtual std::uint64_t addJob(const ArchiveJobEntry& entry, std::function<void()> cancel) = 0;
  // Under the Jobs list's lock: a target record of kind 6 and a raised change counter.
  virtual void setJobResultTarget(std::uint64_t jobId, const std::u16string& displayPath,
                                  const std::u16string& displayName) = 0;
  virtual void finishJob(std::uint64_t jobId, ArchiveJobState state, const std::u16string& text) = 0;
  virtual void refreshJobs() = 0;
  virtual void setStatus(const std::u16string& text, bool isError) = 0;
  // An open that made no tab, for the places that keep every failure beside the one status line (the
  // Output log and the Problems list), keyed by the member's display path.
  virtual void recordOpenFailure(const std::u16string& displayPath, const std::u16string& reason) = 0;

  // Shows and expands the Explorer when it is hidden or collapsed, lays the panels out again and
  // browses the archive's entries. False when the archive cannot be listed there (no such file, no
  // Explorer).
  virtual bool browseArchive(const std::u16string& archivePath) = 0;
  // When a document with this display path (ignoring case) is open and shown: makes its first view
  // active, refreshes the workspace view, applies the request's line or offset and gives true.
  virtual bool showOpenDocument(std::u16string_view displayPath, const MemberOpenRequest& request) = 0;
  // The workspace's virtual opening of a prepared entry source; on success the new document is
  // refreshed, the request applied and the view focused.
  virtual Status openVirtualDocument(std::unique_ptr<ArchiveEntrySource> source,
                                     const CompressedMemberRef& member, const MemberOpenRequest& request) = 0;
  virtual void copyText(const std::u16string& text, const std::u16string& what) = 0;
  virtual void showReadOnlyText(const std::u16string& title, const std::u16string& text,
                                std::uint64_t selectionStart, std::uint64_t selectionEnd) = 0;

  // Any thread: posts the "archive member read" message (WM_APP + 25) to the main window, whose
  // handler calls ArchiveMemberJobs::OnArchiveMemberRead.
  virtual void postArchiveMemberRead() = 0;
};

}  // namespace qv
