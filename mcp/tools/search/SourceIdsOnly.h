#pragma once
// Whether the definition reader of the tools takes a source's "path" that is not a "src-" source id only
// as a source the window has open (the default: a search runs over what the window shows) or as a file
// path as well (a saved search keeps the paths it names; its scope is judged when it is saved). The flag
// is the calling thread's own.

namespace qv::mcp {

bool sourceIdsOnly();
// Sets the calling thread's flag again.
void restoreSourceIdsOnly();

// Clears the calling thread's flag while it lives: the flag is set again however the reading ends, by
// an exception as well.
class SourcePathsAccepted {
 public:
  SourcePathsAccepted();
  ~SourcePathsAccepted();
  SourcePathsAccepted(const SourcePathsAccepted&) = delete;
  SourcePathsAccepted& operator=(const SourcePathsAccepted&) = delete;
};

}  // namespace qv::mcp
