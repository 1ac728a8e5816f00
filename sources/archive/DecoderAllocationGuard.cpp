/*
 * Walks the loaded objects once, finds the relocation entries through which the archive libraries
 * reach malloc, calloc, realloc and libbz2's assertion function, and overwrites their slots with
 * hooks. An allocation hook looks at the calling thread's scope depth: inside a scope it goes to
 * the size-checked wrapper, outside one straight to the allocator. A refusal or a bzip2 error is
 * left in a thread-local flag, so it must be taken on the thread that made the library call. The
 * walk reaches the libraries loaded at the first install, and its count is kept for later calls.
 */
#include "sources/archive/DecoderAllocationGuard.h"

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

namespace qv {

namespace {

// Plain thread-locals without constructors: they are read inside malloc and must not allocate.
thread_local bool allocationRefused = false;
thread_local std::uint32_t bzip2InternalError = 0;
// A depth and not a flag, so that the end of a nested scope leaves the outer one in force.
thread_local int tScopeDepth = 0;

// The std::malloc call here does not come back to the hook: only slots inside the guarded
// libraries are redirected, not the one this code calls through.
void* hookMalloc(std::size_t bytes) {
  return tScopeDepth > 0 ? guardedMalloc(bytes) : std::malloc(bytes);
}

void* hookCalloc(std::size_t count, std::size_t size) {
  return tScopeDepth > 0 ? guardedCalloc(count, size) : std::calloc(count, size);
}

void* hookRealloc(void* block, std::size_t bytes) {
  return tScopeDepth > 0 ? guardedRealloc(block, bytes) : std::realloc(block, bytes);
}

struct Redirect {
  const char* symbol;
  void* replacement;
};

// libbz2 reports an internal error through this exported function, which prints and calls exit(3);
// its own calls go through its PLT slot, so pointing the slot at the hook keeps the process alive
// and the read then ends as damaged.
const std::array<Redirect, 4> kRedirects{{
    {"malloc", reinterpret_cast<void*>(&hookMalloc)},
    {"calloc", reinterpret_cast<void*>(&hookCalloc)},
    {"realloc", reinterpret_cast<void*>(&hookRealloc)},
    {"BZ2_bz__AssertH__fail", reinterpret_cast<void*>(&noteBzip2Failure)},
}};

// The libraries whose allocations decode archives: libarchive itself (PPMd models, buffers) and the
// decoders it calls.
constexpr std::array<std::string_view, 6> kGuardedLibraries{"libarchive.so", "liblzma.so", "libzstd.so",
                                                            "libbz2.so",     "liblz4.so",  "libz.so"};

// Matches the start of the file name, so the version behind it does not matter: a path ending in
// /libz.so.1 is cut to libz.so.1, whose first seven characters are libz.so.
bool isGuardedLibrary(const char* path) {
  if (path == nullptr) return false;
  std::string_view name(path);
  std::size_t slash = name.rfind('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  for (auto library : kGuardedLibraries) {
    if (name.substr(0, library.size()) == library) return true;
  }
  return false;
}

// Both sizes count bytes, not entries. A table the library lacks stays null with size 0, and
// redirectTable then does nothing.
struct DynamicTables {
  const ElfW(Sym) * symbols = nullptr;
  const char* strings = nullptr;
  const ElfW(Rela) * pltRelocations = nullptr;
  std::size_t pltBytes = 0;
  const ElfW(Rela) * relocations = nullptr;
  std::size_t relocationBytes = 0;
};

// The loader has usually relocated these addresses already; a value below the load base is still
// relative to it.
template <typename T>
const T* tableAddress(ElfW(Addr) base, ElfW(Addr) value) {
  // With a base of 0x7000, a value of 0x300 becomes 0x7300, while 0x7300 is taken as it stands.
  return reinterpret_cast<const T*>(value < base ? base + value : value);
}

DynamicTables readDynamic(const dl_phdr_info* info) {
  DynamicTables tables;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& header = info->dlpi_phdr[i];
    if (header.p_type != PT_DYNAMIC) continue;
    const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + header.p_vaddr);
    for (; entry->d_tag != DT_NULL; ++entry) {
      switch (entry->d_tag) {
        case DT_SYMTAB:
          tables.symbols = tableAddress<ElfW(Sym)>(info->dlpi_addr, entry->d_un.d_ptr);
          break;
        case DT_STRTAB:
          tables.strings = tableAddress<char>(info->dlpi_addr, entry->d_un.d_ptr);
          break;
        case DT_JMPREL:
          tables.pltRelocations = tableAddress<ElfW(Rela)>(info->dlpi_addr, entry->d_un.d_ptr);
          break;
        case DT_PLTRELSZ:
          tables.pltBytes = entry->d_un.d_val;
          break;
        case DT_RELA:
          tables.relocations = tableAddress<ElfW(Rela)>(info->dlpi_addr, entry->d_un.d_ptr);
          break;
        case DT_RELASZ:
          tables.relocationBytes = entry->d_un.d_val;
          break;
        default:
          break;
      }
    }
  }
  return tables;
}

