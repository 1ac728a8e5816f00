#pragma once
// Export... of the active log view as the window's other parts ask for it: the part proposed, or a
// part of the document they name.

#include <cstdint>

namespace qv::app {

struct DocumentExportPart;

class IDocumentExports {
 public:
  virtual ~IDocumentExports() = default;

  // `kind` is the part proposed (0 selection, 1 current line, 2 current record, 3 whole file); `given`,
  // when set, is proposed first.
  virtual void showExport(std::uint8_t kind, const DocumentExportPart* given) = 0;
};

}  // namespace qv::app
