/*
 * Builds signed feed entries from hand-written JSON fields and checks how they are decoded,
 * verified, read, sorted and chosen. The helpers form a chain: a list of valid fields is altered,
 * written out as one JSON object, encoded, signed and joined into an entry, so the signature
 * matches whatever the altered payload says. Cases that break a field therefore reach the field
 * rules instead of failing at the signature. The shared fixture installs a process-wide
 * configuration before its tests, while the death test depends on a process where none is
 * installed. The sorting and choosing tests work on plain structs and need neither keys nor
 * configuration.
 */
#include "zorl/update/manifest.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <sodium.h>

#include "records.hpp"
#include "signing.hpp"

namespace zorl::update::manifest {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads two digits per byte, so "d75a" gives 215 and 90. An odd digit at the end is dropped,
// because the loop needs a full pair, and std::stoi throws on a pair that does not start as a
// number.
Bytes from_hex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// Fits bytes to a fixed size without checking the length: extra bytes are cut off and missing ones
// stay zero. The padding is used on purpose, as from_hex("01") becomes a 1 followed by 31 zero
// bytes, the encoding of the identity point.
template <std::size_t N>
std::array<std::uint8_t, N> array_of(const Bytes& bytes) {
  std::array<std::uint8_t, N> out{};
  for (std::size_t i = 0; i < N && i < bytes.size(); ++i) out[i] = bytes[i];
  return out;
}

using test_signing::encode_base64url;
using test_signing::Signer;

// Copies by iterator range rather than as a C string, so zero bytes inside a signature are kept.
std::string text_of(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }


// "<payload>.<signature>" with the signature over the payload's base64url text.
std::string entry_of(std::string_view payload_json, const Signer& signer) {
  const std::string payload = encode_base64url(payload_json);
  return payload + "." + encode_base64url(signer.sign(payload));
}

// Payload fields as raw JSON values, in order; a change with no value removes the key.
using Fields = std::vector<std::pair<std::string, std::string>>;
using Change = std::pair<std::string, std::optional<std::string>>;

// Takes the fields by value, so the caller's list is untouched, and applies the changes in order.
// A known key is replaced where it stands, an unknown one is appended, and removing an absent key
// does nothing. For example {"size", "0"} replaces "99" in place, while {"mirror", ...} lands at
// the end.
Fields changed(Fields fields, const std::vector<Change>& changes) {
  for (const auto& [key, value] : changes) {
    // A key written "+name" is added once more, giving the payload a repeated key.
    if (key.starts_with('+')) {
      // A "+name" change has to carry a value, since there is nothing to remove in this form.
      fields.emplace_back(key.substr(1), *value);
      continue;
    }
    // The search stops at the first pair with the key, so after a "+name" change a later plain
    // change reaches only the earlier copy.
    const auto at = std::ranges::find(fields, key, &Fields::value_type::first);
    if (!value) {
      if (at != fields.end()) fields.erase(at);
    } else if (at != fields.end()) {
      at->second = *value;
    } else {
      fields.emplace_back(key, *value);
    }
  }
  return fields;
}

// Joins the text by hand instead of going through a JSON library, so that repeated keys, key order
// and number forms such as 1.0, 1e3 or 18446744073709551616 reach the code under test exactly as
// written.
std::string object_of(const Fields& fields) {
  std::string text = "{";
  // A length above 1 means that a field already follows the brace, which is when a comma is due.
  for (const auto& [key, value] : fields) text += (text.size() > 1 ? "," : "") + ("\"" + key + "\":" + value);
  return text + "}";
}

// Nothing is escaped, so the text must not contain quotes, backslashes or control characters
// unless the case wants broken JSON.
std::string json_text(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Has the form of a SHA-256 digest, 64 lowercase hex digits. No file is hashed in these tests, so
// only the form counts.
const std::string digest(64, 'a');

// The url is built from the version, so release_fields("1.2.0") stays consistent by itself.
// Changing "version" afterwards through changed() leaves the old folder in the url, and a case
// that wants only the version rule to fail must change both. The optional min_auto is left out.
Fields release_fields(std::string_view version = "1.4.0", std::string_view channel = "stable",
                      std::string_view platform = "linux-x64", std::string_view notes = "Faster fills") {
  return {{"kid", json_text("k1")},
          {"v", "1"},
          {"kind", json_text("release")},
          {"version", json_text(version)},
          {"date", "1700000000"},
          {"channel", json_text(channel)},
          {"platform", json_text(platform)},
          {"url", json_text("https://dl.example.org/" + std::string(version) + "/tavelo.tar.gz")},
          {"size", "1234"},
          {"sha256", json_text(digest)},
          {"min_os", json_text("12")},
          {"notes", json_text(notes)}};
}

// Both id and version appear as folders in the url, so a case that alters either one through
// changed() has to supply a matching url, or the folder check would refuse the entry too.
Fields pack_fields(std::string_view id = "florals", std::string_view version = "2.0") {
  return {
      {"kid", json_text("k1")},
      {"v", "1"},
      {"kind", json_text("pack")},
      {"id", json_text(id)},
      {"version", json_text(version)},
      {"url", json_text("https://dl.example.org/packs/" + std::string(id) + "/" + std::string(version) + "/pack.zip")},
      {"sha256", json_text(digest)},
      {"size", "99"}};
}

// The member order matters: keys is initialised from signer, so signer has to be declared first.
// GoogleTest makes a new fixture object for each test, so no test sees keys that another one
// changed.
class Feed : public ::testing::Test {
 protected:
  // Runs before each test on this fixture, so one process may call install several times with the
  // same records.
  void SetUp() override { install(test_records::alpha); }
  Signer signer;
  std::vector<Key> keys{signer.key("k1")};
};

// The installed configuration is process-wide, so this runs in a process of its own that
// starts with none.
TEST(FeedDeathTest, CheckingAnEntryBeforeTheConfigurationIsInstalledStops) {
  // The threadsafe style starts the test program anew for the child and runs only this test up to
  // the death statement. A plain fork would inherit a configuration that an earlier test in the
  // same process had installed, and the expected stop would not come.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<Key> none;
  // The entry is malformed and the key list is empty, so an ordinary refusal would also be
  // possible here. The test demands that the missing configuration ends the process with this
  // message instead of looking like a bad entry.
  EXPECT_DEATH((void)verify("x.y", none), "no update config is installed");
  EXPECT_DEATH((void)verify_pack("x.y", none), "no update config is installed");
}

// Decoding is strict so that one byte string has exactly one accepted text. "Zg" is 011001 100000,
// which is the byte 01100110 ("f") and four spare zero bits; "Zh" ends in 100001, so its spare
// bits are 0001 and it is refused. In the same way "Zm9" leaves the spare bits 01, where "Zm8"
// leaves 00.
TEST(Base64url, DecodesTheRfcVectorsAndRefusesEveryOtherText) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> bytes;
  };
  // The bits 11111011 11111111 split into 62, 63 and 60 once two zero bits are added, which are
  // the characters "-", "_" and "8". The string is a named variable because the case holds only a
  // view of it.
  const std::string ends_high = "\xfb\xff";
  for (const Case& c : {
           Case{"", ""},
           Case{"Zg", "f"},
           Case{"Zm8", "fo"},
           Case{"Zm9v", "foo"},
           Case{"Zm9vYg", "foob"},
           Case{"Zm9vYmE", "fooba"},
           Case{"Zm9vYmFy", "foobar"},
           Case{"-_8", ends_high},      // the two URL-safe characters
           Case{"Zg==", std::nullopt},  // padding
           Case{"Zm8=", std::nullopt},
           Case{"Zh", std::nullopt},  // unused low bits set: a second text for "f"
           Case{"Zm9", std::nullopt},
           Case{"Zm9vY", std::nullopt},  // 4k+1 characters
           Case{"Z", std::nullopt},
           Case{"Zm+v", std::nullopt},  // the standard alphabet's characters
           Case{"Zm/v", std::nullopt},
           Case{"Zm 9v", std::nullopt},
           Case{"Zm9v\n", std::nullopt},
           Case{"Zm.v", std::nullopt},
           Case{"Zm9\xc3\xa9", std::nullopt},
       }) {
    const auto got = decode_base64url(c.text);
    EXPECT_EQ(got.has_value(), c.bytes.has_value()) << c.text;
    // The presence check above does not stop the test, so both sides are tested again before they
    // are dereferenced.
    if (got && c.bytes) {
      EXPECT_EQ(*got, *c.bytes) << c.text;
    }
  }
  // Every byte string round-trips through the one text it has.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // The lengths run 0, 37, 74 and so on up to 222. As 37 leaves 1 when divided by 3, they pass
  // through the three possible tail lengths of the encoding in turn.
  for (std::size_t n = 0; n <= all.size(); n += 37) {
    const std::string bytes = all.substr(0, n);
    EXPECT_EQ(decode_base64url(encode_base64url(bytes)), bytes) << n;
  }
}

