// The Select tool's fields: where the selection is and how big, turning, mirroring and lining it
// up, its array, the next Duplicate's step, and a linked offset's settings.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/panels/panels.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/properties/geometry_model.hpp"
#include "app/state/shapes/array_form.hpp"
#include "app/state/shapes/offset_form.hpp"
#include "ui/widgets.hpp"
#include "zorl/gui/context.hpp"
#include "zorl/theme/tokens.hpp"
#include "zorl/ui/anchor_picker.hpp"
#include "zorl/ui/choice.hpp"
#include "zorl/ui/container.hpp"
#include "zorl/ui/layout.hpp"
#include "zorl/ui/menu.hpp"
#include "zorl/ui/widgets.hpp"
#include "ops/align.hpp"
#include "app/state/commands/key_dispatch.hpp"
#include "app/state/canvas/arrange.hpp"

namespace tavelo::app::panels {

namespace gui = zorl::gui;
namespace zui = zorl::ui;
namespace kit = tavelo::ui::widgets;

namespace {
namespace geometry_fields_cpp {

// Side of the square icon buttons for the size lock, the turns and the alignments. They share one
// size so the row stays even when it wraps.
constexpr float icon_side = 32.0f;
constexpr float picker_side = 26.0f;
// Bound on both sides of zero for X, Y, W, H and the next-copy step. length_field turns it into
// the range −2000 to 2000.
constexpr double field_limit = 2000.0;
// The offset distance runs from −50 to 50, because its sign chooses the side: positive lies
// outside the shape and negative inside.
constexpr double offset_limit = 50.0;

// Hands back the hover helper's response, so length_field can return it and its caller can still
// ask whether the field changed.
gui::Response tip(gui::Region& row, const gui::Response& r, std::string_view text) {
  return zui::container::backing_on_hover_text(row, r, text);
}

void caption(gui::Region& row, std::string_view text) { (void)bar_hint(row, text); }

// Takes up room without reacting to clicks. It is one point high, so it cannot make its line
// taller.
void gap(gui::Region& row, float width) { (void)row.allocate({width, 1.0f}, gui::Sense::hover()); }

// A length field in the bar, named for agents and scripts, with its tooltip.
gui::Response length_field(gui::Region& row, std::string_view name, double& value, double speed, double limit,
                           bool inches, std::string_view hover) {
  // The wrapper gives the field its published name; the range is symmetric, so a limit of 50
  // accepts −50 as well as 50.
  const gui::Response r = zui::layout::named_control(row, name, [&](gui::Region& named) {
    return zui::widgets::length(named, value, speed, {-limit, limit}, inches);
  });
  return tip(row, r, hover);
}

// The one-letter field: its caption, then a length field named by the caption.
gui::Response letter_field(gui::Region& row, bool inches, std::string_view letter, double& value,
                           std::string_view hover) {
  // The painted letter doubles as the field's published name, so changing a caption here also
  // changes the name scripts look for.
  caption(row, letter);
  return length_field(row, letter, value, 0.1, field_limit, inches, hover);
}

// A label published for the accessibility tree only, not painted.
void publish_label(gui::Region& row, std::string_view salt, std::string_view text) {
  // Does nothing when accessibility is off. The node's id comes from the row's id and the salt, so
  // two labels published in one row need different salts.
  gui::Context& ctx = row.ctx();
  if (!ctx.accessibility()) return;
  gui::AccessNode& node = ctx.publish_node(row.id().with(salt), gui::Role::Label);
  node.label = std::string(text);
}

// ---- the offset block ----

void offset_block(gui::Region& row, App& app, const design::EmbObject& object, bool inches) {
  // The caller must have checked that the object has a link, since it is dereferenced here. The
  // controls below edit this copy, and the design sees their changes only at store_link.
  const ObjectId id = object.id;
  design::OffsetLink link = *object.link;
  // Worked out from the object as it stood before this frame's controls, so a warning caused by an
  // edit appears on the next frame.
  const std::optional<std::string> note = geometry::offset_note(app, object);
  const design::EmbObject* source = app.front.design.get(link.source);
  const geometry::SourceChoices choices = geometry::source_choices(source);

  caption(row, "Offset");
  (void)length_field(row, "Offset distance", link.distance, 0.05, offset_limit, inches,
                     "How far it stays from its shape: positive outside, negative inside. Or drag its knob on the "
                     "canvas.");
  if (note) {
    const zorl::theme::Tokens t = zorl::theme::Tokens::get();
    (void)kit::text_label(row, *note, row.style().font(gui::TextStyle::Body), t.warning, kit::Lines::One,
                          zorl::theme::measure::control_height(t));
  }
  caption(row, "Corners");
  if (const auto picked = zui::widgets::segmented_of<design::OffsetCorners>(
          row, "Corners", link.corners,
          {{design::OffsetCorners::Round, "Round", ""},
           {design::OffsetCorners::Mitre, "Sharp", ""},
           {design::OffsetCorners::Bevel, "Bevel", ""}})) {
    link.corners = *picked;
  }
  // The hole and side choices are drawn only where the source offers them. A control that is not
  // drawn leaves its setting in the link as it was.
  if (choices.holes) {
    const gui::Response holes = kit::checkbox(row, link.holes, "Holes too");
    (void)tip(row, holes, "Offset the shape's holes as well as its outside");
  }
  if (choices.sides) {
    if (const auto picked = zui::widgets::segmented_of<design::OffsetSides>(
            row, "Lines", link.sides,
            {{design::OffsetSides::Both, "Both sides", ""}, {design::OffsetSides::One, "One side", ""}})) {
      link.sides = *picked;
    }
    // Tests the value the control above may just have changed, so picking "One side" hides the
    // ends in the same frame. The ends setting itself is kept for a return to "Both sides".
    if (link.sides == design::OffsetSides::Both) {
      if (const auto picked = zui::widgets::segmented_of<design::OffsetEnds>(
              row, "Ends", link.ends,
              {{design::OffsetEnds::Round, "Round", ""}, {design::OffsetEnds::Flat, "Flat", ""}})) {
        link.ends = *picked;
      }
    }
  }
  // The link is stored on every frame the block is drawn, whether or not a control changed. It is
  // stored before the two buttons below, so a distance typed in this frame is in the design before
  // Detach or the source button acts.
  link.distance = geometry::off_zero(link.distance);
  geometry::store_link(app, id, link);
  vsep(row);
  // The source button needs a source the design still holds and that has a name; without either,
  // Detach stands alone.
  if (source != nullptr && !source->name.empty()) {
    const ObjectId from = source->id;
    const gui::Response r = zui::widgets::secondary_button(row, "From " + source->name);
    (void)tip(row, r, "Select the shape it follows");
    if (r.clicked) geometry::select_source(app, from);
  }
  const gui::Response detach = zui::widgets::secondary_button(row, "Detach");
  (void)tip(row, detach, "Make it an ordinary shape: it stops following its source");
  if (detach.clicked) detach_offset(app);
}

// ---- the array block ----

void array_block(gui::Region& row, App& app, const design::ArrayRec& array) {
  const geometry::ArrayCounts counts = geometry::array_counts(array);
  const gui::Response chip = kit::chip(row, geometry::array_chip(counts));
  (void)tip(row, chip, geometry::array_tip(counts));

  // The index counts from zero and the field from one. With index 2 the field shows 3, and typing
  // 5 hands 5, not 4, to pick_copy.
  const std::size_t p = geometry::picked_index(app.front, array);
  caption(row, "Copy");
  auto typed = static_cast<std::int64_t>(p + 1);
  // At least 1, so the field's range stays valid for an array that counts no copies.
  const auto most = static_cast<std::int64_t>(std::max<std::size_t>(counts.copies, 1));
  const gui::Response field = zui::layout::named_control(row, "Picked copy", [&](gui::Region& named) {
    return kit::number<std::int64_t>(named, typed, {1, most}, 1, "");
  });
  (void)tip(row, field, geometry::copy_tip);
  caption(row, "of " + std::to_string(counts.copies));
  // A changed response alone is not enough: the number must also differ from the picked copy, or
  // an edit that ends on the same number would pick it again.
  if (field.changed && typed != static_cast<std::int64_t>(p + 1)) geometry::pick_copy(app, array, typed);

  // Read out for the accessibility tree only, and only for a copy other than the first; the row
  // already paints its number in the field.
  if (const std::optional<std::string> text = geometry::picked_text(app.front); text && p != 0) {
    publish_label(row, "picked copy", *text);
  }
  // The copy shown as 1 has index 0 and gets no skip button.
  if (p != 0) {
    const gui::Response skip = zui::widgets::secondary_button(row, geometry::skip_words(array, p));
    (void)tip(row, skip, geometry::skip_tip);
    if (skip.clicked) toggle_skip(app);
  }
  // The order goes to the design by the array's id. The record in hand is the caller's copy, so
  // the control shows the new order on the next frame.
  if (const auto picked = zui::widgets::segmented_of<design::ArrayOrder>(
          row, "Sewing order", array.order,
          {{design::ArrayOrder::Stages, "Stage by stage",
            "Each stage of the original across every copy, one pause per stage"},
           {design::ArrayOrder::Copies, "Copy by copy", "Each copy whole, with its own pauses"}})) {
    geometry::set_array_order(app, array.id, *picked);
  }
  const gui::Response edit = zui::widgets::secondary_button(row, "Edit array\u2026");
  (void)tip(row, edit, geometry::edit_array_tip(geometry::chord_text(app, "object.array")));
  // Runs by command name, the same name the tooltip above uses to look up its key chord. Change
  // the two together.
  if (edit.clicked) app.command("object.array");
  const gui::Response detach = zui::widgets::secondary_button(row, "Detach");
  (void)tip(row, detach, geometry::detach_copies_tip);
  if (detach.clicked) app.command("object.detach_copies");
  vsep(row);
}

// ---- position and size ----

void place_and_size(gui::Region& row, App& app, const geom::BBox& box, bool covers_array, bool inches) {
  // The stored setting is clamped before the picker and the tooltips use it, because it picks one
  // of nine named points.
  std::uint8_t anchor = geometry::clamp_anchor(app.library.xy_reference.value);
  {
    std::uint8_t picked = anchor;
    const gui::Response r = zui::widgets::anchor_picker(
        row, picked, std::span<const std::string_view, 9>(geometry::anchor_names), picker_side);
    // Compared with the stored value rather than the clamped one, so picking the very point an
    // out-of-range setting was clamped to still replaces that setting.
    if (r.changed && picked != app.library.xy_reference.value) {
      geometry::set_reference(app, picked);
      // Taken over at once, so the values, tooltips and edits below all refer to the point picked
      // in this frame.
      anchor = geometry::clamp_anchor(picked);
    }
  }
  // The fields edit a second copy and this one stays as the baseline. typed_move and typed_size
  // receive both, along with the box and the anchor they were derived from.
  const geometry::Shown before = geometry::shown_values(box, anchor);
  geometry::Shown typed = before;
  (void)letter_field(row, inches, "X", typed.x, geometry::x_tip(anchor));
  (void)letter_field(row, inches, "Y", typed.y, geometry::y_tip(anchor));
  gap(row, 6.0f);
  // A selection that covers an array can be moved but not resized: the size fields and the lock
  // are left out here, and the sizing step below is skipped by the same test.
  if (!covers_array) {
    (void)letter_field(row, inches, "W", typed.w, geometry::w_tip);
    const bool keep = canvas_state(app).keep_proportions;
    const gui::Response lock = kit::icon_button_sized(row, keep ? "\uE2FA" : "\uE306", geometry::keep_tip, keep ? 1 : 0,
                                                      icon_side);
    // Flipped before typed_size reads it below, so a click on the lock already counts in this
    // frame. The button shows the change on the next one.
    if (lock.clicked) canvas_state(app).keep_proportions = !canvas_state(app).keep_proportions;
    (void)letter_field(row, inches, "H", typed.h, geometry::h_tip);
  }
  // Move and size are applied after the last field is drawn, so the four fields show values of one
  // and the same box.
  if (const auto move = geometry::typed_move(box, anchor, before, typed.x, typed.y)) {
    geometry::move_selection(app, *move);
  }
  if (!covers_array) {
    if (const auto sizing = geometry::typed_size(box, anchor, before, typed.w, typed.h, canvas_state(app).keep_proportions)) {
      geometry::size_selection(app, *sizing);
    }
  }
}

void next_copy(gui::Region& row, App& app, bool inches) {
  // Must be false when no duplicate is remembered, because last_duplicate is dereferenced below
  // without another check.
  if (!geometry::next_copy_shown(app.front)) return;
  vsep(row);
  caption(row, "Next copy");
  const std::string key = geometry::chord_text(app, "edit.duplicate");
  // A reference into the document's state: what is written here is the step the next Duplicate
  // takes.
  geom::Pt& step = app.front.last_duplicate->second;
  double across = step.x;
  double down = step.y;
  (void)length_field(row, "Next copy across", across, 0.1, field_limit, inches, geometry::next_across_tip(key));
  (void)length_field(row, "Next copy down", down, 0.1, field_limit, inches, geometry::next_down_tip(key));
  // The fields worked on copies, so a value that is not finite is dropped and the old step stays.
  // The two directions are checked separately; a bad one does not hold back the other.
  if (std::isfinite(across)) step.x = across;
  if (std::isfinite(down)) step.y = down;
}

void rotate_and_mirror(gui::Region& row, App& app) {
  vsep(row);
  caption(row, "Rotate by");
  // Edits the shared step in place, between 0.1 and 180 degrees. The buttons follow it, so they
  // turn by a step typed in this same frame.
  const gui::Response step = zui::layout::named_control(row, "Rotate by", [&](gui::Region& named) {
    return zui::widgets::value(named, app.rotate_step, 0.5, {0.1, 180.0}, "\u00B0");
  });
  (void)tip(row, step, geometry::rotate_tip);
  // The position in the table also selects the matrix, so reordering turn_buttons without
  // turn_matrix would make a button perform another one's turn.
  for (std::size_t i = 0; i < geometry::turn_buttons.size(); ++i) {
    const geometry::TurnButton& b = geometry::turn_buttons[i];
    if (kit::icon_button_sized(row, b.glyph, b.tip, 2, icon_side).clicked) {
      geometry::turn_selection(app, geometry::turn_matrix(i, app.rotate_step));
    }
  }
}

void align(gui::Region& row, App& app) {
  vsep(row);
  // Read once for the whole group, so a target picked from the menu below reaches the tooltips on
  // the next frame.
  const ops::AlignTarget target = align_target(app);
  for (const geometry::AlignButton& b : geometry::align_buttons) {
    const std::string text = geometry::align_tip(b.label, target, geometry::chord_text(app, b.command));
    if (kit::icon_button_sized(row, b.glyph, text, 2, icon_side).clicked) app.command(b.command);
  }
  const std::size_t units = units_selected(app);
  // The button's face is two glyphs with no words, so the accessible label and the current target
  // are filled in by hand below, where a node exists.
  const gui::Response button = zui::widgets::ghost_button(row, "\uE1D6 \uE136");
  if (gui::AccessNode* node = row.ctx().access_node(button.id)) {
    node->label = "Align to";
    node->value = std::string(geometry::target_name(target));
  }
  (void)tip(row, button, "Align to " + std::string(geometry::target_name(target)));
  std::vector<zui::menu::Item> items;
  items.push_back(zui::menu::Item::heading("Align to"));
  for (const geometry::AlignChoice& c : geometry::align_to_choice(target, units)) {
    zui::menu::Item item = zui::menu::Item::action(c.id, std::string(c.label), "");
    item.checked = c.checked;
    item.enabled = c.enabled;
    // A disabled choice carries its hint as the reason it is off; an enabled one carries none.
    item.off_because = c.enabled ? std::nullopt : std::optional<std::string>(std::string(c.hint));
    items.push_back(std::move(item));
  }
  const zui::menu::MenuOutput out = zui::menu::Menu::button_items_output(row.ctx(), button, items);
  if (out.chosen) {
    // An id that align_pick does not recognise leaves the target as it was.
    if (const auto picked = geometry::align_pick(out.chosen->id)) app.align_to = static_cast<std::uint8_t>(*picked);
  }
}

void snaps_and_summary(gui::Region& row, App& app) {
  vsep(row);
  snap_controls(row, app);
  vsep(row);
  const zorl::theme::Tokens t = zorl::theme::Tokens::get();
  const std::string words = geometry::summary(app.front.selection.size(), selection_is_one_group(app));
  const gui::Response label = kit::text_label(row, words, row.style().font(gui::TextStyle::Body), t.form_dim,
                                              kit::Lines::One, zorl::theme::measure::control_height(t));
  // The painted text stays the selection summary, but what is announced is the application's
  // latest message while there is one.
  kit::announce(row, label, app.said ? std::string_view(app.said->first) : std::string_view(words));
}

}  // namespace geometry_fields_cpp
}  // namespace

// The bounding box is taken once, before any control draws, and an empty one draws nothing at all.
// A single linked object gets only its offset block: the early return keeps the position, size and
// turn fields away from it.
void geometry_fields(gui::Region& row, App& app, bool inches) {
  namespace here = geometry_fields_cpp;
  const geom::BBox box = selection_bbox(app);
  if (box.is_empty()) return;
  if (app.front.selection.size() == 1) {
    const design::EmbObject* one = app.front.design.get(app.front.selection.front());
    if (one != nullptr && one->link) {
      // The block reads the object once: its edits replace the design's copy.
      const design::EmbObject object = one->clone();
      here::offset_block(row, app, object, inches);
      return;
    }
  }
  if (app.show_curvature) {
    curvature_readout(row, app, inches);
    vsep(row);
  }
  if (const std::optional<std::size_t> at = selected_array(app)) {
    // A copy, because the block's controls change the design while the block still reads the
    // record.
    const design::ArrayRec array = app.front.design.arrays[*at];
    here::array_block(row, app, array);
  }
  // A separate question from the one above: an array block may be drawn while the selection does
  // not cover the array, and then the size, turn and mirror controls stay.
  const bool covers_array = selection_is_array(app);
  here::place_and_size(row, app, box, covers_array, inches);
  here::next_copy(row, app, inches);
  if (!covers_array) here::rotate_and_mirror(row, app);
  here::align(row, app);
  here::snaps_and_summary(row, app);
}

}  // namespace tavelo::app::panels
