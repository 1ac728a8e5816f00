#pragma once
// The entries of the Problems list as the status strip counts them.

namespace qv {
class ProblemList;
}  // namespace qv

namespace qv::app {

class IProblemEntries {
 public:
  virtual ~IProblemEntries() = default;

  virtual const ProblemList& problems() const = 0;
};

}  // namespace qv::app