// Goes from a published vector to forgeries that satisfy the curve equation. An implementation
// that checks only the equation would pass the first part and fail the later ones.
TEST(Ed25519, VerifiesTheRfcVectorAndRefusesSmallOrderPoints) {
  // sodium_init returns 0 the first time, 1 if the library was ready already and -1 on failure, so
  // both non-negative results are fine. The libsodium calls below need it to have succeeded.
  ASSERT_GE(sodium_init(), 0);
  // RFC 8032 section 7.1, TEST 1: the empty message.
  const auto rfc_key = array_of<32>(from_hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"));
  const auto rfc_sig = array_of<64>(from_hex(
      "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595"
      "bbe24655141438e7a100b"));
  EXPECT_TRUE(verify_signature("", rfc_sig, rfc_key));
  EXPECT_FALSE(verify_signature("x", rfc_sig, rfc_key));
  auto bent = rfc_sig;
  // Bytes 0 to 31 of a signature hold R and bytes 32 to 63 hold S in little-endian order. This
  // turns the top byte of S from 0x0b into 0x0a, which is still below the group order, so the
  // refusal has to come from the equation and not from a range check on S.
  bent[63] ^= 0x01;
  EXPECT_FALSE(verify_signature("", bent, rfc_key));

  // The identity key with R the identity and S = 0 passes the plain equation
  // [S]B = R + [k]A for every message; only the small-order refusal stops it.
  const auto identity = array_of<32>(from_hex("01"));
  std::array<std::uint8_t, 64> trivial{};
  trivial[0] = 1;
  EXPECT_FALSE(verify_signature("anything", trivial, identity));
  for (const std::string_view small_order : {
           "0100000000000000000000000000000000000000000000000000000000000000",
           "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
           "0000000000000000000000000000000000000000000000000000000000000000",
           "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
           "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",
       }) {
    // The same point serves as R and as the public key, while the second half, S, stays zero.
    std::array<std::uint8_t, 64> sig{};
    std::ranges::copy(from_hex(small_order), sig.begin());
    EXPECT_FALSE(verify_signature("anything", sig, array_of<32>(from_hex(small_order)))) << small_order;
  }

  // A real key, and a signature whose R is the identity and S = k·a: it satisfies the
  // plain equation ([S]B = [k]A = R + [k]A), so it is refused for its small-order R alone.
  // The same arithmetic with a proper R verifies, which shows the forged one is right.
  const Signer signer;
  std::array<std::uint8_t, 64> hashed{};
  // libsodium keeps the 32-byte seed at the front of the secret key. The first half of its SHA-512
  // hash becomes the private scalar after the bit changes below.
  crypto_hash_sha512(hashed.data(), signer.secret_key.data(), 32);
  std::array<std::uint8_t, 64> wide{};
  std::copy_n(hashed.begin(), 32, wide.begin());
  // Standard Ed25519 clamping: 248 clears the three lowest bits, making the scalar a multiple of
  // 8, then 127 clears bit 255 and 64 sets bit 254. Without it the scalar would not belong to the
  // signer's public key.
  wide[0] &= 248;
  wide[31] &= 127;
  wide[31] |= 64;
  std::array<std::uint8_t, 32> a{};
  // The reduction reads 64 bytes. The upper half of wide is still zero, so the result is just the
  // clamped scalar modulo the group order.
  crypto_core_ed25519_scalar_reduce(a.data(), wide.data());
  const std::string message = "eyJraWQiOiJrMSJ9";
  // Signs by hand so that R can be chosen freely: k is the hash of R, the public key and the
  // message, in that order, and S is k·a + r. The caller must pass an r that belongs to r_point.
  // The identity goes with r = 0, which leaves S = k·a.
  const auto sign_with_r = [&](const std::array<std::uint8_t, 32>& r_point, const std::array<std::uint8_t, 32>& r) {
    std::array<std::uint8_t, 64> k_wide{};
    crypto_hash_sha512_state state;
    crypto_hash_sha512_init(&state);
    crypto_hash_sha512_update(&state, r_point.data(), 32);
    crypto_hash_sha512_update(&state, signer.public_key.data(), 32);
    crypto_hash_sha512_update(&state, reinterpret_cast<const unsigned char*>(message.data()), message.size());
    crypto_hash_sha512_final(&state, k_wide.data());
    std::array<std::uint8_t, 32> k{};
    crypto_core_ed25519_scalar_reduce(k.data(), k_wide.data());
    std::array<std::uint8_t, 32> s{};
    crypto_core_ed25519_scalar_mul(s.data(), k.data(), a.data());
    crypto_core_ed25519_scalar_add(s.data(), s.data(), r.data());
    std::array<std::uint8_t, 64> sig{};
    std::copy_n(r_point.begin(), 32, sig.begin());
    std::copy_n(s.begin(), 32, sig.begin() + 32);
    return sig;
  };
  std::array<std::uint8_t, 32> r{};
  crypto_core_ed25519_scalar_random(r.data());
  std::array<std::uint8_t, 32> r_point{};
  // The variant without clamping is needed because S is computed with r as it stands. Clamping
  // would change the scalar behind R, and the signature meant to verify would fail.
  ASSERT_EQ(crypto_scalarmult_ed25519_base_noclamp(r_point.data(), r.data()), 0);
  EXPECT_TRUE(verify_signature(message, sign_with_r(r_point, r), signer.public_key));
  EXPECT_FALSE(verify_signature(message, sign_with_r(identity, {}), signer.public_key));
}

// Calls signed_payload directly, so only the entry's form, the choice of key and the signature are
// at stake. Field rules such as the version or the url play no part yet.
TEST_F(Feed, AnEntryPassesOnlyWithItsSignatureOverTheTransmittedText) {
  const std::string payload_json = object_of(release_fields());
  const std::string good = entry_of(payload_json, signer);
  const std::string payload_text = good.substr(0, good.find('.'));
  const std::string signature_text = good.substr(good.find('.') + 1);
  const Signer stranger;
  // A blank after the opening brace leaves the JSON value the same but changes its encoded text,
  // so the old signature must no longer fit.
  const std::string respaced = object_of(release_fields()).insert(1, " ");
  struct Case {
    std::string what;
    std::string entry;
    std::vector<Key> keys;
    bool passes;
  };
  // White space is tolerated around the entry but not within it. The key is the first one whose id
  // equals the payload's kid, and a failure there is final, so the order of the key list decides
  // two of the cases. The shortened signature, 63 bytes in 84 characters, is still valid
  // base64url, so it has to be refused for its length.
  const std::vector<Case> cases = {
      {"as signed", good, keys, true},
      {"white space around", " \r\n\t" + good + "\n ", keys, true},
      {"a line break inside the payload",
       payload_text.substr(0, 4) + "\n" + payload_text.substr(4) + "." + signature_text, keys, false},
      {"a blank after the full stop", payload_text + ". " + signature_text, keys, false},
      {"padding on the payload", payload_text + "=." + signature_text, keys, false},
      {"padding on the signature", good + "==", keys, false},
      {"a second full stop", good + ".", keys, false},
      {"no full stop", payload_text + signature_text, keys, false},
      {"empty", "", keys, false},
      {"the same JSON with other spacing", encode_base64url(respaced) + "." + signature_text, keys, false},
      {"signed by another key", entry_of(payload_json, stranger), keys, false},
      {"a signature one byte short",
       payload_text + "." + encode_base64url(decode_base64url(signature_text)->substr(0, 63)), keys, false},
      {"a kid no key has, though another key verifies", good, {signer.key("k2")}, false},
      {"only the first key with the kid is tried", good, {stranger.key("k1"), signer.key("k1")}, false},
      {"a later key with the kid is never reached", good, {signer.key("k1"), stranger.key("k1")}, true},
      {"the kid matched byte for byte", good, {signer.key("K1")}, false},
      {"no keys", good, {}, false},
      {"a kid that is not a string", entry_of(object_of(changed(release_fields(), {{"kid", "1"}})), signer), keys, false},
      {"no kid", entry_of(object_of(changed(release_fields(), {{"kid", std::nullopt}})), signer), keys, false},
      {"a payload that is not JSON", entry_of("{\"kid\":\"k1\"", signer), keys, false},
  };
  for (const Case& c : cases) {
    const auto payload = signed_payload(c.entry, c.keys);
    EXPECT_EQ(payload.has_value(), c.passes) << c.what;
    if (payload) {
      // What comes back is the decoded JSON, byte for byte as it was signed, not a rewritten form
      // of it.
      EXPECT_EQ(*payload, payload_json) << c.what;
    }
  }
  // A small-order key named by the kid never verifies, not even the trivial signature.
  std::array<std::uint8_t, 64> trivial{};
  trivial[0] = 1;
  const std::string payload = encode_base64url(R"({"kid":"z"})");
  const Key identity{"z", array_of<32>(from_hex("01"))};
  // The braces make a span over the single key, which must stay alive during the call.
  EXPECT_FALSE(signed_payload(payload + "." + encode_base64url(text_of(trivial)), {&identity, 1}));
}

TEST_F(Feed, AReleaseIsReadWithEveryField) {
  const auto m = verify(entry_of(object_of(release_fields()), signer), keys);
  ASSERT_TRUE(m);
  // Comparing the whole struct catches a field that is read into the wrong place or not at all,
  // which a pass or fail check would miss.
  EXPECT_EQ(*m, (Manifest{.version = "1.4.0",
                          .date = 1700000000,
                          .channel = "stable",
                          .platform = "linux-x64",
                          .url = "https://dl.example.org/1.4.0/tavelo.tar.gz",
                          .size = 1234,
                          .sha256 = digest,
                          .min_os = "12",
                          .notes = "Faster fills",
                          .min_auto = std::nullopt}));
}

// Each case starts from a valid release, and the signature is made after the change, so a refusal
// comes from the payload's content. The passing cases matter as much: they fix what is tolerated,
// such as unknown keys, missing notes or a null min_auto.
TEST_F(Feed, AReleaseEntryPassesOnlyWithSoundFields) {
  struct Case {
    std::string what;
    std::vector<Change> changes;
    bool passes;
    // Signed together with the object, so a refusal of "x" or "{}" shows that the parser insists
    // on reaching the end of the payload.
    std::string tail = "";  // text after the payload object
  };
  const std::string upper(64, 'A');
  // Several numbers sit at type limits. 4294967297 is 2^32 + 1 and would turn into an acceptable 1
  // if v were cut to 32 bits; the sizes are 2^64 - 1 and one more; the dates are the ends of a
  // signed 64-bit range and one past it. The version "1.4" comes with a matching url, so only its
  // missing third part can be at fault. A repeated key is refused even when both values agree.
  const std::vector<Case> cases = {
      {"v 2", {{"v", "2"}}, false},
      {"v a string", {{"v", "\"1\""}}, false},
      {"v a fraction", {{"v", "1.0"}}, false},
      {"v missing", {{"v", std::nullopt}}, false},
      {"v past 32 bits", {{"v", "4294967297"}}, false},
      {"kind pack", {{"kind", json_text("pack")}}, false},
      {"kind missing", {{"kind", std::nullopt}}, false},
      {"url in another version's folder", {{"url", json_text("https://dl.example.org/1.3.0/tavelo.tar.gz")}}, false},
      {"url in a subfolder", {{"url", json_text("https://dl.example.org/1.4.0/x/tavelo.tar.gz")}}, false},
      {"url with no file name", {{"url", json_text("https://dl.example.org/1.4.0/")}}, false},
      {"url with ..", {{"url", json_text("https://dl.example.org/1.4.0/..tar")}}, false},
      {"url elsewhere", {{"url", json_text("https://evil.example.org/1.4.0/tavelo.tar.gz")}}, false},
      {"url without the version's slash", {{"url", json_text("https://dl.example.org/1.4.0tavelo.tar.gz")}}, false},
      {"version that does not parse",
       {{"version", json_text("1.4")}, {"url", json_text("https://dl.example.org/1.4/t")}},
       false},
      {"version missing", {{"version", std::nullopt}}, false},
      {"no notes: empty notes", {{"notes", std::nullopt}}, true},
      {"notes null", {{"notes", "null"}}, false},
      {"min_auto null", {{"min_auto", "null"}}, true},
      {"min_auto a number", {{"min_auto", "3"}}, false},
      {"uppercase sha256 of 64 characters", {{"sha256", json_text(upper)}}, true},
      {"sha256 of 63 characters", {{"sha256", json_text(digest.substr(1))}}, false},
      {"min_os missing", {{"min_os", std::nullopt}}, false},
      {"channel not a string", {{"channel", "1"}}, false},
      {"earliest date", {{"date", "-9223372036854775808"}}, true},
      {"latest date", {{"date", "9223372036854775807"}}, true},
      {"date past 63 bits", {{"date", "9223372036854775808"}}, false},
      {"date a fraction", {{"date", "1.5"}}, false},
      {"date a string", {{"date", json_text("1700000000")}}, false},
      {"largest size", {{"size", "18446744073709551615"}}, true},
      {"size past 64 bits", {{"size", "18446744073709551616"}}, false},
      {"size negative", {{"size", "-1"}}, false},
      {"size in exponent form", {{"size", "1e3"}}, false},
      {"version given twice", {{"+version", json_text("1.4.0")}}, false},
      {"kind given twice", {{"+kind", json_text("release")}}, false},
      {"an unknown key", {{"mirror", json_text("x")}}, true},
      {"white space after the object", {}, true, " \n"},
      {"text after the object", {}, false, "x"},
      {"a second object after it", {}, false, "{}"},
  };
  for (const Case& c : cases) {
    const auto m = verify(entry_of(object_of(changed(release_fields(), c.changes)) + c.tail, signer), keys);
    EXPECT_EQ(m.has_value(), c.passes) << c.what;
  }
  // The table shows only that an entry passes, so the values of the optional fields are read back
  // here: absent notes become empty text and an absent min_auto stays unset.
  const auto bare = verify(entry_of(object_of(changed(release_fields(), {{"notes", std::nullopt}})), signer), keys);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->notes, "");
  EXPECT_EQ(bare->min_auto, std::nullopt);
  const auto floor = verify(entry_of(object_of(changed(release_fields(), {{"min_auto", json_text("1.1.0")}})), signer),
                            keys);
  ASSERT_TRUE(floor);
  EXPECT_EQ(floor->min_auto, "1.1.0");
  // Valid JSON with a valid signature, but not an object. It has to end in an empty result and not
  // in an exception, which would fail the test.
  EXPECT_FALSE(verify(entry_of("[1]", signer), keys));
}

