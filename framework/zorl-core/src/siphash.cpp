/*
 * Computes a 64-bit keyed hash, SipHash-1-3, with one round for each eight-byte block and three at
 * the end. Byte and word input share one state, and a partial block waits in the tail, so
 * splitting the input differently leaves the result unchanged.
 */
#include "zorl/core/siphash.hpp"

#include <bit>

namespace zorl::core {

SipHash13::SipHash13(std::uint64_t k0, std::uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

void SipHash13::round() {
  v0_ += v1_;
  v1_ = std::rotl(v1_, 13);
  v1_ ^= v0_;
  v0_ = std::rotl(v0_, 32);
  v2_ += v3_;
  v3_ = std::rotl(v3_, 16);
  v3_ ^= v2_;
  v0_ += v3_;
  v3_ = std::rotl(v3_, 21);
  v3_ ^= v0_;
  v2_ += v1_;
  v1_ = std::rotl(v1_, 17);
  v1_ ^= v2_;
  v2_ = std::rotl(v2_, 32);
}

void SipHash13::absorb(std::uint64_t m) {
  v3_ ^= m;
  round();
  v0_ ^= m;
}

void SipHash13::bytes(std::string_view data) {
  // Bytes are placed little-endian one by one, whatever the machine's order.
  for (const char c : data) {
    tail_ |= static_cast<std::uint64_t>(static_cast<unsigned char>(c)) << (8 * (length_ % 8));
    ++length_;
    if (length_ % 8 == 0) {
      absorb(tail_);
      tail_ = 0;
    }
  }
}

void SipHash13::word(std::uint64_t m) {
  // On a block boundary the tail is empty and the word is a whole block. Otherwise its bytes go in
  // lowest first.
  if (length_ % 8 == 0) {
    absorb(m);
    length_ += 8;
    return;
  }
  char b[8];
  for (std::size_t i = 0; i < 8; ++i) b[i] = static_cast<char>((m >> (8 * i)) & 0xff);
  bytes(std::string_view(b, 8));
}

std::uint64_t SipHash13::finish() const {
  SipHash13 h = *this;
  // Finishing on a copy lets input continue afterwards. Ten bytes leave two in the tail, with 10
  // in the top byte.
  h.absorb(h.tail_ | (static_cast<std::uint64_t>(length_ & 0xff) << 56));
  h.v2_ ^= 0xff;
  h.round();
  h.round();
  h.round();
  return h.v0_ ^ h.v1_ ^ h.v2_ ^ h.v3_;
}

std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0, std::uint64_t k1) {
  SipHash13 h(k0, k1);
  h.bytes(bytes);
  return h.finish();
}

}  // namespace zorl::core