// Whether the slot lies in the region the loader makes read-only after relocation.
bool inRelro(const dl_phdr_info* info, ElfW(Addr) address) {
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& header = info->dlpi_phdr[i];
    if (header.p_type != PT_GNU_RELRO) continue;
    ElfW(Addr) start = info->dlpi_addr + header.p_vaddr;
    if (address >= start && address < start + header.p_memsz) return true;
  }
  return false;
}

// mprotect works on whole pages, so the slot's address is rounded down first: with 4096-byte pages
// a slot at 0x5018 gives 0x5000. When the page cannot be made writable, the slot keeps its old
// target and is not counted.
bool writeSlot(const dl_phdr_info* info, void** slot, void* value) {
  static const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  auto address = reinterpret_cast<std::uintptr_t>(slot);
  void* page = reinterpret_cast<void*>(address & ~(pageSize - 1));
  if (::mprotect(page, pageSize, PROT_READ | PROT_WRITE) != 0) return false;
  // One aligned pointer store: a thread calling through the slot meanwhile sees the old or the new.
  __atomic_store_n(slot, value, __ATOMIC_SEQ_CST);
  // Only a page from the read-only region goes back to read-only. Other slots may be bound lazily,
  // and the loader must still be able to write to their page.
  if (inRelro(info, address)) ::mprotect(page, pageSize, PROT_READ);
  return true;
}

std::size_t redirectTable(const dl_phdr_info* info, const DynamicTables& tables, const ElfW(Rela) * table,
                          std::size_t bytes) {
  if (table == nullptr || tables.symbols == nullptr || tables.strings == nullptr) return 0;
  std::size_t done = 0;
  for (std::size_t i = 0; i < bytes / sizeof(ElfW(Rela)); ++i) {
    const auto& relocation = table[i];
    auto type = ELF64_R_TYPE(relocation.r_info);
    // JUMP_SLOT entries serve calls through the PLT, GLOB_DAT entries serve code that loads the
    // function's address from the table. Both hold the plain address of the symbol, so storing
    // another pointer is enough.
    if (type != R_X86_64_JUMP_SLOT && type != R_X86_64_GLOB_DAT) continue;
    const char* name = tables.strings + tables.symbols[ELF64_R_SYM(relocation.r_info)].st_name;
    for (const auto& redirect : kRedirects) {
      if (std::strcmp(name, redirect.symbol) != 0) continue;
      auto** slot = reinterpret_cast<void**>(info->dlpi_addr + relocation.r_offset);
      if (writeSlot(info, slot, redirect.replacement)) ++done;
    }
  }
  return done;
}

// Returning 0 makes dl_iterate_phdr go on to the next object; any other value would end the walk
// and leave later libraries without the guard.
int redirectObject(dl_phdr_info* info, std::size_t /*size*/, void* data) {
  if (!isGuardedLibrary(info->dlpi_name)) return 0;
  auto tables = readDynamic(info);
  auto& count = *static_cast<std::size_t*>(data);
  count += redirectTable(info, tables, tables.pltRelocations, tables.pltBytes);
  count += redirectTable(info, tables, tables.relocations, tables.relocationBytes);
  return 0;
}

}  // namespace

void* guardedMalloc(std::size_t bytes) {
  if (bytes > kMaxDecoderAllocation) {
    allocationRefused = true;
    return nullptr;
  }
  return std::malloc(bytes);
}

void* guardedCalloc(std::size_t count, std::size_t size) {
  // Dividing the limit avoids a product that could wrap around. For a size of 16 the limit allows
  // 16,777,216 elements, and one more is refused. A size of 0 skips the division and goes to
  // calloc.
  if (size != 0 && count > kMaxDecoderAllocation / size) {
    allocationRefused = true;
    return nullptr;
  }
  return std::calloc(count, size);
}

void* guardedRealloc(void* block, std::size_t bytes) {
  if (bytes > kMaxDecoderAllocation) {
    allocationRefused = true;
    return nullptr;
  }
  return std::realloc(block, bytes);
}

void noteBzip2Failure(int /*errorCode*/) {
  bzip2InternalError = 1;
}

// Reading also clears the flag, so one refusal is not blamed on a later call of the same thread.
bool takeAllocationRefused() {
  bool value = allocationRefused;
  allocationRefused = false;
  return value;
}

std::uint32_t takeBzip2InternalError() {
  const std::uint32_t value = bzip2InternalError;
  bzip2InternalError = 0;
  return value;
}

std::size_t installDecoderAllocationGuard() {
  // The initialiser of a function's static runs once even when threads arrive together; the others
  // wait until the slots are written.
  static std::size_t redirected = [] {
    std::size_t count = 0;
    ::dl_iterate_phdr(&redirectObject, &count);
    return count;
  }();
  return redirected;
}

DecoderAllocationScope::DecoderAllocationScope() {
  ++tScopeDepth;
}

DecoderAllocationScope::~DecoderAllocationScope() {
  --tScopeDepth;
}

}  // namespace qv