// Pack rules differ from release rules in places: the digest must be lowercase, a size of 0 is
// refused, and the version may be loose text such as "2.0-rc_1", which need not parse as three
// numbers.
TEST_F(Feed, APackEntryPassesOnlyWithSafeNamesAndAnExactDigest) {
  struct Case {
    std::string what;
    std::vector<Change> changes;
    bool passes;
  };
  const auto url = [](std::string_view rest) { return json_text("https://dl.example.org/packs/" + std::string(rest)); };
  // Where the id or version is the thing under test, the url is changed to match. With the id
  // "a..b" the folder is "a..b" as well, so the folder check is satisfied and the id itself must
  // cause the refusal.
  const std::vector<Case> cases = {
      {"as made", {}, true},
      {"uppercase sha256", {{"sha256", json_text(std::string(64, 'A'))}}, false},
      {"sha256 with a letter past f", {{"sha256", json_text(std::string(63, 'a') + "g")}}, false},
      {"sha256 of 65 digits", {{"sha256", json_text(std::string(65, 'a'))}}, false},
      {"size 0", {{"size", "0"}}, false},
      {"size negative", {{"size", "-4"}}, false},
      {"a file name beginning with .", {{"url", url("florals/2.0/.pack.zip")}}, false},
      {"a file name with a blank", {{"url", url("florals/2.0/pack one.zip")}}, false},
      {"a file name with ..", {{"url", url("florals/2.0/pack..zip")}}, false},
      {"a file in a subfolder", {{"url", url("florals/2.0/x/pack.zip")}}, false},
      {"no file name", {{"url", url("florals/2.0/")}}, false},
      {"another pack's folder", {{"url", url("roses/2.0/pack.zip")}}, false},
      {"another version's folder", {{"url", url("florals/1.0/pack.zip")}}, false},
      {"not under packs", {{"url", json_text("https://dl.example.org/florals/2.0/pack.zip")}}, false},
      {"an id with ..", {{"id", json_text("a..b")}, {"url", url("a..b/2.0/pack.zip")}}, false},
      {"an id beginning with .", {{"id", json_text(".x")}, {"url", url(".x/2.0/pack.zip")}}, false},
      {"an id with a slash", {{"id", json_text("a/b")}, {"url", url("a/b/2.0/pack.zip")}}, false},
      {"an empty version", {{"version", json_text("")}, {"url", url("florals//pack.zip")}}, false},
      {"a loose version", {{"version", json_text("2.0-rc_1")}, {"url", url("florals/2.0-rc_1/pack.zip")}}, true},
      {"kind release", {{"kind", json_text("release")}}, false},
      {"v 2", {{"v", "2"}}, false},
      {"id given twice", {{"+id", json_text("florals")}}, false},
      {"size missing", {{"size", std::nullopt}}, false},
  };
  for (const Case& c : cases) {
    const auto p = verify_pack(entry_of(object_of(changed(pack_fields(), c.changes)), signer), keys);
    EXPECT_EQ(p.has_value(), c.passes) << c.what;
  }
  EXPECT_EQ(verify_pack(entry_of(object_of(pack_fields()), signer), keys),
            (PackManifest{.id = "florals",
                          .version = "2.0",
                          .url = "https://dl.example.org/packs/florals/2.0/pack.zip",
                          .sha256 = digest,
                          .size = 99}));
}

