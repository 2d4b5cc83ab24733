/*
 * Checks that a damaged entry is moved out of the way under a name made from its own name and a
 * given second. The time is passed in and not read from a clock, so expected names are exact and
 * repeated calls compete for the same name. The moving tests put real entries in a scratch folder,
 * call `set_aside_at`, and compare what the returned path holds with what stood there before.
 */
#include "zorl/product/set_aside.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch.hpp"

namespace zorl::product {
namespace {

namespace fs = std::filesystem;
using test_support::Scratch;

// 2026-12-17 05:12:00 UTC.
constexpr std::uint64_t when = 1'797'484'320;

void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SetAside, NamedAfterTheFileAndTheTimeWithoutColons) {
  EXPECT_EQ(set_aside_path("/d/library.json", when), fs::path("/d/library.json.unreadable-20261217T051200Z"));
}

// Whatever stands at the name is moved as it is, a link without following it.
TEST(SetAside, FilesFoldersAndLinksAreMovedWhole) {
  Scratch dir;
  struct Case {
    const char* what;
    void (*make)(const fs::path&);
  };
  const Case cases[] = {
      {"a file", [](const fs::path& p) { write(p, "half{"); }},
      {"a folder", [](const fs::path& p) {
         fs::create_directory(p);
         write(p / "inside", "x");
       }},
      {"a dangling link", [](const fs::path& p) { fs::create_symlink("nowhere", p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir / "session.json";
    c.make(file);
    // `symlink_status` looks at the link itself. Following it would report the dangling link as
    // not found, and the comparison after the move would prove nothing.
    const fs::file_type type = fs::symlink_status(file).type();
    const auto kept = set_aside_at(file, when);
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    EXPECT_EQ(fs::symlink_status(*kept).type(), type);
    // Frees the name, since the next case uses the same file name and second.
    fs::remove_all(*kept);
  }
}

// Damaged again and again within one second: each one is kept, none replaces another.
TEST(SetAside, ASecondDamagedFileNeverReplacesTheFirst) {
  Scratch dir;
  const fs::path file = dir / "window.json";
  std::vector<fs::path> kept;
  // The counter starts at 2: the first file takes the plain name, the second gets "-2", the fourth
  // "-4".
  for (int i = 1; i <= 4; ++i) {
    write(file, "damage " + std::to_string(i));
    const auto moved = set_aside_at(file, when);
    ASSERT_TRUE(moved) << moved.error();
    kept.push_back(*moved);
  }
  const std::string base = set_aside_path(file, when).string();
  EXPECT_EQ(kept, (std::vector<fs::path>{base, base + "-2", base + "-3", base + "-4"}));
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(read(kept[static_cast<std::size_t>(i - 1)]), "damage " + std::to_string(i));
}

TEST(SetAside, AMissingFileIsSaidToBeMissing) {
  Scratch dir;
  const auto moved = set_aside_at(dir / "library.json", when);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error(), "No such file or directory");
}

}  // namespace
}  // namespace zorl::product
