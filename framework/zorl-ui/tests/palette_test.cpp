/*
 * Checks that each palette accessor reads one particular theme token, and that a change of theme
 * shows on the next call. A table pairs every accessor with its token, and both tests walk it. The
 * theme state belongs to the thread, so each test body runs on a new one and begins with the dark
 * tokens and no panel override.
 */
#include "zorl/ui/palette.hpp"

#include "zorl/theme/tokens.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <thread>

namespace {

namespace palette = zorl::ui::palette;
namespace theme = zorl::theme;
using palette::Color;

// The member pointer lets one loop both write a token into a Tokens value and read the expected
// colour back from it.
struct Accessor {
  std::string_view name;
  Color (*read)();
  Color theme::Tokens::*source;
};

// The exact sources; several differ from the accessor's name on purpose.
constexpr Accessor accessors[] = {
    {"bg", palette::bg, &theme::Tokens::field},
    {"panel", palette::panel, &theme::Tokens::panel},
    {"faint_bg", palette::faint_bg, &theme::Tokens::panel_header},
    {"canvas", palette::canvas, &theme::Tokens::viewport_top},
    {"line", palette::line, &theme::Tokens::control_border},
    {"seam", palette::seam, &theme::Tokens::border},
    {"text", palette::text, &theme::Tokens::text},
    {"text_dim", palette::text_dim, &theme::Tokens::form_dim},
    {"text_faint", palette::text_faint, &theme::Tokens::text_dim},
    {"accent", palette::accent, &theme::Tokens::accent},
    {"accent_deep", palette::accent_deep, &theme::Tokens::selected_bg},
    {"on_accent", palette::on_accent, &theme::Tokens::on_accent},
    {"hover", palette::hover, &theme::Tokens::hover},
    {"guide", palette::guide, &theme::Tokens::sheet_ink},
    {"warn", palette::warn, &theme::Tokens::warning},
    {"danger", palette::danger, &theme::Tokens::error},
};

// Runs on a thread of its own, so the thread's look state starts fresh and is not left
// behind for other tests.
template <class F>
void on_fresh_thread(F f) {
  // Joining at once lets the callable refer to the caller's locals and has its checks recorded
  // before the test ends.
  std::thread(f).join();
}

TEST(Palette, EachAccessorReadsItsOwnTokenOfThePanelOverride) {
  on_fresh_thread([] {
    theme::Tokens tokens = theme::Tokens::dark();
    std::uint8_t n = 1;
    // Braced initialisers are evaluated from left to right, so n++ in last place raises n only
    // after the other channels have read it. The first colour is {1, 3, 7, 1} and the sixteenth
    // {16, 48, 7, 16}.
    for (const auto& a : accessors) tokens.*a.source = Color{n, static_cast<std::uint8_t>(n * 3), 7, n++};
    theme::set_panel_tokens(tokens);
    for (const auto& a : accessors) EXPECT_EQ(a.read(), tokens.*a.source) << a.name;
    // All sixteen differ, so no accessor can borrow another's source unnoticed.
    for (const auto& a : accessors) {
      for (const auto& b : accessors) {
        if (a.name != b.name) {
          EXPECT_NE(a.read(), b.read()) << a.name << " " << b.name;
        }
      }
    }
  });
}

TEST(Palette, FollowsTheDarkFlagAndOverrideOnTheNextCall) {
  on_fresh_thread([] {
    EXPECT_TRUE(palette::is_dark());
    EXPECT_EQ(palette::text_dim(), theme::Tokens::dark().form_dim);
    // These two are easily swapped: text_dim reads form_dim, while text_faint reads the token
    // called text_dim.
    EXPECT_NE(palette::text_dim(), palette::text_faint());
    theme::set_dark(false);
    EXPECT_FALSE(palette::is_dark());
    for (const auto& a : accessors) EXPECT_EQ(a.read(), theme::Tokens::light().*a.source) << a.name;
    theme::Tokens panel = theme::Tokens::light();
    panel.accent = Color{1, 2, 3, 4};
    theme::set_panel_tokens(panel);
    EXPECT_EQ(palette::accent(), (Color{1, 2, 3, 4}));
    // Clearing the override brings back the tokens of the current flag, which is still light here.
    theme::set_panel_tokens(std::nullopt);
    EXPECT_EQ(palette::accent(), theme::Tokens::light().accent);
    theme::set_dark(true);
    EXPECT_EQ(palette::accent(), theme::Tokens::dark().accent);
  });
}

}  // namespace