TEST_F(Feed, ReadFeedKeepsThisChannelAndPlatformNewestFirst) {
  const auto release = [&](std::string_view version, std::string_view channel, std::string_view platform,
                           std::string_view notes) {
    return entry_of(object_of(release_fields(version, channel, platform, notes)), signer);
  };
  const core::json::Value feed = {
      {"releases",
       {release("1.2.0", "stable", "linux-x64", "a"), 7, release("1.10.0", "stable", "linux-x64", "b"),
        release("1.9.0", "Stable", "linux-x64", "capital S"), release("1.11.0", "stable", "windows-x64", "other"),
        release("1.2.0", "stable", "linux-x64", "listed second"), nullptr, entry_of(object_of(pack_fields()), signer),
        "not an entry", release("1.3.0", "internal", "linux-x64", "c")}},
      {"packs", {release("1.12.0", "stable", "linux-x64", "in packs")}},
  };
  std::vector<std::pair<std::string, std::string>> got;
  for (const Manifest& m : read_feed(feed, keys, "stable", "linux-x64")) got.emplace_back(m.version, m.notes);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"1.10.0", "b"}, {"1.2.0", "a"}}));
  EXPECT_EQ(read_feed(feed, keys, "internal", "linux-x64").size(), 1u);
  EXPECT_TRUE(read_packs(feed, keys).empty());  // a release entry under "packs"

  // Feeds of the wrong shape: an array, a string where the list belongs, a missing key and a bare
  // string. Both readers must answer with an empty list and not throw.
  for (const core::json::Value& odd :
       {core::json::Value::array({1}), core::json::Value{{"releases", "x"}},
        core::json::Value{{"other", {release("1.2.0", "stable", "linux-x64", "a")}}}, core::json::Value("text")}) {
    EXPECT_TRUE(read_feed(odd, keys, "stable", "linux-x64").empty()) << odd.dump();
    EXPECT_TRUE(read_packs(odd, keys).empty()) << odd.dump();
  }
}

