#pragma once
// The Edit commands of the active tab: copying the selection, a line, the record or a fact of the file
// to the clipboard, and selecting; also Copy Match and Copy Line of a search result. Text is always
// read from the document's bytes, never from what the view paints, and every copy is size-checked
// before it is made. The window makes it with what it needs of it and routes the commands here.

#include <cstdint>
#include <string>
#include <vector>

#include "app/copy/IResultCopies.h"
#include "app/copy/IViewerCopy.h"
#include "app/eventtab/IPanelCopy.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/views/copy/CopyRequest.h"

namespace qv {
struct FileIdentity;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class CommandTable;
class IActiveViewSource;
class ICopyHost;
class IDocumentExports;
class IOwnTabCommands;
class IStatusSink;
class IToolViews;

class CopyComponent : public IFrameComponent, public IPanelCopy, public IResultCopies, public IViewerCopy {
 public:
  CopyComponent(const FrameServices& services, ICopyHost& host, IOwnTabCommands& ownTabs,
                IToolViews& toolViews);
  CopyComponent(const CopyComponent&) = delete;
  CopyComponent& operator=(const CopyComponent&) = delete;
  void offerPeers(PeerDirectory& peers) override;
  // The export a copy too large for the clipboard and Export Record open, released before it: taken once
  // every component is made, let go of before any is released.
  struct Peers {
    IDocumentExports& exports;
  };
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // The Edit menu's copy and selection commands and the line copy family of the log view.
  void registerCommands(CommandTable& table) override;
  // The copy and selection commands; false for any other id.
  bool dispatchEditCommand(std::uint16_t id);

  // Copies a byte range of the active document, size-checked, with or without line numbers.
  void copySelectedText(const CopyRequest& request);
  // The active log view's selection, as its Copy command copies it.
  void copyViewSelection(bool withLineNumbers) override;
  // Copy and Select All go first to the focused tool view; false when it did not take them.
  bool copyOrSelectAllInPanel(bool selectAll) override;
  // The active document's path, or an archive entry's path inside its archive.
  void copySourcePath();
  // The document part of Select All: the whole data of the active document.
  void selectAllInDocument();
  // The lines the active log view shows, read from the document.
  void copyVisible();
  // (CopyResultFromFile.cpp) Copy Match and Copy Line of a search result: the bytes read from the source
  // as it is now.
  void copyResultText(std::uint32_t documentId, std::uint64_t generation, const std::u16string& path,
                      const FileIdentity& identity, std::uint64_t offset, std::uint64_t length,
                      bool wholeLine) override;

 private:
  // The line copy family of the log view, and the record at the caret.
  void runLineCommand(std::uint16_t id);
  void copyCurrentRecord();
  bool activeHasSelection() const;

  ICopyHost& host_;
  LaterPeers<Peers> peers_;
  IToolViews& toolViews_;
  IOwnTabCommands& ownTabs_;
  IStatusSink& status_;
  IActiveViewSource& active_;
  std::vector<std::uint8_t> recordScratch_;
};

}  // namespace qv::app
