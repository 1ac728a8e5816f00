#pragma once
// The file fingerprints as the window's other parts use them: the service whose batches a report names.
// The file-hash component implements it, so those parts take it directly.

#include <memory>

namespace qv {
class FileHashService;
}  // namespace qv

namespace qv::app {

class IFileHashes {
 public:
  virtual ~IFileHashes() = default;

  // Null before the service is made, after the window's first frame.
  virtual const std::shared_ptr<FileHashService>& fileHashService() const = 0;
};

}  // namespace qv::app
