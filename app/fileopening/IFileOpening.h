#pragma once
// The opening of files as the window's other parts use it: the files of an open request opened, a view
// placed at a line or offset, and a path on a network share probed before what waits on it goes on.

#include <cstdint>
#include <functional>
#include <string>

namespace qv {
struct IpcCommand;
struct PathObservation;
}  // namespace qv

namespace qv::app {

class IFileOpening {
 public:
  virtual ~IFileOpening() = default;

  // Opens the request's files in tabs (or shows those open already), each as the request's flags say.
  virtual void openFiles(const IpcCommand& command) = 0;
  // Places the view at the request's offset (with its length) or line and stops it following there.
  virtual void goToLine(std::uint32_t viewId, const IpcCommand& command) = 0;
  // A path on a network share is first asked, on a worker, whether the share answers; after a short
  // wait without an answer: true, and `callback` runs on the window thread with the observation once
  // the probe ends.
  virtual bool probeNetworkPath(const std::u16string& absolutePath,
                                std::function<void(const PathObservation&)> callback) = 0;
};

}  // namespace qv::app
