// What the tests of the real window share: the product's Classic pair as the
// application embeds it ("tavelo-chambray", "tavelo-denim"), the test font and the
// folder the screenshots are written to.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zorl/gui/context.hpp"
#include "zorl/theme/documents.hpp"

namespace zorl::ui::forms_test {

const std::vector<theme::files::Source>& classic();

inline theme::Tokens classic_theme(std::string_view id) {
  auto files = theme::files::read_builtin(classic());
  EXPECT_TRUE(files) << (files ? "" : files.error().message);
  for (const auto& f : *files) {
    if (f.id == id) return theme::files::resolve(f);
  }
  ADD_FAILURE() << "no theme " << id;
  return theme::Tokens::dark();
}

inline void add_font(gui::Context& ctx) {
  std::ifstream in(std::filesystem::path(TAVELO_TEST_FONTS) / "Ubuntu-R.ttf", std::ios::binary);
  auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                 std::istreambuf_iterator<char>());
  ASSERT_TRUE(ctx.fonts().add_font({"ui", bytes, {}}));
  ASSERT_TRUE(ctx.fonts().set_family("", {"ui"}));
}

inline std::filesystem::path output(const std::string& name) {
  std::filesystem::create_directories(TAVELO_TEST_OUTPUT);
  return std::filesystem::path(TAVELO_TEST_OUTPUT) / name;
}

// A key press or release as the window host sends it.
inline gui::InputEvent key(gui::Key k, bool pressed) {
  gui::event::Key e;
  e.key = k;
  e.physical_key = k;
  e.pressed = pressed;
  return e;
}

}  // namespace zorl::ui::forms_test
