/*
 * Checks that a font cache answers a repeated text from the entry made by its first lookup,
 * whether that lookup succeeded or failed. Outline fonts come back as byte spans and stitch fonts
 * as pointers, so equal addresses show that nothing was loaded twice. Files live in a scratch
 * folder, and the callables given to the cache count their calls, which shows when a lookup fell
 * back to listed fonts. The big-endian readers serve the built-in font's test, which checks its
 * metrics in the raw tables.
 */
#include "lettering/lettering.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "support/scratch.hpp"

namespace {

namespace fs = std::filesystem;
namespace lettering = tavelo::lettering;
using test_support::Scratch;
using test_support::write_file;

constexpr const char* letter = R"({"pieces":[{"shape":{"Run":{"pts":[{"x":0,"y":0},{"x":2,"y":-5}]}},"style":"Run","params":{}}]})";

// Needs at + 1 inside the span, as nothing here checks it. Bytes 0x03 0xE8 give 3 * 256 + 232 =
// 1000.
std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}
// The high half is widened before the shift, since a 16-bit value would be promoted to a signed
// int and could overflow it.
std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(be16(b, at)) << 16 | be16(b, at + 2);
}
// The offset of a table of a TrueType file.
std::size_t table(std::span<const std::uint8_t> b, std::string_view tag) {
  const std::size_t n = be16(b, 4);
  for (std::size_t i = 0; i < n; ++i) {
    // The table records follow a 12-byte header and take 16 bytes each, with the tag first and the
    // offset 8 bytes in: record 2 starts at 44 and its offset is read at 52.
    const std::size_t rec = 12 + 16 * i;
    if (std::string_view(reinterpret_cast<const char*>(b.data() + rec), 4) == tag) return be32(b, rec + 8);
  }
  // Zero can stand for a missing table because the file's own header occupies offset 0.
  return 0;
}

TEST(FontCache, BuiltInFontIsAnsweredWithoutAnEntry) {
  lettering::FontCache cache([] { return std::vector<fs::path>{}; });
  const auto none = cache.bytes();
  const auto named = cache.bytes("Built-in Sans");
  ASSERT_TRUE(none && named);
  EXPECT_EQ(none->data(), named->data());
  EXPECT_EQ(none->size(), std::size_t{TAVELO_BUILTIN_FONT_SIZE});
  EXPECT_TRUE(cache.font_bytes().empty());
  // Ubuntu Light: 1000 units per em, a cap height of 693 and an ascender of 932.
  const auto b = *none;
  ASSERT_NE(table(b, "GPOS"), 0u);
  EXPECT_EQ(be16(b, table(b, "head") + 18), 1000);
  EXPECT_EQ(be16(b, table(b, "hhea") + 4), 932);
  // The cap height read at byte 88 exists only from version 2 of this table on, so the version is
  // pinned first.
  EXPECT_EQ(be16(b, table(b, "OS/2")), 3);
  EXPECT_EQ(be16(b, table(b, "OS/2") + 88), 693);
}

TEST(FontCache, FilesAreReadOnceAndFailuresRemembered) {
  Scratch s;
  lettering::FontCache cache([] { return std::vector<fs::path>{}; });
  const std::string path = (s / "late.ttf").string();
  EXPECT_FALSE(cache.bytes(path));
  write_file(path, "font bytes");
  // The file exists by now, so only the remembered failure can still give a miss.
  EXPECT_FALSE(cache.bytes(path));

  write_file(s / "real.ttf", "abc");
  const auto first = cache.bytes((s / "real.ttf").string());
  ASSERT_TRUE(first);
  EXPECT_EQ(std::string(first->begin(), first->end()), "abc");
  write_file(s / "real.ttf", "changed");
  const auto again = cache.bytes((s / "real.ttf").string());
  EXPECT_EQ(std::string(again->begin(), again->end()), "abc");
  EXPECT_EQ(first->data(), again->data());
  // Keys are the texts as given.
  EXPECT_TRUE(cache.bytes((s.path() / "." / "real.ttf").string()));
  // Three texts were asked for: late.ttf, which failed, real.ttf, and the same file spelled with a
  // dot.
  EXPECT_EQ(cache.font_bytes().size(), 3u);
  // Folders and devices are not read.
  EXPECT_FALSE(cache.bytes(s.path().string()));
  // This device never reaches an end, so an attempt to read it whole would not finish.
  EXPECT_FALSE(cache.bytes("/dev/zero"));
  EXPECT_FALSE(cache.bytes(""));
}

