#pragma once
// The network probes of the file opening: a file on a share is first asked whether it answers (the
// dated series do, for a next file). The file opening implements it; it is here, below both, because
// the file opening reaches the series through the Problems list and the session.

#include <functional>
#include <string>

namespace qv {
struct PathObservation;
}  // namespace qv

namespace qv::app {

class INetworkPathProbes {
 public:
  virtual ~INetworkPathProbes() = default;

  // True, and `callback` runs later with what was seen, when the answer is not there at once.
  virtual bool probeNetworkPath(const std::u16string& absolutePath,
                                std::function<void(const PathObservation&)> callback) = 0;
  // Runs `retry` (the answer of a probe) without probing again.
  virtual void withoutNetworkProbe(const std::function<void()>& retry) = 0;
  // True while such a `retry` runs.
  virtual bool networkProbeRetrying() const = 0;
};

}  // namespace qv::app
