/*
 * Checks the built-in theme documents as data: their order, ids and structure, the contrast of
 * their inks under each accent pick, and which installation wins. `every_source` joins the shared
 * documents with both products' pairs, and `read` parses such a list into the theme files the
 * tests look at. The last test instead changes the process-wide installation, so its calls depend
 * on their order.
 */
#include "zorl/look/themes.hpp"

#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "test_pairs.hpp"
#include "zorl/theme/readability.hpp"

namespace zorl::look::themes {
namespace {

using theme::Color;
using theme::Tokens;
namespace files = theme::files;

// A failed read is recorded with its message and gives an empty list, so a caller that needs
// entries has to check the size first.
std::vector<files::ThemeFile> read(const std::vector<files::Source>& sources) {
  auto r = files::read_builtin(sources);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
  return r ? *r : std::vector<files::ThemeFile>{};
}

std::vector<std::string> ids(const std::vector<files::ThemeFile>& files) {
  std::vector<std::string> out;
  for (const auto& f : files) out.push_back(f.id);
  return out;
}

// The shared sources, then the Classic pairs of both test products.
std::vector<files::Source> every_source() {
  std::vector<files::Source> all = shared();
  for (const auto* pair : {&test_pairs::vellumor(), &test_pairs::quorrin()}) all.insert(all.end(), pair->begin(), pair->end());
  return all;
}

TEST(Themes, SharedSources) {
  const auto& s = shared();
  ASSERT_EQ(s.size(), 23u);
  EXPECT_EQ(s.front().first, "1-bit-dark");
  EXPECT_EQ(s.back().first, "tokyo-night");
  // Reading changes the order: the sources start with "1-bit-dark", the files read from them with
  // "gruvbox-dark".
  EXPECT_EQ(ids(read(s)),
            (std::vector<std::string>{"gruvbox-dark", "gruvbox-light", "classic-95", "1-bit", "1-bit-dark", "platinum-9",
                                      "cupertino", "green-phosphor", "amber-phosphor", "blueprint", "one-dark",
                                      "tokyo-night", "solarized-light", "solarized-dark", "nord", "high-contrast",
                                      "graphite", "nosferatu", "catppuccin-mocha", "clay", "clay-dark", "cga", "onyx"}));
  for (const auto& [id, text] : s) EXPECT_FALSE(text.empty()) << id;
}

// Every built-in document reads, carries the structure its name promises, and its name
// gives its id.
TEST(Themes, EveryDocumentReads) {
  const auto files = read(every_source());
  // 23 shared documents and two from each product: 23 + 2 + 2. Stopping here on a wrong count also
  // keeps `files.front()` below from running on an empty list.
  ASSERT_EQ(files.size(), 27u);
  std::set<std::string> seen;
  for (const auto& f : files) {
    EXPECT_EQ(files::slug(f.name), f.id) << f.name;
    seen.insert(f.id);
    EXPECT_LE(f.requires_level, 3u) << f.id;
    EXPECT_FALSE(f.layer.colors.empty()) << f.id;
  }
  // The set drops repeats, so 27 entries mean that no two documents share an id.
  EXPECT_EQ(seen.size(), 27u);
  // The two mode files are not among the 27, so their names are checked against their ids here.
  for (const auto& name : {"Dark", "Light"}) EXPECT_EQ(files::slug(name), files::mode_file(files::slug(name))->id);

  auto by_id = [&](std::string_view id) -> const files::ThemeFile& {
    for (const auto& f : files) {
      if (f.id == id) return f;
    }
    // The lambda returns a reference and needs something to refer to, so an unknown id is recorded
    // as a failure and answered with the first file.
    ADD_FAILURE() << id;
    return files.front();
  };
  EXPECT_TRUE(by_id("1-bit").accent_opt_out);
  EXPECT_TRUE(by_id("cga").accent_opt_out);
  EXPECT_EQ(by_id("onyx").options.size(), 7u);
  EXPECT_EQ(by_id("onyx").overlays.size(), 1u);
  EXPECT_EQ(by_id("gruvbox-dark").overlays.size(), 2u);
  EXPECT_EQ(by_id("classic-95").layer.borders.size(), 6u);
  EXPECT_EQ(by_id("cupertino").layer.radii.at("radius_xl"), 16);
  EXPECT_FALSE(by_id("cupertino").layer.radii.contains("sketch_mode_radius"));
  EXPECT_EQ(by_id("vellumor-graphite").options.size(), 1u);
  EXPECT_EQ(by_id("vellumor-graphite").requires_level, 3u);
}

// In every theme, for every accent pick, the inks read on the opaque grounds.
TEST(Themes, InksReadInEveryThemeAndAccent) {
  auto files = read(every_source());
  files.push_back(*files::mode_file("dark"));
  files.push_back(*files::mode_file("light"));
  for (const auto& f : files) {
    const auto spec = files::accent_spec(f);
    // A theme without an accent spec is still checked once, as pick 0.
    const std::size_t picks = spec ? spec->swatch_list().size() : 1;
    for (std::size_t i = 0; i < picks; ++i) {
      // A pick is passed as its index in the swatch list: with three swatches the theme is
      // resolved with 0, 1 and 2.
      const Tokens t = files::resolve_with(f, {{"accent", static_cast<float>(i)}});
      for (Color ground : {t.panel, t.dialog_body, t.control_fill}) {
        const Color opaque = theme::opaque_srgb(ground);
        for (auto [name, ink] : {std::pair{"text", t.text}, std::pair{"text_dim", t.text_dim}, std::pair{"form_ink", t.form_ink},
                                 std::pair{"form_dim", t.form_dim}, std::pair{"dialog_label", t.dialog_label}}) {
          // The dim inks are held to the same ratio as the full ones.
          EXPECT_GE(theme::contrast_ratio(ink, opaque), 4.5) << f.id << " accent " << i << " " << name;
        }
      }
    }
  }
  for (const auto& f : files) {
    // Resolved without an accent pick here. The trait must hold for exactly these three ids, so
    // another theme that gains it fails until it is listed.
    const bool high = theme::readability::theme_traits(files::resolve(f)).high_contrast;
    EXPECT_EQ(high, f.id == "high-contrast" || f.id == "1-bit" || f.id == "1-bit-dark") << f.id;
  }
}

// This binary is the only caller of the process-wide installation.
TEST(Themes, FirstInstallationWins) {
  // The first call decides what is in force. Another pair or an empty one is then refused, while
  // the same pair again is accepted.
  EXPECT_TRUE(install_with_classic(test_pairs::vellumor()));
  EXPECT_FALSE(install_with_classic(test_pairs::quorrin()));
  EXPECT_FALSE(install_with_classic({}));
  EXPECT_TRUE(install_with_classic(test_pairs::vellumor()));
  std::vector<files::Source> in_force = shared();
  in_force.insert(in_force.end(), test_pairs::vellumor().begin(), test_pairs::vellumor().end());
  EXPECT_TRUE(files::install_builtin(in_force));
}

}  // namespace
}  // namespace zorl::look::themes
