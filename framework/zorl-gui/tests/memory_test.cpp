/*
 * Tests the store behind the widgets, which holds typed temporary values and persisted ones under
 * widget ids. The first tests cover how long values live: how going unused, having an owner or
 * being held for one run decides what is dropped or saved. The rest send persisted values and the
 * window geometry through JSON, by text or by file, and check what is skipped, refused or set
 * aside. Ids panel and split are shared throughout, but each case starts with its own Memory.
 */
#include "zorl/gui/memory.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/damage.hpp"
#include "support/scratch.hpp"
#include "zorl/gui/memory_form.hpp"

namespace zorl::gui {
namespace {

const WidgetId panel = WidgetId::named("panel");
const WidgetId split = WidgetId::named("split");

TEST(Memory, TemporaryValuesAreTypedPerId) {
  Memory m;
  // The second argument is only a starting value: it is stored when the id has none, so after 9 is
  // written, asking again with 7 still gives 9.
  EXPECT_EQ(m.temp<int>(panel, 7), 7);
  m.temp<int>(panel) = 9;
  EXPECT_EQ(m.temp<int>(panel, 7), 9);
  // Another type under the same id starts over rather than reading the int's bytes.
  EXPECT_EQ(m.temp<std::string>(panel, "x"), "x");
  // An id holds one temporary value at a time, so storing the string has replaced the int.
  EXPECT_EQ(m.find_temp<int>(panel), nullptr);
  m.remove_temp(panel);
  EXPECT_EQ(m.find_temp<std::string>(panel), nullptr);
  // Temporary values never reach the file.
  m.temp<int>(split) = 3;
  EXPECT_EQ(nlohmann::json::parse(m.to_text())["values"].size(), 0u);
}

TEST(Memory, ScratchValuesUnusedForLongGoWhileUsedAndLastingOnesStay) {
  // write and read say how the value is touched in each frame, lasting how it was made, and kept
  // whether it must still be there at the end.
  struct Case {
    const char* what;
    std::uint64_t frames;
    bool write;
    bool read;
    bool lasting;
    bool kept;
  };
  // The cases look one frame short of the limit and 128 frames past it. They leave open in which
  // frame between the two the value goes.
  constexpr std::uint64_t longer = Memory::unused_frames + 128;
  const Case cases[] = {
      {"unused a while", Memory::unused_frames - 1, false, false, false, true},
      {"unused for long", longer, false, false, false, false},
      {"written each frame", longer, true, false, false, true},
      {"only read each frame", longer, false, true, false, true},
      {"lasting, unused for long", longer, false, false, true, true},
  };
  for (const Case& c : cases) {
    Memory m;
    if (c.lasting) {
      m.lasting<int>(panel, 1);
    } else {
      m.temp<int>(panel, 1);
    }
    m.temp<int>(split, 1);
    for (std::uint64_t i = 0; i < c.frames; ++i) {
      m.next_frame();
      if (c.write) m.temp<int>(panel) = 2;
      // A lookup alone counts as use, so a value that is read but never written stays.
      if (c.read) (void)m.find_temp<int>(panel);
      // This neighbour shows that values are aged one by one: dropping panel must not take split
      // with it.
      m.temp<int>(split) += 1;  // a neighbour in use all along
    }
    EXPECT_EQ(m.find_temp<int>(panel) != nullptr, c.kept) << c.what;
    EXPECT_NE(m.find_temp<int>(split), nullptr) << c.what;
  }
}

// Values stored under an owner go with it; what another owner or none also used is
// shared and stays; an owned value unused for long waits for its owner.
TEST(Memory, OwnedValuesGoWithTheirOwnerAndSharedOnesStay) {
  const WidgetId first = WidgetId::named("document 1");
  const WidgetId second = WidgetId::named("document 2");
  // A default id stands for no owner, both when values are made and when forget_owned is told whom
  // to forget.
  const WidgetId none;
  // The temporary value and the persisted one go through the same steps and share one expected
  // result, so both kinds must follow the same ownership rule.
  struct Case {
    const char* what;
    WidgetId made_under;
    std::optional<WidgetId> then_used_under;
    std::uint64_t frames_unused;
    WidgetId forgotten;
    bool kept;
  };
  const std::vector<Case> cases{
      {"made under the owner that goes", first, std::nullopt, 0, first, false},
      {"made under another owner", second, std::nullopt, 0, first, true},
      {"made under none", none, std::nullopt, 0, first, true},
      {"made under none, then used under the owner", none, first, 0, first, true},
      {"used under a second owner too", first, second, 0, first, true},
      {"used under none too", first, none, 0, first, true},
      {"used again under its own owner", first, first, 0, first, false},
      {"owned and unused for long, its owner still there", first, std::nullopt, Memory::unused_frames + 128, none,
       true},
      {"owned and unused for long, then its owner goes", first, std::nullopt, Memory::unused_frames + 128, first,
       false},
  };
  for (const Case& c : cases) {
    Memory m;
    // The owner stays set until the next set_owner call, and applies to whatever is stored or
    // looked up in between.
    m.set_owner(c.made_under);
    m.temp<int>(panel, 1);
    persist(m, split, 0.5);
    if (c.then_used_under) {
      // Just looking a value up under another owner, or under none, makes it shared. It then
      // outlives its first owner, while a lookup under the same owner changes nothing.
      m.set_owner(*c.then_used_under);
      (void)m.find_temp<int>(panel);
      (void)m.persisted_value(split);
    }
    m.set_owner(none);
    // These are enough frames to drop a temporary value without an owner, as the test above shows,
    // but an owned one must wait for forget_owned.
    for (std::uint64_t i = 0; i < c.frames_unused; ++i) m.next_frame();
    m.forget_owned(c.forgotten);
    EXPECT_EQ(m.find_temp<int>(panel) != nullptr, c.kept) << c.what;
    EXPECT_EQ(m.persisted_value(split) != nullptr, c.kept) << c.what;
  }
}

// A value held for this run reads back like a saved one but stays out of the file; one
// set for good over it is saved.
TEST(Memory, ValuesHeldForThisRunAreReadButNotSaved) {
  Memory m;
  persist(m, panel, true, Memory::Keep::ThisRun);
  persist(m, split, 0.25);
  EXPECT_EQ(persisted<bool>(m, panel), true);
  auto reread = Memory::from_text(m.to_text());
  ASSERT_TRUE(reread);
  // The value is absent after the round trip, not false: a reader can tell that nothing was saved.
  EXPECT_EQ(persisted<bool>(reread->memory, panel), std::nullopt);
  EXPECT_EQ(persisted<double>(reread->memory, split), 0.25);

  // Without the ThisRun argument the same id becomes a saved value again, so the earlier hold
  // doesn't stick to the id.
  persist(m, panel, false);
  reread = Memory::from_text(m.to_text());
  ASSERT_TRUE(reread);
  EXPECT_EQ(persisted<bool>(reread->memory, panel), false);
}

// A directory for one test, removed with all it holds when the test ends, also after a failed
// ASSERT. Its name uses the running test's info, which is null outside a test, so it must be
// created inside a test body.
struct TempDir {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("zorl-gui-memory-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDir() { std::filesystem::create_directories(path); }
  ~TempDir() { std::filesystem::remove_all(path); }
};

TEST(Memory, PersistedValuesAndGeometryRoundTripThroughTheFile) {
  TempDir dir;
  // The folder "sub" doesn't exist yet, so save has to create it.
  const auto file = dir.path / "sub" / "window.json";
  Memory m;
  persist(m, panel, std::vector<double>{240.5, 0.1});
  persist(m, split, std::string("left"));
  // The negative y is deliberate: a window may lie partly outside the main screen, and its
  // position must come back unchanged.
  m.window = WindowGeometry{12.0f, -30.0f, 1440, 920, true};
  ASSERT_TRUE(m.save(file));

  // Someone else's JSON reader agrees on what was written.
  std::ifstream in(file);
  const auto doc = nlohmann::json::parse(in);
  EXPECT_EQ(doc["format"], "zorl-gui-memory/1");
  EXPECT_EQ(doc["window"]["width"], 1440.0);
  // Values are keyed by the id's hex text. The exact comparison with 0.1 needs the number written
  // with enough digits to read back as the same double.
  EXPECT_EQ(doc["values"][panel.hex()][1], 0.1);

  auto loaded = Memory::load(file);
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(loaded->skipped, 0u);
  EXPECT_EQ(persisted<std::vector<double>>(loaded->memory, panel), (std::vector<double>{240.5, 0.1}));
  EXPECT_EQ(persisted<std::string>(loaded->memory, split), "left");
  EXPECT_EQ(loaded->memory.window, m.window);
  // A value read as another shape is none, and stays for its owner to overwrite.
  EXPECT_EQ(persisted<std::string>(loaded->memory, panel), std::nullopt);
  // The failed read as a string above must not have removed the entry, so both values still count.
  EXPECT_EQ(loaded->memory.persisted_count(), 2u);

  // A missing file is an empty memory.
  auto missing = Memory::load(dir.path / "none.json");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->memory.persisted_count(), 0u);
}

// Damage inside a well-formed file costs only the entry it is in: loading succeeds, the rest is
// kept and skipped tells how much was lost.
TEST(Memory, DamagedEntriesAreSkippedAndCounted) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t kept;
    std::size_t skipped;
    bool window;
  };
  const std::string ok_key = panel.hex();
  // A key must be 16 lower-case hex digits, so "xyz", the upper-case one and the one of 15 digits
  // make three skipped and one kept. A bad window counts as one, and so does a values list,
  // whatever its length. Unknown top-level keys aren't counted.
  const Case cases[] = {
      {"whole", R"({"format":"zorl-gui-memory/1","window":{"width":800,"height":600},"values":{")" + ok_key + R"(":1}})",
       1, 0, true},
      {"bad keys", R"({"format":"zorl-gui-memory/1","values":{"xyz":1,"0123456789ABCDEF":2,"0123456789abcde":3,")" +
                       ok_key + R"(":4}})",
       1, 3, false},
      {"window without height", R"({"format":"zorl-gui-memory/1","window":{"width":800}})", 0, 1, false},
      {"window of negative size", R"({"format":"zorl-gui-memory/1","window":{"width":-5,"height":600}})", 0, 1, false},
      {"window far away", R"({"format":"zorl-gui-memory/1","window":{"x":1e30,"width":5,"height":6}})", 0, 1, false},
      {"window maximized as text", R"({"format":"zorl-gui-memory/1","window":{"width":5,"height":6,"maximized":"y"}})",
       0, 1, false},
      {"values not an object", R"({"format":"zorl-gui-memory/1","values":[1,2]})", 0, 1, false},
      {"unknown keys", R"({"format":"zorl-gui-memory/1","later":true,"values":{}})", 0, 0, false},
  };
  for (const Case& c : cases) {
    auto loaded = Memory::from_text(c.text);
    ASSERT_TRUE(loaded) << c.name << ": " << loaded.error().message;
    EXPECT_EQ(loaded->memory.persisted_count(), c.kept) << c.name;
    EXPECT_EQ(loaded->skipped, c.skipped) << c.name;
    EXPECT_EQ(loaded->memory.window.has_value(), c.window) << c.name;
  }
}