TEST_F(Feed, ReadPacksKeepsTheLooselyNewestOfEachIdOrderedById) {
  // The file name can be set so that two entries with the same id and version can be told apart in
  // the result. The url is rebuilt around it, keeping the folders in step with the id and version.
  const auto pack = [&](std::string_view id, std::string_view version, std::string_view file = "pack.zip") {
    return entry_of(object_of(changed(pack_fields(id, version),
                                      {{"url", json_text("https://dl.example.org/packs/" + std::string(id) + "/" +
                                                         std::string(version) + "/" + std::string(file))}})),
                    signer);
  };
  struct Case {
    std::string what;
    std::vector<std::string> entries;
    std::vector<std::string> want;  // "id version file"
  };
  // The first two cases list the same versions in both orders, so neither "keep the first" nor
  // "keep the last" could pass. Comparing as text would also fail, since "2.0" sorts after "10.0".
  // Ids are ordered by byte value, which puts "Zed" before "asters".
  const std::vector<Case> cases = {
      {"10.0 after 2.0", {pack("f", "2.0"), pack("f", "10.0")}, {"f 10.0 pack.zip"}},
      {"10.0 before 2.0", {pack("f", "10.0"), pack("f", "2.0")}, {"f 10.0 pack.zip"}},
      {"equal versions keep the first", {pack("f", "1.0", "one.zip"), pack("f", "1.0", "two.zip")}, {"f 1.0 one.zip"}},
      {"versions equal loosely keep the first",
       {pack("f", "1.2", "one.zip"), pack("f", "1.2.0", "two.zip")},
       {"f 1.2 one.zip"}},
      {"ordered by id",
       {pack("roses", "1"), pack("Zed", "1"), pack("asters", "1")},
       {"Zed 1 pack.zip", "asters 1 pack.zip", "roses 1 pack.zip"}},
      {"a release entry is no pack", {entry_of(object_of(release_fields()), signer), pack("f", "1")}, {"f 1 pack.zip"}},
  };
  for (const Case& c : cases) {
    core::json::Value feed = {{"packs", core::json::Value::array()}};
    for (const std::string& e : c.entries) feed["packs"].push_back(e);
    std::vector<std::string> got;
    for (const PackManifest& p : read_packs(feed, keys)) {
      got.push_back(p.id + " " + p.version + " " + p.url.substr(p.url.rfind('/') + 1));
    }
    EXPECT_EQ(got, c.want) << c.what;
    // These feeds have no "releases" key, so the release entry placed under "packs" must not turn
    // up here either.
    EXPECT_TRUE(read_feed(feed, keys, "stable", "linux-x64").empty()) << c.what;
  }
}

