#pragma once
// What the search service reads of the workspace: its open documents, in the workspace's order, and
// the custom formats installed. The workspace implements it; every call is on the window thread.

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

class CustomFormatStore;
class DocumentSession;

class ISearchWorkspace {
 public:
  virtual ~ISearchWorkspace() = default;
  // The ids of the open file documents, in the workspace's order.
  virtual std::vector<std::uint32_t> allDocumentIds() const = 0;
  // The open document of that id, or none.
  virtual DocumentSession* findEntryById(std::uint32_t documentId) const = 0;
  // The store of custom formats, or none.
  virtual std::shared_ptr<const CustomFormatStore> customFormats() const = 0;
};

}  // namespace qv
