#pragma once

#include "app/commands/CommandIds.h"
#include "app/docexport/IDocumentExports.h"
#include "app/framehost/components/IFrameComponent.h"
// Export... of a log view: which parts of the document the user may export, with the part asked for
// proposed, handed to the export service that writes it in the background. The window makes it and
// routes Export... here.

#include <cstdint>

namespace qv::app {

struct FrameServices;

class CommandTable;
class IActiveViewSource;
class IDocumentExportHost;
class IOwnTabCommands;
struct DocumentExportPart;

class DocumentExportComponent : public IFrameComponent, public IDocumentExports {
 public:
  DocumentExportComponent(const FrameServices& services, IDocumentExportHost& host, IOwnTabCommands& ownTabs);
  DocumentExportComponent(const DocumentExportComponent&) = delete;
  DocumentExportComponent& operator=(const DocumentExportComponent&) = delete;
  void offerPeers(PeerDirectory& peers) override;

  // Export... (cmd::kExport): a log view exports its document, an event tab its events.
  void registerCommands(CommandTable& table) override;
  // Export... of the active log view: the selection, the current line or record, the whole file or the
  // lines the find selects, `given` first when set. `kind` is the part proposed: 0 selection, 1 current
  // line, 2 current record, 3 whole file.
  void showExport(std::uint8_t kind, const DocumentExportPart* given = nullptr) override;

 private:
  IDocumentExportHost& host_;
  IOwnTabCommands& ownTabs_;
  IActiveViewSource& active_;
};

}  // namespace qv::app
