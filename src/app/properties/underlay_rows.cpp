/*
 * Draws the editors for underlay layers and for appliqué settings, changing the caller's data in
 * place. underlay_rows shows one box per layer, with a header to change its kind, order or
 * presence and number rows that depend on the kind. Removals and moves are held back until the
 * loop over the layers has ended. Both functions return a click the caller must handle: the stages
 * toggle in one, the export button in the other.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/properties/cards.hpp"
#include "app/properties/text.hpp"
#include "app/state/properties/properties_underlay.hpp"
#include "ui/look.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/gui/text.hpp"
#include "zorl/look/icons/icons.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/sections.hpp"
#include "zorl/ui/widgets.hpp"

namespace tavelo::app::properties {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace kit = tavelo::ui::widgets;

namespace underlay_rows_detail {

using design::params::UnderlayKind;

constexpr std::string_view stack_glyph = "\uE466";
constexpr std::string_view trash_glyph = "\uE4A6";
constexpr std::string_view down_glyph = "\uE03E";
constexpr std::string_view up_glyph = "\uE08E";
constexpr std::string_view scissors_glyph = "\uEAE0";

// Turns a NumberRow into the Param that held_param and held_angle take. The allowed pair becomes
// the range they clamp to, while the slider pair is passed on to the widget only.
zui::widgets::Param param_of(const NumberRow& row) {
  zui::widgets::Param p;
  p.default_value = row.default_value;
  p.slider_range = {row.slider.first, row.slider.second};
  p.value_range = {row.allowed.first, row.allowed.second};
  p.label = std::string(row.label);
  p.help = std::string(row.tooltip);
  p.step = row.step;
  if (row.ends) p.ends = std::pair<std::string, std::string>{row.ends->first, row.ends->second};
  // Whatever is not Degrees is treated as a length.
  p.unit = row.unit == NumberRow::Unit::Degrees ? zui::widgets::ParamUnit::Angle : zui::widgets::ParamUnit::Length;
  return p;
}

// One line of text in the colour, announced as a label.
gui::Response coloured_label(gui::Region& ui, std::string_view text, gui::Color colour) {
  return text_label(ui, text, ui.style().font(gui::TextStyle::Body), colour, Lines::One);
}

// The info glyph with the text wrapped beside it.
void info_line(gui::Region& ui, std::string_view text) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  auto row = ui.child(gui::Layout::across());
  const gui::Response icon = row->allocate({13.0f, 13.0f}, gui::Sense::hover());
  zorl::look::icons::paint_ink(*row, icon.rect, "info", t.text_dim);
  gui::TextFormat format;
  format.font = row->style().font(gui::TextStyle::Body);
  // Keeps at least 40 points for wrapping, so a nearly full row does not squeeze the text into a
  // column of single letters.
  format.wrap_width = std::fmax(row->available().width(), 40.0f);
  const auto galley = gui::layout(row->ctx(), text, format);
  // The text is laid out first because its wrapped size decides how much room to take.
  const gui::Response r = row->allocate(galley->size(), gui::Sense::hover());
  row->painter().text(r.rect.min, galley, t.text_dim);
  zui::widgets::name(*row, r, gui::Role::Label, std::nullopt, text);
}

// The channel scaled and rounded into a byte.
std::uint8_t scaled(std::uint8_t channel, double by) {
  // Clamped while still a long, since a cast of anything above 255 would wrap around. With a
  // factor of 0.45, 255 gives 114.75 and so 115.
  return static_cast<std::uint8_t>(std::clamp(std::lround(static_cast<double>(channel) * by), 0L, 255L));
}

// The box of one layer: as wide as the room, the body inset by 8 points, painted behind
// it in the slot kept before the body was drawn.
template <class F>
void layer_box(gui::Region& ui, F&& body) {
  constexpr float margin = 8.0f;
  const zorl::theme::Color field = zorl::theme::Tokens::get().nav_field;
  const gui::Color fill{scaled(field.r, 0.45), scaled(field.g, 0.45), scaled(field.b, 0.45), scaled(field.a, 0.45)};
  // Shapes paint in the order they are added, and the box's height is known only after the body
  // has run. Reserving the slot now lets the background be filled in last and still lie
  // underneath.
  const gui::ShapeSlot slot = ui.painter().reserve();
  const gui::Rect room = ui.available();
  // The bottom edge never rises above the top one. In a room from 100 to 104 the inner area starts
  // at 108, and its bottom becomes 108 instead of 104.
  const gui::Rect inner{{room.min.x + margin, room.min.y + margin},
                        {room.max.x - margin, std::fmax(room.max.y, room.min.y + margin)}};
  float bottom = inner.min.y;
  {
    auto child = ui.child_at(inner, gui::Layout::down());
    body(*child);
    const gui::Rect used = child->used_rect();
    // A body that drew nothing leaves an inverted rectangle; bottom then stays at the inner top,
    // and the box is 16 points high, just its two margins.
    if (used.min.y <= used.max.y) bottom = used.max.y;
  }
  const gui::Rect outer{room.min, {room.max.x, bottom + margin}};
  (void)ui.place({outer.width(), outer.height()});
  gui::shape::Rect shape;
  shape.rect = outer;
  shape.radius = zorl::theme::CornerRadii::same(8.0f);
  shape.fill = fill;
  ui.painter().fill(slot, shape);
}


}  // namespace underlay_rows_detail

// Edits layers in place and returns whether the stages toggle was clicked. show_stages is only
// read, so the caller has to flip it.
bool underlay_rows(Region& ui, std::vector<design::params::UnderlayLayer>& layers, bool inches, bool show_stages) {
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  bool stages_clicked = false;
  {
    auto row = ui.child(gui::Layout::wrapping());
    const std::string caption = fmt::format("{}  {}", underlay_rows_detail::stack_glyph, "Show stages");
    const gui::Response toggle = zui::widgets::toggle_button(*row, caption, show_stages);
    if (row->ctx().accessibility()) {
      // The node can be absent even with accessibility on, so the pointer is tested before the
      // toggle state is announced.
      if (gui::AccessNode* node = row->ctx().access_node(toggle.id)) {
        node->toggled = show_stages ? gui::Toggled::On : gui::Toggled::Off;
      }
    }
    (void)zui::container::backing_on_hover_text(
        *row, toggle, "Colour the stitches by stage: underlay blue, travel pink, ties orange");
    stages_clicked = toggle.clicked;
    underlay_rows_detail::info_line(
        *row, "Underlay is sewn first, the top of this list first, to hold the fabric and lift the stitches.");
  }

  // Built once, before the loop, and shared by the dropdowns of all layers.
  std::vector<std::pair<UnderlayKind, std::string_view>> kind_options;
  for (const UnderlayKindInfo& k : underlay_kinds()) kind_options.emplace_back(k.kind, k.label);

  // Removing or moving an element inside the loop would disturb the index and the layer reference
  // in use there. The edit waits here instead; there is room for one per frame, and a later click
  // replaces an earlier one.
  std::optional<LayerEdit> pending;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    // The index in the name keeps the ids of like-named children, such as "header", apart between
    // layers. Ids belong to the position in the list, not to the layer, so they do not move along
    // with it.
    auto salted = ui.child(gui::Layout::down(), fmt::format("underlay row {}", i));
    underlay_rows_detail::layer_box(*salted, [&](gui::Region& box) {
      UnderlayLayer& layer = layers[i];
      const std::string number = std::to_string(i + 1);
      {
        // A line as high as the dropdown, the number, icon and buttons centred on it.
        constexpr float line_height = 28.0f;
        const float wide = std::fmax(box.available().width(), 0.0f);
        const gui::Vec2 at = box.cursor();
        const gui::Rect line{at, {at.x + wide, at.y + line_height}};
        (void)box.place({wide, line_height});
        auto header = box.child_at(line, gui::Layout::across().centred(), "header");
        (void)underlay_rows_detail::coloured_label(*header, number, t.text_dim);
        const gui::Response icon = header->allocate({22.0f, 22.0f}, gui::Sense::hover());
        tavelo::ui::kit::look::paint_own(header->ctx(), header->painter(), icon.rect, underlay_kind(layer.kind).icon,
                                         t.form_dim);
        // The dropdown edits a copy, so change_kind still finds the old kind in the layer and can
        // compare it with the new one.
        UnderlayKind kind = layer.kind;
        const std::string name = "Underlay " + number;
        const std::pair<std::string_view, std::size_t> id{"underlay_kind", i};
        (void)zui::widgets::dropdown(*header, id, name, underlay_kind(layer.kind).label, 120.0f, kind, kind_options,
                                     std::span<const std::string>{});
        (void)change_kind(layer, kind);
        // Items run from the right edge inwards: the trash button is outermost, then "Sew later",
        // then "Sew earlier" nearest the middle.
        auto end = header->child(gui::Layout::right_to_left().centred(), "ends");
        if (kit::icon_button_sized(*end, underlay_rows_detail::trash_glyph, "Remove this layer", 2, 22.0f).clicked) {
          pending = LayerEdit{i, LayerEdit::Kind::Remove};
        }
        {
          // A region of its own, so that disable affects this button and not the ones beside it.
          auto later = end->child(end->layout(), "later");
          const bool can = can_sew_later(i, layers.size());
          if (!can) later->disable();
          // The click counts only if the move is possible, whatever the disabled button reports.
          if (kit::icon_button_sized(*later, underlay_rows_detail::down_glyph, "Sew later", 2, 22.0f).clicked && can) {
            pending = LayerEdit{i, LayerEdit::Kind::SewLater};
          }
        }
        {
          auto earlier = end->child(end->layout(), "earlier");
          const bool can = can_sew_earlier(i);
          if (!can) earlier->disable();
          if (kit::icon_button_sized(*earlier, underlay_rows_detail::up_glyph, "Sew earlier", 2, 22.0f).clicked && can) {
            pending = LayerEdit{i, LayerEdit::Kind::SewEarlier};
          }
        }
      }
      // Looked up after change_kind, so the rows below fit the kind the layer has now and not the
      // one it had when the frame began.
      const UnderlayKindInfo& info = underlay_kind(layer.kind);
      using underlay_rows_detail::param_of;
      // Each kind shows only the numbers it uses. A hidden field is not written here and keeps its
      // value.
      if (info.inset) (void)held_param(box, layer.inset, param_of(inset_row(layer.kind)), inches, false);
      if (info.spacing) (void)held_param(box, layer.spacing, param_of(spacing_row()), inches, false);
      if (info.direction) (void)held_angle(box, layer.angle, param_of(direction_row()), false);
      (void)held_param(box, layer.stitch_len, param_of(stitch_len_row(layer.kind)), inches, false);
    });
    zui::sections::add_space(*salted, 2.0f);
  }
  (void)apply_layer_edit(layers, pending);

  {
    auto row = ui.child(gui::Layout::wrapping());
    (void)underlay_rows_detail::coloured_label(*row, "Add", t.form_dim);
    for (const UnderlayKindInfo& k : underlay_kinds()) {
      // Adds a copy of the kind's starting layer at the end, where it is sewn last. This may
      // reallocate the vector, which is harmless here because no reference to a layer is held any
      // more.
      if (zui::widgets::small_button(*row, k.label).clicked) layers.push_back(k.fresh);
    }
  }
  // Checked after the removal and the add buttons, so the note matches the list as it now stands.
  if (layers.empty()) (void)zui::widgets::faint(ui, "No underlay: fine for small details and running stitches.");
  return stages_clicked;
}

// Edits the appliqué settings in place and returns true when the export button was clicked;
// writing the cutting lines is left to the caller.
bool applique_rows(Region& ui, design::params::Applique& applique, bool inches) {
  (void)zui::widgets::faint(
      ui, "Placement line, stop to lay the fabric, tack-down, stop to trim it, then the cover satin.");
  (void)kit::checkbox(ui, applique.precut, "Precut blank (no trimming stop)");
  (void)kit::checkbox(ui, applique.placement, "Placement line first");
  // Copied into the vector type the choice widget is given. Both calls must refer to the same
  // table, since two iterators form a range only within one container.
  std::vector<std::pair<design::params::Tack, std::string_view>> tacks(tack_options().begin(), tack_options().end());
  (void)zui::widgets::choice<design::params::Tack>(ui, "Tack-down", applique.tack, tacks);
  (void)held_param(ui, applique.tack_inset, underlay_rows_detail::param_of(tack_inset_row()), inches, false);
  // Each dependent row reads its setting after the rows above it, so a tick shows it at once.
  if (applique.tack == design::params::Tack::Zigzag) {
    (void)held_param(ui, applique.tack_width, underlay_rows_detail::param_of(tack_width_row()), inches, false);
  }
  (void)kit::checkbox(ui, applique.cover, "Satin cover over the raw edge");
  // With the cover off its width is hidden but not reset, so ticking the box again brings back the
  // earlier number.
  if (applique.cover)
    (void)held_param(ui, applique.cover_width, underlay_rows_detail::param_of(cover_width_row()), inches, false);
  (void)held_param(ui, applique.cut_offset, underlay_rows_detail::param_of(cut_offset_row()), inches, false);
  (void)kit::checkbox(ui, applique.frame_out, "Move the frame forward at stops");
  // The distance and the note about machines matter only while frame moves are on.
  if (applique.frame_out) {
    (void)held_param(ui, applique.frame_out_mm, underlay_rows_detail::param_of(frame_move_row()), inches, false);
    (void)zui::widgets::faint(ui,
                              "The Poolin EOX doesn't take frame moves from a file: set the step to Appliqué on the "
                              "machine and it moves the frame out itself. Other machines sew this move.");
  }
  const std::string caption = fmt::format("{}  {}", underlay_rows_detail::scissors_glyph, "Export cutting lines (SVG)…");
  const gui::Response exported = zui::widgets::secondary_button(ui, caption);
  (void)zui::container::backing_on_hover_text(ui, exported,
                                              "Outlines in millimetres for a cutter, centred like the hoop");
  return exported.clicked;
}

}  // namespace tavelo::app::properties
