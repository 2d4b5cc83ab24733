/*
 * Draws a card of fixed width inside a dialog-style frame, then runs whichever action was clicked.
 * Rows of widgets go through row_from, which takes a left lead and reserves the height the row
 * really used; text goes through centred_text, which centres line by line. A lone button gets its
 * lead from the width it had last frame, kept in the context's memory. Clicks inside the drawing
 * closures only record a pick, and the app is called once the frame has been drawn.
 */
#include "app/shell/empty_state.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/shell/sheet_text.hpp"
#include "app/state/canvas/area_rules.hpp"
#include "app/state/documents/artwork.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::shell {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace rules = ::tavelo::app::canvas;

namespace {
namespace empty_state_detail {

constexpr std::string_view title = "Start a design";
constexpr std::string_view note =
    "Drop a logo or SVG here, draw stitches by hand, or open a sample to see how a finished design is built.";

// One row of the card whose first item starts `lead` points in; answers its height.
template <class F>
void row_from(gui::Region& in, float lead, F&& add) {
  const gui::Vec2 at = in.cursor();
  float h = 0.0f;
  {
    // The 200 points of height are only room to lay out in: the parent reserves what the row used,
    // so a row 30 high takes 30.
    auto row = in.child_at({{at.x + lead, at.y}, {at.x + rules::card_width, at.y + 200.0f}}, gui::Layout::across());
    add(*row);
    const gui::Rect used = row->used_rect();
    // A row that drew nothing has no positive rect, so its height stays 0.
    if (gui::is_positive(used)) h = used.max.y - at.y;
  }
  (void)in.place({rules::card_width, h});
}

// The lead that centres an item `w` points wide.
float centring(float w) { return std::fmax(0.0f, (rules::card_width - w) / 2.0f); }

// Text wrapped to the card's width, each line centred, published as one label.
void centred_text(gui::Region& ui, std::string_view text, const gui::FontId& font, gui::Color colour) {
  gui::TextFormat format;
  format.font = font;
  format.wrap_width = rules::card_width;
  const auto galley = gui::layout(ui.ctx(), text, format);
  const gui::Vec2 size = galley->size();
  // A height that is not finite counts as 0 before any space is reserved with it.
  const float h = std::isfinite(size.y) ? std::fmax(size.y, 0.0f) : 0.0f;
  const gui::Response r = ui.allocate({rules::card_width, h}, gui::Sense::hover());
  const auto& rows = galley->rows;
  // The wrapped layout serves only to find the line breaks. Each line is cut out by byte, from its
  // own first glyph to the first glyph of the next line that has any, or to the end of the text,
  // and laid out again alone to learn its width.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].glyphs.empty()) continue;
    const std::size_t from = rows[i].glyphs.front().byte;
    std::size_t to = galley->text.size();
    for (std::size_t j = i + 1; j < rows.size(); ++j) {
      if (!rows[j].glyphs.empty()) {
        to = rows[j].glyphs.front().byte;
        break;
      }
    }
    // Trailing blanks and newlines go, or they would be measured with the line and pull it left of
    // centre.
    std::string piece = galley->text.substr(from, to - from);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\n')) piece.pop_back();
    gui::TextFormat one = format;
    // The piece is already one line, so it must not wrap a second time.
    one.wrap_width = std::numeric_limits<float>::infinity();
    const auto laid = gui::layout(ui.ctx(), piece, one);
    const float x = r.rect.min.x + std::fmax(0.0f, (rules::card_width - laid->size().x) / 2.0f);
    ui.painter().text({x, r.rect.min.y + rows[i].rect.min.y}, laid, colour);
  }
  zui::widgets::name(ui, r, gui::Role::Label, std::nullopt, text);
}

// A widget centred in the card by the width it took last frame.
template <class F>
gui::Response centred(gui::Region& ui, std::string_view key, F&& add) {
  // On the first frame the stored width is 0, so the widget starts at the middle of the card
  // instead of being centred on it.
  float& last = ui.ctx().memory().temp<float>(ui.id().with(key), 0.0f);
  gui::Response r;
  row_from(ui, centring(last), [&](gui::Region& row) { r = add(row); });
  const float w = r.rect.width();
  // A changed width asks for another frame, which draws with the right lead; differences up to
  // 0.01 are ignored so that rounding alone can't keep the repaints going.
  if (std::isfinite(w) && std::fabs(w - last) > 0.01f) {
    last = w;
    ui.ctx().request_repaint();
  }
  return r;
}

}  // namespace empty_state_detail
}  // namespace

void empty_state(gui::Region& ui, App& app) {
  using namespace empty_state_detail;
  gui::Context& ctx = ui.ctx();
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const zui::container::Container c = zui::container::Container::make(ctx, zui::container::ContainerKind::Dialog);
  zui::container::FrameLook look = c.frame(ctx, t.dialog_body);
  look.inner = zui::container::Margins{22, 22, 22, 22};
  // One pick a frame: if several buttons reported a click, the one drawn last would win.
  enum class Pick { None, Artwork, Fill, Text, Samples } pick = Pick::None;
  (void)zui::container::show_frame_with(ui, gui::WidgetId::named("empty_state"), look, [&](gui::Region& on) {
    const gui::Vec2 at = on.cursor();
    // The bottom edge is never above the cursor, so the child's rect can't be upside down when the
    // region has no height left.
    auto in = on.child_at({at, {at.x + rules::card_width, std::max(on.max_rect().max.y, at.y)}}, gui::Layout::down());
    row_from(*in, centring(30.0f), [&](gui::Region& row) { (void)sheet_text::icon(row, "magic_wand", 30.0f, t.form_dim); });
    zui::sections::add_space(*in, 4.0f);
    centred_text(*in, title, {17.0f, "ui-semibold"}, t.text);
    centred_text(*in, note, in->style().font(gui::TextStyle::Body), t.form_dim);
    zui::sections::add_space(*in, 10.0f);
    const std::string import = sheet_text::glyph_of("image") + "  Import artwork\u2026";
    if (centred(*in, "import", [&](gui::Region& row) { return zui::widgets::primary_button(row, import); }).clicked) {
      pick = Pick::Artwork;
    }
    zui::sections::add_space(*in, 2.0f);
    // The three buttons share one row, so its lead comes from the card's rules and not from a
    // remembered width.
    row_from(*in, rules::card_lead(rules::card_width), [&](gui::Region& row) {
      if (zui::widgets::secondary_button(row, "Draw a fill").clicked) pick = Pick::Fill;
      if (zui::widgets::secondary_button(row, "Add text").clicked) pick = Pick::Text;
      if (zui::widgets::secondary_button(row, "Samples\u2026").clicked) pick = Pick::Samples;
    });
    const gui::Rect used = in->used_rect();
    const float h = gui::is_positive(used) ? used.max.y - at.y : 0.0f;
    // The child region ends here, after its used rect was read and before the parent reserves the
    // card's space.
    in.reset();
    on.place({rules::card_width, std::max(h, 0.0f)});
  });
  switch (pick) {
    case Pick::None: break;
    case Pick::Artwork: pick_artwork(app); break;
    case Pick::Fill: app.command("tool.fill"); break;
    case Pick::Text: app.command("tool.text"); break;
    case Pick::Samples: app.command("help.tutorials"); break;
  }
}

}  // namespace tavelo::app::shell