// Sorting and choosing look at parsed structs, so no signature, url or digest is needed. The notes
// serve as a tag that tells releases with the same version apart.
Manifest release_named(std::string version, std::string notes = "") {
  Manifest m;
  m.version = std::move(version);
  m.notes = std::move(notes);
  return m;
}

std::vector<std::string> versions_and_notes(const std::vector<Manifest>& releases) {
  std::vector<std::string> out;
  for (const Manifest& m : releases) out.push_back(m.notes.empty() ? m.version : m.version + " " + m.notes);
  return out;
}

TEST(SortNewestFirst, OrdersByVersionAndDropsRepeatedTexts) {
  struct Case {
    std::vector<Manifest> releases;
    std::vector<std::string> want;
  };
  // Repeats are found by the version's text, not by its parsed value: "1.2.3" and "+1.2.3" rank as
  // equal yet both stay, while a second "1.2.0" goes. Texts that do not parse are deduplicated
  // too.
  const std::vector<Case> cases = {
      {{}, {}},
      {{release_named("1.9.9"), release_named("1.10.0"), release_named("2.0.0"), release_named("0.1.0")},
       {"2.0.0", "1.10.0", "1.9.9", "0.1.0"}},
      // Unparsable versions go last in their own order; equal triples keep theirs.
      {{release_named("beta"), release_named("1.2.3", "a"), release_named("alpha"), release_named("+1.2.3", "b"),
        release_named("1.2.4")},
       {"1.2.4", "1.2.3 a", "+1.2.3 b", "beta", "alpha"}},
      // A repeated text keeps the release listed first.
      {{release_named("1.2.0", "first"), release_named("1.3.0"), release_named("1.2.0", "second")},
       {"1.3.0", "1.2.0 first"}},
      {{release_named("x", "first"), release_named("x", "second")}, {"x first"}},
  };
  // Taken by copy because the sort changes the list in place and the table is const.
  for (Case c : cases) {
    sort_newest_first(c.releases);
    EXPECT_EQ(versions_and_notes(c.releases), c.want);
  }
}

