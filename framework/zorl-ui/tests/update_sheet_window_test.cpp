// The update sheet's parts in the real window, on the X server that scripts/with-xvfb.sh
// starts, in the product's two Classic themes: four sheet bodies side by side, each a
// title, its subtitle and the status block of one state (asking for news with the
// spinner, a download with its progress and Cancel, an available release with its
// notes, a failure with the warning glyph).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "window_support.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/sheet_parts.hpp"
#include "zorl/ui/sheets.hpp"
#include "zorl/update/update.hpp"
#include "zorl/update/updater.hpp"

namespace zorl::ui::sheet_parts {
namespace {

namespace u = update::updater;
using gui::Rect;
using gui::Vec2;
using theme::Tokens;

constexpr product::Product vellumor{
    .support = "help@vellumor.example",
    .name = "Vellumor",
    .slug = "vellumor",
    .app_id = "org.example.vellumor",
    .env_prefix = "VELLUMOR_",
    .extensions = {},
    .version = "3.1.0",
    .maker = "Example",
    .data = {},
    .accent = std::nullopt,
};
const update::Config by_hand{.product = vellumor, .helper = std::nullopt, .installer = std::nullopt, .defaults = {}};
const sheets::Words words{"Vellumor", "vellumor.example", "sketches"};

update::manifest::Manifest release(std::string notes) {
  update::manifest::Manifest m;
  m.version = "3.2.0";
  m.notes = std::move(notes);
  m.size = 48u << 20;
  return m;
}

struct Card {
  u::State state;
  Rect rect;
  Rect status;  // where the status block began: its first row
  theme::Color ink;  // the text colour of the sheet's body
};

// One sheet body as the application's update sheet draws it: the title, the subtitle and,
// 2 points under it, the status block; a download adds its Cancel button.
void sheet_body(Region& root, Card& card, std::uint64_t received) {
  const Tokens t = Tokens::get();
  root.painter().add(gui::shape::Rect{card.rect, gui::CornerRadii::same(t.radius_lg), t.dialog_body,
                                      {1, t.dialog_border}, gui::StrokeKind::Inside});
  const Rect inner{{card.rect.min.x + 16, card.rect.min.y + 14}, {card.rect.max.x - 16, card.rect.max.y - 12}};
  auto body = root.child_at(inner, gui::Layout::down());
  layout::form_look(*body, t);
  const Titles titles = update_titles(card.state, words, "3.1.0");
  const auto title = gui::layout(body->ctx(), titles.title, {gui::FontId{15, "ui-semibold"}, inner.width()});
  body->painter().text(body->place(title->size()).min, title, t.form_ink);
  if (!titles.subtitle.empty()) {
    const auto sub = gui::layout(body->ctx(), titles.subtitle, {gui::FontId{12, ""}, inner.width()});
    body->painter().text(body->place(sub->size()).min, sub, t.text_dim);
  }
  body->place({0, 2});
  const Vec2 at = body->cursor();
  const gui::Visuals& v = body->style().visuals;
  card.ink = v.override_text_color.value_or(v.widgets.noninteractive.fg_stroke.color);
  update_status(*body, card.state, words, received);
  card.status = {at, {inner.max.x, at.y + 18}};
  if (std::holds_alternative<u::Downloading>(card.state)) cancel_download(*body);
}

// How close the pixel of `area` nearest to the colour comes: the largest channel
// difference. Thin strokes are blended with the ground, so only the nearest is asked for.
int nearest(const gui::ColorImage& shot, const Rect& area, theme::Color c) {
  const forms_test::Pixels at{shot};
  int best = 255;
  for (float y = area.min.y; y < area.max.y; y += 1) {
    for (float x = area.min.x; x < area.max.x; x += 1) {
      const std::uint8_t* px = at(x, y);
      const int d = std::max({std::abs(px[0] - c.r), std::abs(px[1] - c.g), std::abs(px[2] - c.b)});
      best = std::min(best, d);
    }
  }
  return best;
}

class UpdateSheetWindow : public ::testing::TestWithParam<const char*> {};

TEST_P(UpdateSheetWindow, StatusBlocksOfFourStates) {
  update::install(by_hand);
  const std::string id = GetParam();
  const Tokens tokens = forms_test::classic_theme(id);
  std::vector<Card> cards{
      {u::Checking{}, {{16, 16}, {456, 196}}, {}, {}},
      {u::Downloading{release("")}, {{472, 16}, {912, 196}}, {}, {}},
      {u::Available{release("Faster fills on large designs.\nSharper small letters.\nThe thread chart remembers "
                            "its last page.")},
       {{16, 212}, {456, 412}},
       {}, {}},
      {u::Failed{"The download stopped: the connection to vellumor.example was lost. Try again in a moment."},
       {{472, 212}, {912, 412}},
       {}, {}},
  };
  forms_test::WindowRun run{.title = "update sheet", .size = {928, 428}, .tokens = tokens};
  run.frame = [&](Region& root, int frame) {
    root.painter().rect_filled(root.max_rect(), {}, Tokens::get().panel);
    for (Card& c : cards) sheet_body(root, c, 20u << 20);
    return frame == 10;
  };
  const auto caught = forms_test::run_window(run);
  ASSERT_TRUE(caught) << caught.error();
  const gui::ColorImage& shot = caught->images.front();
  ASSERT_TRUE(forms_test::save_png(shot, "update-sheet-" + id + ".png"));
  const forms_test::Pixels at{shot};

  // The sheet's ground inside every card, clear of its text.
  for (const Card& c : cards) EXPECT_TRUE(forms_test::near(at(c.rect.max.x - 6, c.rect.max.y - 6), tokens.dialog_body, 3));

  // The spinner's arc is drawn in the text colour in its square at the status block's start.
  const Card& checking = cards[0];
  const Rect spinner{checking.status.min, {checking.status.min.x + 18, checking.status.min.y + 18}};
  EXPECT_LE(nearest(shot, spinner, checking.ink), 40) << "no arc in the spinner's square";

  // The download is 20 of 48 MiB in: the bar's fill reaches about 42 % of the track.
  ASSERT_TRUE(caught->rects.contains("progress:Download"));
  const Rect bar = caught->rects.at("progress:Download");
  const float cy = (bar.min.y + bar.max.y) * 0.5f;
  EXPECT_TRUE(forms_test::near(at(bar.min.x + 0.2f * bar.width(), cy), tokens.form_primary_fill, 16));
  EXPECT_FALSE(forms_test::near(at(bar.min.x + 0.6f * bar.width(), cy), tokens.form_primary_fill, 16));

  // The failure's warning glyph is in the error colour at the left of its first line.
  const Card& failed = cards[3];
  const Rect glyph{failed.status.min, {failed.status.min.x + 16, failed.status.min.y + 16}};
  // The glyph's strokes are one pixel thin, so even its nearest pixel is partly ground.
  EXPECT_LE(nearest(shot, glyph, tokens.error), 64) << "no warning glyph in the error colour";
  EXPECT_GT(nearest(shot, glyph, failed.ink), 64) << "the glyph is drawn in the text colour";
}

INSTANTIATE_TEST_SUITE_P(Classic, UpdateSheetWindow, ::testing::Values("tavelo-chambray", "tavelo-denim"),
                         forms_test::theme_name);

}  // namespace
}  // namespace zorl::ui::sheet_parts
