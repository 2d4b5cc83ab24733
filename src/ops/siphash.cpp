/*
 * Computes the keyed 64-bit SipHash-1-3 of a byte string. Two key words seed the state, each
 * 8-byte word is absorbed with one round, and three more rounds finish the hash.
 */
#include "ops/siphash.hpp"

#include <bit>
#include <cstddef>

namespace tavelo::ops {

namespace {

struct State {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void absorb(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

}  // namespace

std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0, std::uint64_t k1) {
  State s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
          k1 ^ 0x7465646279746573ULL};
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  // Words are read little-endian byte by byte, whatever the machine's order.
  for (; i + 8 <= n; i += 8) {
    std::uint64_t m = 0;
    // The cast through unsigned char stops a byte above 127 from being sign-extended over the
    // higher bytes.
    for (std::size_t b = 0; b < 8; ++b) m |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + b])) << (8 * b);
    s.absorb(m);
  }
  // The top byte holds the length modulo 256, above the up to seven leftover bytes, so an empty
  // input still absorbs one word.
  std::uint64_t last = static_cast<std::uint64_t>(n & 0xff) << 56;
  for (std::size_t b = 0; i + b < n; ++b) last |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + b])) << (8 * b);
  s.absorb(last);
  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace tavelo::ops
