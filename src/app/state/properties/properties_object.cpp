/*
 * Turns one design object into the texts, facts and card list that the properties panel shows, and
 * carries the panel's edits back to the front document. The reading half takes the design by const
 * reference and works everything out anew on each call; card_plan is where the style name,
 * settings summary, border facts, stitch count and shape card come together in display order. The
 * writing half takes an id, looks the object up in app.front.design and leaves the document alone
 * when it is gone. Edits that make the cached stitches stale call invalidate() before
 * app.mark_changed(), while name, group and hold changes only mark the document.
 */
#include "app/state/properties/properties_object.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/state/core/format_thousands.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/properties/properties_settings.hpp"
#include "app/state/properties/properties_underlay.hpp"
#include "design/edit/edit.hpp"
#include "design/paths/node_path.hpp"
#include "geom/geom.hpp"
#include "ops/ops.hpp"
#include "ops/satin_convert.hpp"
#include "ops/width_stops.hpp"
#include "polyops/polyops.hpp"
#include "app/state/core/command_registry.hpp"
#include "app/state/properties/selection_edits.hpp"

namespace tavelo::app {
namespace properties {

namespace {
namespace object_detail {

bool inches(production::Units units) { return units == production::Units::Inches; }

Card card(std::string_view id, std::string_view title, bool open, std::string summary = {}) {
  return Card{std::string(id), std::string(title), open, std::move(summary)};
}

// Nodes of holes count too: an outline of 4 nodes with one hole of 3 gives 7.
std::size_t node_total(const std::vector<std::vector<design::Node>>& rings) {
  std::size_t n = 0;
  for (const auto& ring : rings) n += ring.size();
  return n;
}

}  // namespace object_detail
}  // namespace

// ---- names and offered styles ----

std::string_view style_name(Style style) { return design::style_label(style); }

std::string_view kind_name(const design::EmbObject& object) {
  // Tested before the style, because a stitches object still carries a style value that would
  // otherwise be named.
  if (std::holds_alternative<design::Stitches>(object.shape)) return "Plain stitches";
  return style_name(object.style);
}

std::span<const Style> offered_styles(const design::EmbObject& object) {
  return design::allowed_styles(object.shape, object.link.has_value());
}

// ---- direction and border ----

DirectionMode direction_mode(const design::EmbObject& object) {
  if (object.manual) return DirectionMode::HandEdited;
  switch (object.style) {
    case Style::Tatami:
    case Style::SatinFill:
    case Style::Motif: return DirectionMode::Angle;
    case Style::Guided: return object.guide ? DirectionMode::Guide : DirectionMode::Angle;
    case Style::Zigzag:
    case Style::Satin: return DirectionMode::Column;
    case Style::Contour:
    case Style::Stipple:
    case Style::Applique: return DirectionMode::Outline;
    case Style::Run:
    case Style::Bean: return DirectionMode::Path;
  }
  // Every listed style returns above, so only a value outside them gets here. Leaving out a
  // default case lets the compiler warn when a style is added but not placed.
  return DirectionMode::Angle;
}

// An empty result also tells card_plan that the merrow setting does not apply to this object.
std::optional<BorderBend> border_bend(const design::Design& design, const design::EmbObject& object,
                                      production::Units units) {
  const auto* path = std::get_if<design::Path>(&object.shape);
  if (path == nullptr || !path->closed || object.style != Style::Satin) return std::nullopt;
  BorderBend bend;
  // When no bend is found, the radius keeps the default that BorderBend gives it.
  if (const auto tightest = design::edit::tightest_bend(path->nodes, true)) bend.radius = tightest->radius;
  if (object.group) {
    for (const design::EmbObject& other : design.objects) {
      if (other.id == object.id || other.group != object.group) continue;
      // The flag is only ever cleared here, so one uncut applique in the group is enough, and an
      // ungrouped object keeps the default.
      if (other.style == Style::Applique && !other.params.applique.precut) bend.alone = false;
    }
  }
  bend.units = units;
  return bend;
}

// ---- the header ----

std::uint64_t stitch_count(const design::EmbObject& object) {
  // satin_change relies on this 0 to tell stitches not yet generated from a real count.
  if (!object.cached_blocks) return 0;
  std::uint64_t n = 0;
  for (const Block& block : *object.cached_blocks) n += block.points.size();
  return n;
}

HeaderText header_text(const design::Design& design, std::size_t index) {
  HeaderText out;
  // An index past the end gives two empty strings, which also covers an empty design.
  if (index >= design.objects.size()) return out;
  const design::EmbObject& object = design.objects[index];
  // The index counts from 0 and the shown place from 1: index 2 of 10 objects with 500 stitches
  // reads "500 stitches, 3 of 10". For hand-placed stitches the hover text then becomes "Plain
  // stitches, 500 stitches, 3 of 10 in the sewing order".
  out.stats = fmt::format("{} stitches, {} of {}", format_thousands(stitch_count(object)), index + 1,
                          design.objects.size());
  out.hover = fmt::format("{}, {} in the sewing order", kind_name(object), out.stats);
  return out;
}

float name_field_width(float name_width, float available) {
  // The upper bound must not fall below 60, since std::clamp is undefined when its low limit
  // exceeds its high one. With 100 available, 100 − 90 = 10 is raised to 60; with 300 available
  // the bound is 210, so a name 80 wide gets 92 and one 250 wide gets 210.
  const float widest = std::fmax(60.0f, available - 90.0f);
  return std::clamp(name_width + 12.0f, 60.0f, widest);
}

// ---- the role section ----

RoleText role_text(design::RoleKind kind) {
  if (kind == design::RoleKind::Reference) {
    return {"Reference",
            "A reference: never sewn, exported or counted. Line work up against it; moves and Measure snap to it.",
            true};
  }
  return {"Cut line",
          "A cut line: never sewn. It's written into the cutting SVG with the appliqu\u00e9 pieces, where it is on "
          "the hoop, and every copy of an array gets one.",
          false};
}

// ---- the shape cards ----

std::optional<Card> shape_card(const design::EmbObject& object, production::Units units) {
  using object_detail::card;
  return std::visit(
      [&](const auto& shape) -> std::optional<Card> {
        using S = std::decay_t<decltype(shape)>;
        if constexpr (std::is_same_v<S, design::Path>) {
          // Measured on the flattened curve, so the length follows the bends rather than the
          // straight lines between nodes.
          std::vector<geom::Pt> line = design::paths::flatten(shape.nodes, shape.closed);
          // The flattened ring does not repeat its first point: a loop's length takes the
          // closing segment too.
          if (shape.closed && line.size() >= 2 && !(line.front() == line.back())) line.push_back(line.front());
          const double length = geom::polyline_len(line);
          return card("card_shape", "Path", false,
                      fmt::format("{} points, {} long", shape.nodes.size(), production::fmt(units, length)));
        } else if constexpr (std::is_same_v<S, design::Area>) {
          // The first ring is the outline and the others are holes. The empty test keeps the
          // unsigned subtraction from wrapping round to a huge count.
          const std::size_t holes = shape.rings.empty() ? 0 : shape.rings.size() - 1;
          const std::string hole_part = holes == 0 ? std::string()
                                                   : fmt::format(", {} hole{}", holes, holes == 1 ? "" : "s");
          const double area = std::round(polyops::area(object.rings()));
          // Rounding a tiny negative area gives −0.0, which would print as "-0"; it compares equal
          // to 0.0, so the test swaps in a plain zero.
          return card("card_shape", "Shape", false,
                      fmt::format("{} points{}, {:.0f} mm\u00b2", object_detail::node_total(shape.rings), hole_part,
                                  area == 0.0 ? 0.0 : area));
        } else if constexpr (std::is_same_v<S, design::Column>) {
          return card("card_shape", "Satin column", false,
                      fmt::format("Edges of {} and {} points", shape.left.size(), shape.right.size()));
        } else if constexpr (std::is_same_v<S, design::Stitches>) {
          return card("card_shape", "Plain stitches", true);
        } else {
          // Text lands here, as does any alternative not handled above, and gets no shape card.
          return std::nullopt;
        }
      },
      object.shape.as_variant());
}

std::string column_text(const design::Column& column) {
  return fmt::format(
      "Edges of {} and {} points. Drag them with the points tool (A) to vary the width; stitches run between the "
      "edges.",
      column.left.size(), column.right.size());
}

bool offers_column(const design::EmbObject& object) {
  const auto* path = std::get_if<design::Path>(&object.shape);
  // The open counterpart of the test in border_bend: a satin path is either a border or can become
  // a column, never both.
  return path != nullptr && !path->closed && object.style == Style::Satin;
}

// ---- the card plan ----

bool has_underlay_card(Style style) {
  // This is a range test on the enumerator values, so it depends on their order. A style inserted
  // between Satin and Stipple gets the underlay card without a change here, and reordering the
  // enum changes which styles have it.
  const auto v = static_cast<std::uint8_t>(style);
  return v >= static_cast<std::uint8_t>(Style::Satin) && v <= static_cast<std::uint8_t>(Style::Stipple);
}

std::vector<PlannedCard> card_plan(const design::Design& design, const design::EmbObject& object,
                                   production::Units units) {
  using object_detail::card;
  std::vector<PlannedCard> out;
  if (object.role) return out;
  const bool in = object_detail::inches(units);
  if (std::holds_alternative<design::Text>(object.shape)) {
    out.push_back({CardKind::Lettering, card("card_text", "Lettering", true)});
  }
  out.push_back({CardKind::Thread, {}});
  if (std::holds_alternative<design::Stitches>(object.shape)) {
    // The dereference holds because shape_card returns a card for every Stitches shape.
    out.push_back({CardKind::PlainStitches, *shape_card(object, units)});
    out.push_back({CardKind::Sequence, {}});
    return out;
  }
  // A stitch font's letters bring their own stitches and settings: the object's stitch
  // type, settings and saved styles would change nothing, so they are not offered.
  if (const auto* text = std::get_if<design::Text>(&object.shape);
      text && design::font_reference(text->lettering().font).kind == design::FontRef::Kind::Stitched) {
    out.push_back({CardKind::Sequence, {}});
    return out;
  }
  const Style style = object.style;
  out.push_back({CardKind::Style, card("card_style", "Stitch type", true, std::string(style_name(style)))});
  out.push_back(
      {CardKind::Settings, card("card_stitch", "Stitch settings", true, settings_summary(style, object.params, in))});
  if (style == Style::Applique) out.push_back({CardKind::Applique, card("card_applique", "Applique stages", true)});
  if (has_underlay_card(style)) {
    // Both conditions are needed: a merrow flag left on after the path is opened or the style
    // changed is ignored, and the underlay rows show instead. The two cards share one id, so only
    // one of them may enter the plan.
    if (border_bend(design, object, units) && object.params.merrow) {
      out.push_back({CardKind::Merrow, card("card_underlay", "Underlay", true, "Merrow padding")});
    } else {
      out.push_back(
          {CardKind::Underlay, card("card_underlay", "Underlay", true, underlay_summary(object.params.underlay, in))});
    }
  }
  if (style == Style::Satin) {
    out.push_back({CardKind::SatinLook,
                   card("card_satin_look", "How it sews", true, fmt::format("{} stitches", stitch_count(object)))});
  }
  out.push_back({CardKind::Sequence, {}});
  if (auto shape = shape_card(object, units); shape && !std::holds_alternative<design::Text>(object.shape)) {
    out.push_back({CardKind::Shape, std::move(*shape)});
  }
  out.push_back({CardKind::Saved, card("card_saved", "Saved styles", false)});
  return out;
}

std::optional<Card> planned(std::span<const PlannedCard> plan, CardKind kind) {
  for (const PlannedCard& p : plan) {
    if (p.kind == kind) return p.card;
  }
  return std::nullopt;
}

// ---- "How it sews" memory ----

std::optional<SatinDelta> satin_change(std::optional<std::uint64_t> previous, std::uint64_t current, double now) {
  // Going from 1200 to 1350 records count 1350 and before 1200. Going from 1200 to 0 records
  // nothing, and neither does an unchanged 1200.
  if (!previous || current == 0 || *previous == current) return std::nullopt;
  return SatinDelta{current, *previous, now};
}

// ---- apply steps ----

void name_changed(App& app) { app.mark_changed(); }

void ungroup(App& app, ObjectId id) {
  design::Design& design = app.front.design;
  const design::EmbObject* object = design.get(id);
  // An object without a group returns before the document is marked, so the call leaves no false
  // change behind.
  if (object == nullptr || !object->group) return;
  for (const ObjectId member : design.group_of(id)) {
    if (design::EmbObject* o = design.get(member)) o->group.reset();
  }
  app.mark_changed();
}

void set_role_kind(App& app, ObjectId id, design::RoleKind kind) {
  design::EmbObject* o = app.front.design.get(id);
  // Choosing the current kind again stops here, which keeps the cached stitches and the document's
  // unchanged state.
  if (o == nullptr || !o->role || o->role->kind == kind) return;
  o->role->kind = kind;
  o->visible = false;
  o->invalidate();
  app.mark_changed();
}

void set_held(App& app, ObjectId id, bool held) {
  design::EmbObject* o = app.front.design.get(id);
  // The stored flag is the opposite of the tick: held true with unlocked false already agree, so
  // nothing is marked. No stitches depend on the lock, hence no invalidate() below.
  if (o == nullptr || !o->role || o->role->unlocked == !held) return;
  o->role->unlocked = !held;
  app.mark_changed();
}

void sew_instead(App& app, ObjectId id) {
  design::EmbObject* o = app.front.design.get(id);
  if (o == nullptr || !o->role) return;
  o->set_role(std::nullopt);
  // set_role_kind hides the object, so without this line it could return to the sewing order and
  // still be invisible.
  o->visible = true;
  o->invalidate();
  app.mark_changed();
}

bool choose_style(App& app, ObjectId id, Style style) {
  design::EmbObject* o = app.front.design.get(id);
  if (o == nullptr || o->style == style) return false;
  o->set_style(style);
  // set_style may decline a style the shape does not take. Reading the style back is how that is
  // noticed, and the document then stays unmarked.
  if (o->style != style) return false;
  app.mark_changed();
  return true;
}

void run_conversion(App& app, const zorl::commands::menu::Pick& pick) {
  // Null parameters and an empty object, "{}", both count as none, and the pick then runs by its
  // id alone. The command table is tested here too because the call further down dereferences it.
  const bool plain = pick.params.is_null() || (pick.params.is_object() && pick.params.text() == "{}");
  if (plain || app.key_rows == nullptr) {
    app.command(pick.id);
    return;
  }
  // The person's own action: a failure is told, as any command run from the window.
  const auto ran = app.key_rows->run_inner(app, pick.id, pick.params.get(), zorl::commands::registry::Origin::Window);
  if (!ran) app.toast_err(ran.error().text());
}

bool write_back(App& app, ObjectId id, Params working, const Params& reference) {
  // Compared before validation, so an untouched copy is never written back, even if validate()
  // would adjust it, and the cached stitches survive a frame without edits.
  if (working == reference) return false;
  design::EmbObject* o = app.front.design.get(id);
  if (o == nullptr) return false;
  // Validated while still a separate copy, so the object does not hold unchecked values in
  // between.
  working.validate();
  o->params = std::move(working);
  o->invalidate();
  app.mark_changed();
  return true;
}

void settings_action(App& app, ObjectId id, const SettingsAction& action) {
  using Kind = SettingsAction::Kind;
  // The cases below count on this check; ClearGuide uses its own lookup without testing for null.
  if (app.front.design.get(id) == nullptr) return;
  // The operations take a list. Their callbacks ignore the list that app.op hands them and use
  // this one, so only this object is converted, whatever else is selected.
  const std::vector<ObjectId> ids{id};
  switch (action.kind) {
    case Kind::None: return;
    case Kind::DrawGuide:
      set_tool(app, Tool::Run);
      // Set after the tool change, so nothing done while switching tools can overwrite it.
      app.front.guide_for = id;
      return;
    case Kind::ClearGuide: {
      design::EmbObject* o = app.front.design.get(id);
      o->guide.reset();
      o->invalidate();
      app.mark_changed();
      return;
    }
    case Kind::RoundCorners:
      // An empty answer means no corner was rounded: the document stays unmarked and no message
      // appears.
      if (!ops::round_corners(app.front.design, id, action.radius).empty()) {
        app.mark_changed();
        app.toast(fmt::format("Corners rounded to {}", production::fmt(app.library.units, action.radius)));
      }
      return;
    case Kind::ShapeWidth:
      // The width tool is taken up only when the operation succeeds, so a failure leaves the
      // current tool in place.
      if (app.op("", [&](design::Design& d, const std::vector<ObjectId>&) { return ops::satin_ops::shape_width(d, ids); })) {
        set_tool(app, Tool::Width);
      }
      return;
    case Kind::ToTwoEdges:
      (void)app.op("Converted to a satin between two edges", [&](design::Design& d, const std::vector<ObjectId>&) {
        return ops::satin_ops::to_two_edges(d, ids);
      });
      return;
    case Kind::ToCentreLine: convert_to_centre_line(app, ids); return;
    case Kind::DirectionTool: app.command(direction_tool_command); return;
    case Kind::WidthTool: app.command(width_tool_command); return;
  }
}

// The caller has already flipped the flag; what remains is to drop stitches laid for the former
// outline.
void closed_changed(App& app, ObjectId id) {
  design::EmbObject* o = app.front.design.get(id);
  if (o == nullptr) return;
  o->invalidate();
  app.mark_changed();
}

void make_column(App& app, ObjectId id) {
  // A failed conversion shows its message and returns before the selection or the changed mark is
  // touched.
  auto made = ops::to_column(app.front.design, id);
  if (!made) {
    app.toast_err(made.error().message);
    return;
  }
  // The conversion may leave selected ids that no longer name an object, and these are dropped so
  // later lookups by selection do not come back null. Ids that still resolve stay selected.
  std::erase_if(app.front.selection, [&](ObjectId s) { return app.front.design.get(s) == nullptr; });
  app.mark_changed();
  app.toast("Now a column: drag either edge's points to shape its width");
}

}  // namespace properties
}  // namespace tavelo::app
