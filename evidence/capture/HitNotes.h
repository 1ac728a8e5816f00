#pragma once
// The notes a capture makes about single hits of one source: the first ones of each reason in full, the
// others counted under it, so that a source that lost thousands of hits keeps every reason and still has
// a manifest that reads back (a source keeps at most kMaxManifestSourceNotes notes).

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class HitNotes {
 public:
  static constexpr std::size_t kKeptEach = 20;

  explicit HitNotes(std::vector<std::u16string>& notes) : notes_(notes) {}

  // `note` names the hit; `reason` says the same of several hits ("beyond the bytes searched").
  void add(std::u16string note, std::u16string_view reason);
  // "{} more hits: {}" once for each reason that had more hits than it names; when the source is done.
  void finish();

 private:
  struct Reason {
    std::u16string text;
    std::size_t count = 0;
  };
  std::vector<std::u16string>& notes_;
  std::vector<Reason> reasons_;
};

// Cuts a source's notes to what the manifest reader accepts: the first ones, a note that says how many
// were left out, and the last one, which says what became of the source.
void fitManifestNotes(std::vector<std::u16string>& notes);

}  // namespace qv
