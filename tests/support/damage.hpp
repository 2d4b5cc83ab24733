// The ways a file read at start is found damaged, for the tests of whatever reads one:
// cut off half way, random bytes, empty, JSON of the wrong shape, nested past any reader's
// depth, and a folder where the file should be.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace test_support {

enum class Damage : std::uint8_t { Half, RandomBytes, Empty, WrongShape, DeepNesting, Folder };

struct DamageCase {
  Damage damage;
  const char* name;
};

inline constexpr DamageCase damages[] = {
    {Damage::Half, "half"},
    {Damage::RandomBytes, "random bytes"},
    {Damage::Empty, "empty"},
    {Damage::WrongShape, "wrong shape"},
    {Damage::DeepNesting, "deep nesting"},
    {Damage::Folder, "a folder in its place"},
};

// What the damaged file holds, from the text of a good one; empty for the folder.
inline std::string damaged_bytes(Damage damage, std::string_view good) {
  switch (damage) {
    case Damage::Half: return std::string(good.substr(0, good.size() / 2));
    case Damage::RandomBytes: {
      std::mt19937 random(129);
      std::string out(4096, '\0');
      for (char& c : out) c = static_cast<char>(random() & 0xFF);
      return out;
    }
    case Damage::Empty: return {};
    case Damage::WrongShape: return R"([{"files": 7, "format": null}, "window", 3.5])";
    case Damage::DeepNesting: return std::string(100'000, '[') + std::string(100'000, ']');
    case Damage::Folder: return {};
  }
  return {};
}

// Puts the damaged file at `path`: its bytes, or a folder with a file in it.
inline void put_damaged(const std::filesystem::path& path, Damage damage, std::string_view good) {
  std::filesystem::create_directories(path.parent_path());
  if (damage == Damage::Folder) {
    std::filesystem::create_directories(path);
    std::ofstream(path / "inside") << "x";
    return;
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged_bytes(damage, good);
}

// Whether `kept` is what `put_damaged` made.
inline bool holds_damage(const std::filesystem::path& kept, Damage damage, std::string_view good) {
  if (damage == Damage::Folder) return std::filesystem::is_regular_file(kept / "inside");
  if (!std::filesystem::is_regular_file(kept)) return false;
  std::ifstream in(kept, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {}) == damaged_bytes(damage, good);
}

}  // namespace test_support
