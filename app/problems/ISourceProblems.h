#pragma once
// The Problems of a file's source, as the features that read the file keep them up to date.

#include <string>

namespace qv {
class DocumentSession;
}  // namespace qv

namespace qv::app {

class ISourceProblems {
 public:
  virtual ~ISourceProblems() = default;
  // The "missing", "access" or "offline" entry of the document's path, as its live status says.
  virtual void updateSourceProblems(const DocumentSession& session) = 0;
  // Removes the "missing", "access" and "offline" entries of the path.
  virtual void clearSourceProblems(const std::u16string& path) = 0;
};

}  // namespace qv::app
