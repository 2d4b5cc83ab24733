#include "zorl/core/siphash.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zorl::core {

TEST(SipHash, MatchesAnIndependentImplementation) {
  // Python's bytes hash is SipHash-1-3; with PYTHONHASHSEED=0 its key is zero:
  //   PYTHONHASHSEED=0 python3 -c 'print(hex(hash(b"a") & (2**64 - 1)))'
  EXPECT_EQ(siphash13("a"), 0x407448d2b89b1813u);
  EXPECT_EQ(siphash13("abcdefgh"), 0x3f7b849c0b8e35eau);
  EXPECT_EQ(siphash13("hello world, tavelo"), 0x647996a64415460au);
}

TEST(SipHash, AnySplitOfOneMessageGivesTheSameHash) {
  const std::string message = "hello world, tavelo: 0123456789";
  const std::uint64_t whole = siphash13(message);
  for (std::size_t cut = 0; cut <= message.size(); ++cut) {
    SipHash13 h;
    h.bytes(std::string_view(message).substr(0, cut));
    h.bytes(std::string_view(message).substr(cut));
    EXPECT_EQ(h.finish(), whole) << "cut at " << cut;
  }
  // A word is its eight little-endian bytes, on a word boundary or off one.
  SipHash13 words;
  words.bytes("abc");
  words.word(0x6867666564636261ULL);  // "abcdefgh"
  EXPECT_EQ(words.finish(), siphash13("abcabcdefgh"));
  // finish leaves the state as it was.
  SipHash13 twice;
  twice.bytes("ab");
  (void)twice.finish();
  twice.bytes("c");
  EXPECT_EQ(twice.finish(), siphash13("abc"));
}

}  // namespace zorl::core
