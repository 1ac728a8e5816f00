// The gzip decoder on arbitrary bytes against zlib as the peer: the first byte picks how many bytes
// each pull hands over and how much room each read has. Both must agree on whether the file is gzip
// and whether it decodes, and on every byte when it does. ISA-L also takes some deflate data zlib refuses
// (a Huffman code set left incomplete): then the member's own CRC-32 and length passed, and what zlib
// made before it refused must be where the decoder's bytes begin.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../../tests/support/inflate/GzipDecoding.h"
#include "sources/inflate/GzipStreamDecoder.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t selector = data[0];
  const qv::test::Bytes file(data + 1, data + size);
  const std::size_t pullSize = 1 + (selector & 0x0F) * 997;
  const std::size_t outSize = 1 + (selector >> 4) * 4099;

  const auto ours = qv::test::decodeWithIsal(file, pullSize, outSize);
  const auto peer = qv::test::decodeWithZlib(file);
  check(ours.gzip == peer.gzip);
  const bool takenWhereZlibRefused = ours.ok && !peer.ok && peer.invalidStream;
  check(ours.ok == peer.ok || takenWhereZlibRefused);
  if (peer.ok) check(ours.out == peer.out);
  if (takenWhereZlibRefused)
    check(peer.out.size() <= ours.out.size() &&
          std::equal(peer.out.begin(), peer.out.end(), ours.out.begin()));
  if (!ours.ok) check(!ours.text.empty());
  return 0;
}
