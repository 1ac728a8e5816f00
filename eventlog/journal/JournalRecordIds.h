#pragma once
// The record ids of the entries of a journal folder. Each file of the folder may number its entries on
// its own (the numbering named by the cursor's "s=" part: a file another machine sent starts at 1
// again), so the number alone would give two entries one id; the id carries a 15-bit tag of its
// numbering above the 48-bit number. The tag is a hash of the numbering, the same in every reading of
// the folder; a numbering whose hash is another's tag already takes the next free tag, so no two
// numberings of one reading share a tag.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv {

class JournalRecordIds {
 public:
  // The id of entry `seqnum` of the numbering `cursor` names.
  std::uint64_t recordId(std::string_view cursor, std::uint64_t seqnum);

 private:
  std::uint64_t tagOf(std::string_view numbering);

  std::unordered_map<std::string, std::uint64_t> tags_;  // numbering to its tag
  std::vector<bool> taken_;
};

}  // namespace qv