TEST(FontCache, OutlineFontsFallBackToAnInstalledFileOfTheSameName) {
  Scratch s;
  write_file(s / "fonts/Rose.ttf", "installed rose");
  write_file(s / "fonts/deep/Tulip.otf", "installed tulip");
  write_file(s / "own/Rose.ttf", "own rose");
  int listed = 0;
  // Both callables capture locals by reference, so the folder and the counter are declared before
  // the cache and outlive it.
  lettering::FontCache cache([] { return std::vector<fs::path>{}; },
                             [&] {
                               ++listed;
                               return std::vector<fs::path>{s / "fonts/deep/Tulip.otf", s / "fonts/Rose.ttf"};
                             });
  const auto text = [](std::optional<std::span<const std::uint8_t>> b) {
    return b ? std::string(b->begin(), b->end()) : std::string("(none)");
  };
  // A font at its own path is that font; the installed ones are not even listed.
  EXPECT_EQ(text(cache.bytes((s / "own/Rose.ttf").string())), "own rose");
  EXPECT_EQ(listed, 0);

  struct Case {
    std::string stored;
    std::string found;
  };
  // Only the last component counts, after either kind of slash, and its case matters.
  const Case cases[] = {
      {"/home/ann/.local/share/fonts/Rose.ttf", "installed rose"},
      {"C:\\Windows\\Fonts\\Tulip.otf", "installed tulip"},
      {"/usr/share/fonts/rose.ttf", "(none)"},  // another file name, however alike
      {"/usr/share/fonts/Missing.ttf", "(none)"},
      {"/usr/share/fonts/", "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(text(cache.bytes(c.stored)), c.found);
    // The second lookup must agree with the first, for misses as well as finds.
    EXPECT_EQ(text(cache.bytes(c.stored)), c.found);
  }
  // The installed fonts were listed once, and every stored path keeps its own entry.
  EXPECT_EQ(listed, 1);
  // One entry for own/Rose.ttf and one for each of the five cases, the three misses included: 6.
  EXPECT_EQ(cache.font_bytes().size(), 1 + std::size(cases));
  EXPECT_TRUE(cache.font_bytes().contains("C:\\Windows\\Fonts\\Tulip.otf"));
}

TEST(FontCache, StitchFontsFallBackToShippedFoldersByName) {
  Scratch s;
  write_file(s / "shipped/Script/font.json", R"({"name":"Shipped Script","cap_height_mm":10})");
  write_file(s / "shipped/Script/U+0041.json", letter);
  write_file(s / "own/Block/font.json", R"({"name":"Own Block","cap_height_mm":8})");
  write_file(s / "own/Block/U+0041.json", letter);
  int listed = 0;
  lettering::FontCache cache([&] {
    ++listed;
    // shipped/Block is listed but never written, so it matches by name and then fails to load.
    return std::vector<fs::path>{s / "shipped/Block", s / "shipped/Script"};
  });

  const auto* own = cache.stitch_font((s / "own/Block").string());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->name, "Own Block");
  EXPECT_EQ(listed, 0);

  const std::string elsewhere = "/nowhere/at/all/Script";
  const auto* shipped = cache.stitch_font(elsewhere);
  ASSERT_NE(shipped, nullptr);
  EXPECT_EQ(shipped->name, "Shipped Script");
  // The same pointer means the loaded font was kept under the stored path, not under the shipped
  // folder's.
  EXPECT_EQ(cache.stitch_font(elsewhere), shipped);
  EXPECT_EQ(listed, 1);
  // A trailing slash does not hide the folder's name.
  EXPECT_NE(cache.stitch_font("/nowhere/Script/"), nullptr);

  // A shipped folder of that name that fails to load is missing too, as is a name
  // without a last component or with one no shipped folder has.
  for (const char* name : {"/x/Block", "", "/x/Nothing", "Nothing"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(cache.stitch_font(name), nullptr);
    // Taken after the first lookup, which may list the folders; only the repeat must not.
    const int before = listed;
    EXPECT_EQ(cache.stitch_font(name), nullptr);
    EXPECT_EQ(listed, before);
  }
  // One entry per distinct text: own/Block, two spellings ending in Script, and the four misses of
  // the loop.
  EXPECT_EQ(cache.stitch_font_table().size(), 7u);
  // A failure stays a failure after the folder appears.
  write_file(s / "later/font.json", R"({"name":"Later","cap_height_mm":8})");
  const std::string later = (s / "later").string();
  EXPECT_EQ(cache.stitch_font(later + "/"), nullptr);
}

}  // namespace
