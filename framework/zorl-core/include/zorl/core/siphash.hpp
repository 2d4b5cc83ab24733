// SipHash-1-3: a keyed 64-bit hash whose value is fixed by its definition, unlike
// std::hash, so that equal inputs give equal keys in every build and on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zorl::core {

// Takes its message in pieces: bytes, or 64-bit words as their 8 little-endian bytes.
// Any split of one message gives the same hash.
class SipHash13 {
 public:
  explicit SipHash13(std::uint64_t k0 = 0, std::uint64_t k1 = 0);

  void bytes(std::string_view data);
  void word(std::uint64_t m);

  // The hash of everything taken so far; more can still be taken after it.
  std::uint64_t finish() const;

 private:
  void absorb(std::uint64_t m);
  void round();

  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;  // the bytes of an unfinished word, little-endian
  std::size_t length_ = 0;  // bytes taken in all
};

std::uint64_t siphash13(std::string_view bytes, std::uint64_t k0 = 0, std::uint64_t k1 = 0);

}  // namespace zorl::core
