// The command palette in the real window, on the X server that scripts/with-xvfb.sh
// starts for this test, in the product's two Classic themes: open over a plain
// background with a typed query, the selection moved by the keyboard onto a row that
// can't run now, and the reason shown in the footer after Return.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "window_support.hpp"
#include "zorl/theme/readability.hpp"
#include "zorl/ui/command_palette.hpp"

namespace zorl::ui {
namespace {

using command_palette::CommandSearch;
using commands::registry::Row;
using theme::Tokens;

std::vector<Row> palette_rows() {
  std::vector<Row> rows;
  const auto add = [&](std::string_view id, std::string label, std::string_view help, std::string_view icon) {
    Row r;
    r.id = id;
    r.label = std::move(label);
    r.help = help;
    r.icon = icon;
    r.palette = true;
    r.agents = true;
    rows.push_back(std::move(r));
    return &rows.back();
  };
  add("file.export", "Export selected items", "Write the selected objects to a file", "search")->enabled =
      "No design open";
  add("file.export_all", "Export everything", "Write the whole design to a file", "search")
      ->keys.push_back(*commands::keys::Chord::parse("Ctrl+Shift+E"));
  add("machine.send", "Send export to machine", "Sew it out on the connected machine", "")->effect =
      commands::registry::Effect::Device;
  add("view.expose", "Expose hidden objects", "Show every object again", "");
  return rows;
}

class PaletteWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(PaletteWindow, OpenWithADisabledRowAndItsReason) {
  const std::string id = GetParam();
  const Tokens tokens = forms_test::theme_tokens(id);
  const std::vector<Row> rows = palette_rows();
  CommandSearch state;
  state.open();
  state.query = "ex";
  // Where the disabled row lands in the ranked list: the keyboard walks there.
  const std::vector<std::size_t> order = command_palette::listed(state.query, rows, state.recent);
  std::size_t disabled_at = 0;
  while (disabled_at < order.size() && rows[order[disabled_at]].id != "file.export") ++disabled_at;
  ASSERT_LT(disabled_at, order.size());
  ASSERT_GT(order.size(), 3u);
  const int downs = static_cast<int>(disabled_at);
  std::size_t selected_after = 99;
  forms_test::WindowRun run{.title = "command palette", .size = {760, 420}, .tokens = tokens, .shots = 1,
                            .frame_limit = 200};
  run.input = [&](int frame, gui::RawInput& raw) {
    // Down, a press and a release two frames apart, onto the disabled row; then Return.
    const int step = frame - 4;
    if (step >= 0 && step < 2 * downs) raw.events.push_back(forms_test::key(gui::Key::Down, step % 2 == 0));
    if (step == 2 * downs) raw.events.push_back(forms_test::key(gui::Key::Enter, true));
    if (step == 2 * downs + 1) raw.events.push_back(forms_test::key(gui::Key::Enter, false));
  };
  run.frame = [&](Region& root, int frame) {
    root.painter().rect_filled(root.max_rect(), {}, Tokens::get().app_bar);
    const auto chosen = command_palette::command_search(root.ctx(), state, rows, true);
    EXPECT_FALSE(chosen) << id;
    selected_after = state.selected;
    return frame == 2 * downs + 12;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images[0];
  EXPECT_TRUE(forms_test::save_png(shot, "command-palette-" + id + ".png"));
  EXPECT_TRUE(state.is_open) << id;
  EXPECT_EQ(selected_after, disabled_at) << id;
  EXPECT_EQ(state.note, "Export selected items can't run now: No design open") << id;

  const auto rect = [&](const std::string& name) {
    const auto it = caught->rects.find(name);
    EXPECT_NE(it, caught->rects.end()) << name;
    return it == caught->rects.end() ? gui::Rect{} : it->second;
  };
  const gui::Rect window = rect("command_search:window");
  const gui::Rect field = rect("command_search:field");
  const gui::Rect footer = rect("command_search:footer");
  const gui::Rect disabled = rect("command_search:file.export");
  const gui::Rect next = rect("command_search:" + std::string(rows[order[disabled_at == 0 ? 1 : 0]].id));
  EXPECT_EQ(field.width(), 520);  // 760 less 48, held to 520
  EXPECT_EQ(window.min.y, 24);

  using forms_test::near;
  const forms_test::Pixels at{shot};
  // The body under the field, the footer band, the selected row's soft fill (the
  // disabled row), and an unselected row on the body.
  EXPECT_TRUE(near(at(field.max.x - 90, field.min.y + 4), tokens.dialog_body, 6)) << id;
  EXPECT_TRUE(near(at(footer.max.x - 6, footer.min.y + 8), tokens.dialog_footer, 6)) << id;
  EXPECT_TRUE(near(at(disabled.max.x - 6, disabled.min.y + 20), tokens.accent_soft, 6)) << id;
  EXPECT_TRUE(near(at(next.max.x - 6, next.min.y + 20), tokens.dialog_body, 6)) << id;
  // Outside the window the background shows.
  EXPECT_TRUE(near(at(window.min.x - 60, window.max.y + 30), tokens.app_bar, 6)) << id;
  // The footer's reason is written in the warning tone: some of its pixels are far from
  // the band's ground.
  std::size_t ink = 0;
  for (float x = footer.min.x + 14; x < footer.min.x + 200; x += 1) {
    for (float y = footer.min.y + 8; y < footer.max.y - 8; y += 1) {
      const std::uint8_t* px = at(x, y);
      const theme::Color g = tokens.dialog_footer;
      if (std::abs(px[0] - g.r) + std::abs(px[1] - g.g) + std::abs(px[2] - g.b) > 90) ++ink;
    }
  }
  EXPECT_GT(ink, 40u) << id;
}

INSTANTIATE_TEST_SUITE_P(Themes, PaletteWindow, ::testing::Values("tavelo-denim", "tavelo-chambray"),
                         forms_test::theme_name);

}  // namespace
}  // namespace zorl::ui
