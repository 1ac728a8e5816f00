#pragma once
// The Problems list as the window's other parts use it: its view added to the bottom panel, a path
// shown in the file manager (a problem's own target, and the folder and file links elsewhere), and
// the entries of the folder configurations and the formats the open documents were read with, and
// those of the sources' own states.

#include <string>
#include <vector>

namespace qv {
class DocumentSession;
}  // namespace qv

namespace qv::app {

class IProblemsList {
 public:
  virtual ~IProblemsList() = default;

  // Adds the Problems view to the bottom panel, which exists by then.
  virtual void addProblemsView() = 0;
  // False, with the reason as a problem status, when the file manager could not be opened.
  virtual bool revealPath(const std::u16string& path) = 0;
  // The folder configuration files the open documents were read with that are ignored or say something
  // are listed, each once; those no longer concerned go.
  virtual void updateLocalConfigProblems() = 0;
  // An entry for each open document whose format reads nothing for a reason of its settings; the
  // entries of documents no longer so go.
  virtual void updateFormatProblems() = 0;
  // The "missing", "access" or "offline" entry of the document's path, as its live status says.
  virtual void updateSourceProblems(const DocumentSession& session) = 0;
  // Removes the "missing", "access" and "offline" entries of the path.
  virtual void clearSourceProblems(const std::u16string& path) = 0;
  // The keys listed now, as a feature that keeps entries of its own finds those it left.
  virtual std::vector<std::u16string> problemKeys() const = 0;
};

}  // namespace qv::app
