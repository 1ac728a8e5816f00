#pragma once
// The copy commands as a search result of an open or a plain file is copied to the clipboard. The copy
// component implements it.

#include <cstdint>
#include <string>

namespace qv {
struct FileIdentity;
}  // namespace qv

namespace qv::app {

class IResultCopies {
 public:
  virtual ~IResultCopies() = default;

  // The result's range (its whole line with `wholeLine`) of the document, or of the file when the
  // document changed since the search or is no longer open.
  virtual void copyResultText(std::uint32_t documentId, std::uint64_t generation, const std::u16string& path,
                              const FileIdentity& identity, std::uint64_t offset, std::uint64_t length,
                              bool wholeLine) = 0;
};

}  // namespace qv::app
