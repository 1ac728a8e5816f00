#pragma once
// The Problems list as the window's other parts use it: its view added to the bottom panel, and a path
// shown in the file manager (a problem's own target, and the folder and file links elsewhere).

#include <string>

namespace qv::app {

class IProblemsList {
 public:
  virtual ~IProblemsList() = default;

  // Adds the Problems view to the bottom panel, which exists by then.
  virtual void addProblemsView() = 0;
  // False, with the reason as a problem status, when the file manager could not be opened.
  virtual bool revealPath(const std::u16string& path) = 0;
};

}  // namespace qv::app