TEST(Memory, TextsThatAreNoMemoryFileGiveOneSentence) {
  struct Case {
    std::string text;
    std::string starts;
  };
  // An empty text is damage, unlike a missing file. The 200 nested arrays are valid JSON but too
  // deep to be accepted. The last case is all spaces and would be damaged too, so its message
  // shows that the size is checked first.
  const Case cases[] = {
      {"", "the window memory file is damaged"},
      {"{\"format\":", "the window memory file is damaged"},
      {std::string(200, '[') + std::string(200, ']'), "the window memory file is damaged"},
      {"[1]", "the window memory file is not a JSON object"},
      {R"({"values":{}})", "the window memory file is not in the format `zorl-gui-memory/1`"},
      {R"({"format":"zorl-gui-memory/2"})", "the window memory file is not in the format"},
      {std::string(Memory::max_file_bytes + 1, ' '), "the window memory file is too large"},
  };
  for (const Case& c : cases) {
    auto loaded = Memory::from_text(c.text);
    ASSERT_FALSE(loaded) << c.text.substr(0, 40);
    EXPECT_TRUE(loaded.error().message.starts_with(c.starts)) << loaded.error().message;
  }
}

// Each way the file is found damaged at start: it doesn't load, it is set aside whole,
// and a second damaged file is kept beside the first.
TEST(Memory, EachDamagedFileIsRefusedAndSetAsideWithoutReplacingAnEarlierOne) {
  test_support::Scratch dir;
  const std::filesystem::path file = dir / "window.json";
  Memory good;
  good.set_persisted_value(split, 0.5);
  const std::string text = good.to_text();
  for (const auto& d : test_support::damages) {
    SCOPED_TRACE(d.name);
    std::vector<std::filesystem::path> kept;
    // The second run puts the damage back at the same path while the first kept file is still
    // there, which is when a reused name would overwrite it.
    for (int run = 0; run < 2; ++run) {
      test_support::put_damaged(file, d.damage, text);
      ASSERT_FALSE(Memory::load(file));
      auto moved = Memory::set_aside(file);
      ASSERT_TRUE(moved) << moved.error().message;
      // symlink_status doesn't follow links, so a dangling link left at the path would still be
      // noticed.
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
      kept.push_back(*moved);
    }
    EXPECT_NE(kept[0], kept[1]);
    for (const auto& k : kept) {
      EXPECT_TRUE(test_support::holds_damage(k, d.damage, text)) << k;
      // Cleared before the next kind of damage; remove_all also copes with a directory.
      std::filesystem::remove_all(k);
    }
  }
  // A missing file is no damage: an empty memory, nothing to set aside.
  EXPECT_TRUE(Memory::load(file));
  // With nothing there, set_aside reports an error instead of a path, so a caller can't take it
  // for a file that was moved.
  EXPECT_FALSE(Memory::set_aside(file));
}

TEST(Memory, RefusesAFileLargerThanTheCapWithoutReadingIt) {
  TempDir dir;
  const auto file = dir.path / "big.json";
  {
    // The inner block closes the stream, so the whole text is on disk before load looks at the
    // file.
    std::ofstream out(file);
    // The padding alone is as long as the cap, and the JSON around it takes the file past it. The
    // text is well formed, so only its size can be the reason for refusal.
    out << R"({"format":"zorl-gui-memory/1","values":{"pad":")" << std::string(Memory::max_file_bytes, 'x') << "\"}}";
  }
  auto loaded = Memory::load(file);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message, "the window memory file is too large to be one");
}

}  // namespace
}  // namespace zorl::gui