TEST(Newest, OffersTheGreatestNewerReleaseUnlessItIsSkipped) {
  struct Case {
    std::string what;
    std::vector<Manifest> releases;
    std::string current;
    std::string skip;
    std::optional<std::string> want;  // version and notes
  };
  // The skip is applied after the greatest newer release is found. With 1.2.0 and 1.3.0 on offer,
  // 1.1.0 installed and 1.3.0 skipped, the answer is nothing rather than 1.2.0. A current version
  // that does not parse also yields nothing. On a tie the later entry wins, unlike
  // sort_newest_first, which keeps equal versions in their listed order.
  const std::vector<Case> cases = {
      {"the greatest newer",
       {release_named("1.2.0"), release_named("1.3.0"), release_named("1.0.0")},
       "1.1.0",
       "",
       "1.3.0"},
      {"the skipped greatest hides older newer ones",
       {release_named("1.2.0"), release_named("1.3.0")},
       "1.1.0",
       "1.3.0",
       std::nullopt},
      {"skipping an older one changes nothing",
       {release_named("1.2.0"), release_named("1.3.0")},
       "1.1.0",
       "1.2.0",
       "1.3.0"},
      {"skip compares the text exactly", {release_named("1.3.0")}, "1.1.0", "+1.3.0", "1.3.0"},
      {"equal versions: the later wins",
       {release_named("1.3.0", "a"), release_named("1.3.0", "b")},
       "1.0.0",
       "",
       "1.3.0 b"},
      {"nothing newer", {release_named("1.1.0"), release_named("0.9.0")}, "1.1.0", "", std::nullopt},
      {"current unparsable", {release_named("1.3.0")}, "1.1", "", std::nullopt},
      {"unparsable releases never count", {release_named("9.9"), release_named("1.2.0")}, "1.1.0", "", "1.2.0"},
      {"none", {}, "1.0.0", "", std::nullopt},
  };
  for (const Case& c : cases) {
    // The result points into c.releases, so it is valid only while that list is alive and
    // unchanged; null means there is nothing to offer.
    const Manifest* got = newest(c.releases, c.current, c.skip);
    // ASSERT leaves the test on a mismatch, so below this line a non-null result also means that
    // want holds a value.
    ASSERT_EQ(got != nullptr, c.want.has_value()) << c.what;
    if (got) {
      EXPECT_EQ(got->notes.empty() ? got->version : got->version + " " + got->notes, *c.want) << c.what;
      EXPECT_GE(got, c.releases.data()) << c.what;  // a reference into the list itself
      EXPECT_LT(got, c.releases.data() + c.releases.size()) << c.what;
    }
  }
}

}  // namespace
}  // namespace zorl::update::manifest
