#pragma once
// The file fingerprints as the window's other parts use them: files fingerprinted, and the service whose
// batches a report names.
// The file-hash component implements it, so those parts take it directly.

#include <memory>
#include <string>
#include <vector>

namespace qv {
class FileHashService;
}  // namespace qv

namespace qv::app {

class IFileHashes {
 public:
  virtual ~IFileHashes() = default;

  // The files fingerprinted as one batch of the job list, whose results then show. Asked before the
  // service is made, they wait for it and go to the job list then.
  virtual void requestFileHashes(const std::vector<std::u16string>& paths) = 0;

  // Null before the service is made, after the window's first frame.
  virtual const std::shared_ptr<FileHashService>& fileHashService() const = 0;
};

}  // namespace qv::app
