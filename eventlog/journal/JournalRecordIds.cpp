#include "eventlog/journal/JournalRecordIds.h"

namespace qv {
namespace {

constexpr int kRecordSeqnumBits = 48;
constexpr std::uint64_t kRecordSeqnumMask = (std::uint64_t{1} << kRecordSeqnumBits) - 1;
constexpr std::uint64_t kNumberingTags = std::uint64_t{1} << 15;

std::uint64_t numberingHash(std::string_view numbering) {
  std::uint64_t hash = 14'695'981'039'346'656'037ull;  // FNV-1a
  for (const char c : numbering) hash = (hash ^ static_cast<unsigned char>(c)) * 1'099'511'628'211ull;
  return hash;
}

}  // namespace

std::uint64_t JournalRecordIds::recordId(std::string_view cursor, std::uint64_t seqnum) {
  std::string_view numbering;
  if (cursor.starts_with("s=")) numbering = cursor.substr(2, cursor.find(';') - 2);
  return (tagOf(numbering) << kRecordSeqnumBits) | (seqnum & kRecordSeqnumMask);
}

std::uint64_t JournalRecordIds::tagOf(std::string_view numbering) {
  if (const auto it = tags_.find(std::string(numbering)); it != tags_.end()) return it->second;
  if (taken_.empty()) taken_.assign(kNumberingTags, false);
  // The hash's own tag when it is free, which is every numbering's tag but a colliding one's; past
  // 32,768 numberings every tag is taken and the hash's is shared.
  const std::uint64_t hashed = numberingHash(numbering) & (kNumberingTags - 1);
  std::uint64_t tag = hashed;
  for (std::uint64_t step = 0; step < kNumberingTags && taken_[tag]; ++step)
    tag = (hashed + step + 1) & (kNumberingTags - 1);
  taken_[tag] = true;
  tags_.emplace(numbering, tag);
  return tag;
}

}  // namespace qv
