#pragma once
// Whether a package of a given largest size may be written into the store: its limits for one package
// and in all, and the free space kept on its disk. Varnek never deletes evidence to make room.

#include <cstdint>
#include <string>

namespace qv {

class EvidenceStore;

struct EvidenceQuotaAnswer {
  bool allowed = false;
  std::u16string refusal;
  std::u16string warning;
  std::uint64_t freeBytes = 0;  // 0 when unknown
  std::uint64_t heldBytes = 0;
};

EvidenceQuotaAnswer checkQuota(const EvidenceStore& store, std::uint64_t size, bool fullFile);

}  // namespace qv
