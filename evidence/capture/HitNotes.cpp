/*
 * Keeps a list of notes short: add() puts the first notes of each reason into the caller's list
 * and counts the rest, finish() appends the totals, and fitManifestNotes() separately trims a
 * whole list.
 */
#include "evidence/capture/HitNotes.h"

#include <algorithm>

#include "core/base/Format.h"
#include "evidence/package/ManifestLimits.h"

namespace qv {

void HitNotes::add(std::u16string note, std::u16string_view reason) {
  auto known =
      std::find_if(reasons_.begin(), reasons_.end(), [&](const Reason& r) { return r.text == reason; });
  if (known == reasons_.end()) known = reasons_.insert(reasons_.end(), Reason{std::u16string(reason), 0});
  // 23 hits of one reason store 20 notes, and finish() adds "3 more hits".
  if (++known->count <= kKeptEach) notes_.push_back(std::move(note));
}

void HitNotes::finish() {
  for (const Reason& reason : reasons_)
    if (reason.count > kKeptEach)
      notes_.push_back(format(u"{} more hit{}: {}", reason.count - kKeptEach,
                              reason.count - kKeptEach == 1 ? u"" : u"s", reason.text));
  reasons_.clear();
}

void fitManifestNotes(std::vector<std::u16string>& notes) {
  if (notes.size() <= kMaxManifestSourceNotes) return;
  std::u16string last = std::move(notes.back());
  // Two places go to the count and the last note. Were the limit 100, 150 notes would become 98
  // kept, "51 more" and the last.
  const std::size_t kept = kMaxManifestSourceNotes - 2;
  const std::size_t left = notes.size() - kept - 1;
  notes.resize(kept);
  notes.push_back(
      format(u"{} more notes are left out (a source keeps at most {})", left, kMaxManifestSourceNotes));
  notes.push_back(std::move(last));
}

}  // namespace qv
