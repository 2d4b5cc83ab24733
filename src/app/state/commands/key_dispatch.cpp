// Keys as command rows: the frame's presses, which command a press means in a scope, the
// key pass, and the handlers of the keys that belong to the keyboard more than to a menu
// (Delete, Escape, Return, select all, grouping, arrow nudges and Tab stepping), with the
// small selection predicates the command rows ask.
#include "app/state/commands/key_dispatch.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <variant>


#include "app/state/canvas/canvas_state.hpp"
#include "app/state/core/app.hpp"
#include "app/state/documents/drawing.hpp"
#include "app/state/commands/loose_keys.hpp"
#include "app/state/auto/clickstitch.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/properties/selection_edits.hpp"
#include "app/state/shapes/shape_edits.hpp"
#include "design/edit/edit.hpp"
#include "ops/satin_convert.hpp"
#include "ops/units.hpp"
#include "ops/width_stops.hpp"
#include "stitch/stitch.hpp"
#include "app/state/core/command_registry.hpp"
#include "ops/snapping.hpp"
#include "app/state/canvas/arrange.hpp"
#include "app/state/canvas/rung_edits.hpp"
#include "app/state/canvas/canvas_rules.hpp"

namespace tavelo::app {

namespace key_chords = zorl::commands::keys;

// ---- presses ----

namespace commands {

// Builds the chord in the keymap's terms, not the toolkit's. With windows_conventions, a press
// that has only the ctrl bit gives cmd true and ctrl false; without them the same press gives ctrl
// true and cmd false. The result may be empty, so callers test it before use.
std::optional<Chord> chord_of(std::string_view key, std::uint8_t modifiers) {
  key_chords::Mods mods;
  const bool ctrl = (modifiers & modifier::ctrl) != 0;
  // Where Ctrl is the command modifier it is not a second one: a held Ctrl is Cmd, even
  // when the toolkit has not set its command bit with it.
  mods.cmd = (modifiers & modifier::command) != 0 || (modifiers & modifier::mac_cmd) != 0 ||
             (ctrl && key_chords::windows_conventions);
  mods.ctrl = ctrl && !key_chords::windows_conventions;
  mods.alt = (modifiers & modifier::alt) != 0;
  mods.shift = (modifiers & modifier::shift) != 0;
  return Chord::make(mods, key);
}

// Turns the frame's raw events into presses, in event order. A press whose key makes no chord is
// still kept with an empty chord list, because its escape, tab and command flags matter to the key
// pass on their own.
std::vector<Press> collect_presses(std::span<const input::Event> events, std::uint8_t held) {
  std::vector<Press> out;
  // Clipboard events carry no modifiers: Alt and Shift come from what is held now, so
  // Cmd+Shift+V stays itself rather than becoming a plain paste.
  const auto clipboard_mods =
      static_cast<std::uint8_t>(modifier::command | (held & (modifier::alt | modifier::shift)));
  // Gives a clipboard event the chord it stands for, so it goes through the same keymap lookup as
  // a key. Only a paste brings text.
  const auto clipboard = [&](std::string_view key, std::optional<std::string> text) {
    Press p;
    if (auto c = chord_of(key, clipboard_mods)) p.chords.push_back(*c);
    p.text = std::move(text);
    // Set by hand, since the event has no modifier bits to read it from; it lets the press through
    // the focus test in keys().
    p.command = true;
    p.clipboard = true;
    out.push_back(std::move(p));
  };
  for (const auto& event : events) {
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, input::Key>) {
            if (!e.pressed) return;
            Press p;
            // The key's logical name goes first and its physical one second. The order counts:
            // press_command tries chords from the front, and the modifiers handed to a handler
            // come from the first chord.
            if (auto c = chord_of(e.key, e.modifiers)) p.chords.push_back(*c);
            if (e.physical && *e.physical != e.key) {
              // Two names may stand for one key ("Num1" and "1"): a chord is listed once.
              const auto c = chord_of(*e.physical, e.modifiers);
              if (c && std::find(p.chords.begin(), p.chords.end(), *c) == p.chords.end()) p.chords.push_back(*c);
            }
            // Read from the raw bits rather than from the chord, so it also holds for a press that
            // made no chord.
            p.command = (e.modifiers & (modifier::command | modifier::mac_cmd)) != 0 ||
                        ((e.modifiers & modifier::ctrl) != 0 && key_chords::windows_conventions);
            p.escape = e.key == "Escape";
            p.tab = e.key == "Tab";
            out.push_back(std::move(p));
          } else if constexpr (std::is_same_v<E, input::Copy>) {
            clipboard("C", std::nullopt);
          } else if constexpr (std::is_same_v<E, input::Cut>) {
            clipboard("X", std::nullopt);
          } else if constexpr (std::is_same_v<E, input::Paste>) {
            clipboard("V", e.text);
          }
        },
        event);
  }
  // A host may send the chord as a key besides the clipboard event it stands for; the
  // clipboard event alone counts, so the command runs once.
  const bool has_clipboard = std::any_of(out.begin(), out.end(), [](const Press& p) { return p.clipboard; });
  if (has_clipboard) {
    std::erase_if(out, [](const Press& p) {
      if (p.clipboard || p.chords.empty()) return false;
      const Chord& c = p.chords.front();
      const bool plain_cmd = c.mods == key_chords::Mods{true, false, false, false};
      return plain_cmd && (c.key() == "C" || c.key() == "X" || c.key() == "V");
    });
  }
  return out;
}

// The reverse of chord_of, but in the chord's terms: under windows_conventions a held Ctrl comes
// back as the command bit, not as ctrl. No chord gives 0. The handlers for Delete and Return test
// the alt and shift bits of this value.
std::uint8_t modifier_bits(const Chord* chord) {
  if (chord == nullptr) return 0;
  const key_chords::Mods& m = chord->mods;
  return static_cast<std::uint8_t>((m.cmd ? modifier::command : 0) | (m.ctrl ? modifier::ctrl : 0) |
                                   (m.alt ? modifier::alt : 0) | (m.shift ? modifier::shift : 0));
}

// Measures how far the curve's midpoint stands from its chord, signed by side. For a chord from
// (0,0) to (3,0) with controls (1,4) and (2,4), the midpoint is (1.5,3), the cross product is 9,
// and 9 / 3 gives a bulge of 3. bend_to_bulge is its counterpart and uses the same sign.
double bulge_of(const design::paths::Cubic& c) {
  const geom::Pt o = c[0];
  const geom::Pt e = c[3];
  const double length = geom::Pt::dist(o, e);
  // Written as a negated test so that a NaN length is refused too; a chord of no length has no
  // side to bulge to.
  if (!(length >= 1e-9)) return 0.0;
  // The cubic at t = 1/2, where the weights are 1, 3, 3 and 1 over 8.
  const geom::Pt mid = (o + 3.0 * c[1] + 3.0 * c[2] + e) / 8.0;
  return geom::cross(e - o, mid - o) / length;
}

}  // namespace commands

namespace {
namespace key_dispatch_detail {

bool holds_tool(Tool tool, std::initializer_list<Tool> tools) {
  return std::find(tools.begin(), tools.end(), tool) != tools.end();
}

// One stop of Tab stepping through an object's points, segments and rungs.
struct Step {
  enum class Kind : std::uint8_t { Point, Segment, Rung } kind = Kind::Point;
  std::size_t a = 0;  // the flat point index, the edit list, or the rung
  std::size_t b = 0;  // the segment within the list
  friend bool operator==(const Step&, const Step&) = default;
};

// Lists the stops in the order Tab visits them: each point, then the segment that leaves it, and
// all rungs at the end. An open list of three nodes gives point 0, segment 0, point 1, segment 1,
// point 2; a closed one adds segment 2, which runs back to the first node.
std::vector<Step> steps_of(const design::EmbObject& object) {
  std::vector<Step> out;
  std::size_t flat = 0;
  const auto lists = object.edit_lists();
  for (std::size_t l = 0; l < lists.size(); ++l) {
    const std::size_t n = lists[l].nodes.size();
    for (std::size_t k = 0; k < n; ++k) {
      // Points are numbered through all lists together, as primary_point is, while a segment keeps
      // its list and its place within it. With lists of 3 and 2 nodes, the second list's first
      // point is 3 and its first segment is (1, 0).
      out.push_back({Step::Kind::Point, flat + k, 0});
      if (k + 1 < n || (lists[l].closed && n > 2)) out.push_back({Step::Kind::Segment, l, k});
    }
    flat += n;
  }
  if (const auto* column = std::get_if<design::Column>(&object.shape)) {
    for (std::size_t r = 0; r < column->rungs.size(); ++r) out.push_back({Step::Kind::Rung, r, 0});
  }
  return out;
}

// The next place in a list of `size` from `current` (none: not picked or not found);
// none past either end.
std::optional<std::size_t> next_place(std::optional<std::size_t> current, int direction, std::size_t size) {
  if (size == 0) return std::nullopt;
  // With nothing picked, stepping forward enters at the first place and stepping back at the last.
  // In a list of 3 that is 0 or 2.
  if (!current) return direction < 0 ? size - 1 : 0;
  // Tested before the subtraction because the index is unsigned and 0 - 1 would wrap to a huge
  // number.
  if (direction < 0 && *current == 0) return std::nullopt;
  const std::size_t next = direction < 0 ? *current - 1 : *current + 1;
  if (next >= size) return std::nullopt;
  return next;
}

// Sets a segment's bulge: both control points lie on the chord's thirds, moved across it
// so that the segment's midpoint stands `bulge` mm from the chord.
void bend_to_bulge(design::EmbObject& object, std::size_t list, std::size_t segment, double bulge) {
  auto lists = object.edit_lists_mut();
  if (list >= lists.size() || lists[list].nodes == nullptr) return;
  std::vector<design::Node>& nodes = *lists[list].nodes;
  const std::size_t n = nodes.size();
  const bool closed = lists[list].closed;
  // A closed list has as many segments as nodes, an open one has one fewer. An index left over
  // from a longer list ends here without a change.
  if (n < 2 || segment >= (closed ? n : n - 1)) return;
  design::Node& start = nodes[segment];
  // The remainder takes the closing segment back to node 0.
  design::Node& end = nodes[(segment + 1) % n];
  const geom::Pt chord = end.p - start.p;
  const double length = std::hypot(chord.x, chord.y);
  if (!(length >= 1e-9)) return;
  // The midpoint of a cubic lies 3/4 of the way out to its controls' shared offset.
  const geom::Pt left{-chord.y / length, chord.x / length};
  // With both controls moved by the same offset, the midpoint moves by 6/8 of it. A bulge of 3
  // therefore needs an offset of 3 / 0.75 = 4.
  const geom::Pt across = left * (bulge / 0.75);
  // Handles are relative to their own node, so the end's handle runs back along the chord and
  // takes the minus sign, while both share the same sideways offset. Whatever lean the curve had
  // before is lost; only the midpoint's height is set.
  start.h_out = chord / 3.0 + across;
  end.h_in = -chord / 3.0 + across;
  object.invalidate();
}

}  // namespace key_dispatch_detail
}  // namespace

namespace key_help = key_dispatch_detail;

// ---- which command a press means ----

std::optional<std::string> press_command(const App& app, std::span<const key_chords::Chord> chords, std::string_view scope) {
  // A key cannot give parameters, and a row that says why it is unavailable refuses keys.
  const auto key_can_run = [&app](std::string_view id) {
    // Without a table of rows there is nothing to ask, so a bound id is accepted as it is. With a
    // table, an id that has no row in it is refused.
    if (app.key_rows == nullptr) return true;
    const auto* row = app.key_rows->get(id);
    return row != nullptr && row->takes_no_params() && !row->is_menu_enabled(app);
  };
  // The loose match looks only among the commands of the scope being tried.
  std::vector<std::string_view> candidates;
  // Without rows the candidate list stays empty, and only exact bindings can match below.
  if (app.key_rows != nullptr) {
    for (const auto& row : app.key_rows->specs()) {
      if (commands::in_scope(app.keymap, row.id, scope)) candidates.push_back(row.id);
    }
  }
  // Each chord gets its exact binding and then its loose match before the next chord is tried. A
  // loose match on the logical key therefore wins over an exact binding on the physical one.
  for (const key_chords::Chord& chord : chords) {
    if (auto id = app.keymap.command_in(chord, key_chords::windows_conventions, scope, key_chords::Mods{});
        id && key_can_run(*id)) {
      return std::string(*id);
    }
    if (candidates.empty()) continue;
    // The command modifier, or Ctrl without it, folds the two together.
    const bool fold = chord.mods.cmd || chord.mods.ctrl;
    const auto rule = [&](std::string_view id) { return commands::loose_for(id, fold); };
    if (auto id = app.keymap.loose_command(candidates, chord, fold, rule, key_can_run)) return std::string(*id);
  }
  return std::nullopt;
}

// ---- the key pass ----

void keys(App& app, Host& window) {
  // Cleared at the start of each pass, before any early return, so that an Escape from an earlier
  // frame can't be taken as unused again. It is set below when an Escape finds nothing to do.
  app.escape_unused = false;
  const std::vector<commands::Press> presses = commands::collect_presses(window.events(), window.modifiers());
  if (presses.empty()) return;

  // The window's own chords run whatever has the keyboard.
  for (const auto& press : presses) {
    // Runs before the typing test, so these commands work while a text field or a sheet is open.
    // The main loop further down does not ask this scope.
    if (auto id = press_command(app, press.chords, "window")) app.command(*id);
  }
  if (app.typing || app.typing_at_end || app.sheet != SheetKind::None || app.command_search_open) {
    // A widget with the keyboard gets the keys, not the pass: its Escape is left to the
    // panels, which know what had the keyboard. A sheet or the palette takes its own.
    if (app.sheet == SheetKind::None && !app.command_search_open) {
      app.escape_unused = std::any_of(presses.begin(), presses.end(), [](const auto& p) { return p.escape; });
    }
    return;
  }

  const std::optional<WidgetId> focus = window.focused();
  // No focus at all is not "other": the canvas takes the keys then, as it does when it holds the
  // focus itself.
  const bool other_focus = focus && focus != canvas_state(app).canvas_id;
  const bool selecting_text = window.label_text_selected();
  const bool escape_pressed = std::any_of(presses.begin(), presses.end(), [](const auto& p) { return p.escape; });
  bool canvas_keys = !focus || focus == canvas_state(app).canvas_id;
  // In a frame with an Escape, the widget recorded in focus_at_end counts as well. If that was
  // something other than the canvas, plain keys are kept from the canvas even though nothing has
  // the focus now.
  if (escape_pressed) canvas_keys = canvas_keys && (!app.focus_at_end || app.focus_at_end == canvas_state(app).canvas_id);

  for (const auto& press : presses) {
    // During a drag, Escape goes straight to cancelling it, whatever the keymap binds and wherever
    // the focus is.
    if (press.escape && app.front.drag) {
      app.command("edit.escape");
      continue;
    }
    std::optional<std::string> id;
    // Narrow scopes are asked before the general one, whose name is empty, and the first that
    // yields a command wins. A key bound both in "letter" and in general runs the "letter"
    // command.
    for (const std::string_view scope : {"sewout", "letter", "satin", ""}) {
      if ((id = press_command(app, press.chords, scope))) break;
    }
    if (!id) {
      if (press.escape) app.escape_unused = true;
      continue;
    }
    if (other_focus) {
      // While another widget has the focus, the settings variants of copy and paste fall back to
      // the plain commands.
      if (*id == "edit.copy_settings") *id = "edit.copy";
      if (*id == "edit.paste_settings") *id = "edit.paste";
    }
    // Tab's own stepping is done by tab_steps_pick. Running it here too would step twice; another
    // key bound to the same command still runs.
    if (press.tab && (*id == "edit.next_point" || *id == "edit.previous_point")) continue;
    // Selected label text has its own claim on copy and cut, so the design's commands stay out of
    // the way.
    if (press.clipboard && selecting_text && (*id == "edit.cut" || *id == "edit.copy")) continue;
    // A press without the command modifier belongs to the focused widget, except for the two
    // commands that switch designs. Delete pressed in a focused list thus leaves the selected
    // objects alone.
    if (!press.command && !canvas_keys && *id != "window.previous_design" && *id != "window.next_design") {
      if (press.escape) app.escape_unused = true;
      continue;
    }
    // Handlers take no arguments from the press, so its text and modifiers are left on the app
    // before the command runs. The text is dropped afterwards so that a later command can't paste
    // it.
    app.press_text = press.text;
    app.press_modifiers = commands::modifier_bits(press.chords.empty() ? nullptr : &press.chords.front());
    app.command(*id);
    app.press_text.reset();
  }
  if (escape_pressed && !canvas_keys) app.settle_front(window);
}

// ---- Delete ----

void delete_key(App& app) {
  // Each press takes back one thing, and the first case that fits ends the function. Unfinished
  // drawing comes before picked parts, and picked parts before whole objects, so a draft in
  // progress shields the selection.
  Doc& d = app.front;
  if (!d.draft.points.empty()) {
    d.draft.points.pop_back();
    const std::size_t n = d.draft.points.size();
    // The curve and handle lists run parallel to the points but may be shorter, so they are only
    // cut, never grown. After 3 points become 2, a list of 3 is cut to 2 and a list of 1 stays.
    if (d.draft.curves.size() > n) d.draft.curves.resize(n);
    if (d.draft.handles.size() > n) d.draft.handles.resize(n);
    return;
  }
  if (d.satin_outline) {
    // The lines were placed after the outline, so they go first, one per press. Only when none is
    // left does the outline turn back into a draft.
    if (!d.outline_lines.empty()) {
      d.outline_lines.pop_back();
      return;
    }
    // Back to drawing the outline, as it was placed.
    const std::vector<design::Node> nodes = std::move(*d.satin_outline);
    // The nodes have been moved out above; the reset comes before loading the draft so that
    // outline and draft are not both live.
    d.satin_outline.reset();
    drawing::DraftPoints loaded = drawing::draft_points(nodes);
    d.draft.points = std::move(loaded.points);
    d.draft.curves = std::move(loaded.curves);
    d.draft.handles = std::move(loaded.handles);
    return;
  }
  if (app.tool == Tool::Points && d.primary_point) {
    delete_node(app, (app.press_modifiers & modifier::alt) == 0);
    return;
  }
  if (app.tool == Tool::Points && d.picked_rung) {
    delete_rung(app);
    return;
  }
  if (app.tool == Tool::Width && d.picked_stop) {
    remove_picked_stop(app);
    return;
  }
  if (app.tool == Tool::Stitches && !d.picked_stitches.empty()) {
    delete_stitches(app);
    return;
  }
  delete_selected(app);
}

// ---- Escape ----

void escape_key(App& app) {
  // Cancels one level per press, from the most passing state to the most lasting: a drag, then
  // drafts and modes, then the tool, and the selection last. Each case returns, so the order of
  // the tests is the order in which things are given up.
  Doc& d = app.front;
  if (d.drag) {
    // The drag is taken out of the document first, so the rest works on a local copy and the
    // document no longer counts as dragging.
    Drag drag = std::move(*d.drag);
    d.drag.reset();
    design::Design& design = d.design;
    const auto restore = [&](const design::EmbObject& saved) {
      // Looked up by id, since the drag may have changed the object list; an object that is gone
      // is skipped.
      if (design::EmbObject* now = design.get(saved.id)) {
        *now = saved;
        now->invalidate();
      }
    };
    // The value for drag kinds that keep no flag of their own; the kinds with a was_dirty member
    // replace it below.
    bool was_dirty = drag.pending_at_start;
    std::visit(
        [&](auto& what) {
          using W = std::decay_t<decltype(what)>;
          // Chosen by member, not by type: a drag kind with saved_objects lands here by itself,
          // and must then have was_dirty as well.
          if constexpr (requires { what.saved_objects; }) {
            for (const design::EmbObject& saved : what.saved_objects) restore(saved);
            was_dirty = what.was_dirty;
          } else if constexpr (std::is_same_v<W, Drag::WidthStop> || std::is_same_v<W, Drag::WidthBrush>) {
            for (const design::EmbObject& saved : what.before) restore(saved);
          } else if constexpr (std::is_same_v<W, Drag::Direction>) {
            // This drag keeps only each object's angle, so only the angle is put back.
            for (const auto& [id, angle] : what.kept) {
              if (design::EmbObject* o = design.get(id)) {
                o->params.angle = angle;
                o->invalidate();
              }
            }
            was_dirty = what.was_dirty;
            app.toast("Stitch direction left as it was");
          } else if constexpr (std::is_same_v<W, Drag::MoveGuide>) {
            if (what.index < design.guides.size()) {
              // A guide with no earlier state was created by this drag, so cancelling removes it
              // instead of moving it back.
              if (what.before) {
                design.guides[what.index] = *what.before;
              } else {
                design.guides.erase(design.guides.begin() + static_cast<std::ptrdiff_t>(what.index));
              }
            }
          }
        },
        drag.what);
    if (drag.made) {
      // Ids are handed out in rising order, so next_id at the drag's start parts old objects from
      // new. With 12 there, objects 12 and 13 are removed and 11 stays.
      const ObjectId first_new = drag.made->next_id;
      std::erase_if(design.objects, [&](const design::EmbObject& o) { return o.id >= first_new; });
      design.tidy_records();
      d.selection = drag.made->selection;
    }
    d.replan = true;
    // Put back to its value from before the drag, so a cancelled drag does not itself count as a
    // change.
    d.history.changed = was_dirty;
    app.front.snaps.clear();
    app.front.gaps.clear();
    return;
  }
  if (d.point_pick) {
    d.point_pick.reset();
    return;
  }
  if (d.guide_for) {
    d.draft.clear();
    d.guide_for.reset();
    set_tool(app, Tool::Select);
    return;
  }
  if (!d.draft.empty()) {
    d.draft.clear();
    app.continuing.reset();
    return;
  }
  if (d.satin_outline) {
    // Unlike Delete, which goes back line by line, Escape drops the outline and its lines
    // together.
    d.satin_outline.reset();
    d.outline_lines.clear();
    return;
  }
  if (app.taking_settings) {
    app.taking_settings = false;
    return;
  }
  if (click_stitch_live(app)) {
    app.click_stitch = false;
    d.hovered().reset();
    app.toast("Click to stitch is off: clicks place points. Turn it on again in the bar");
    return;
  }
  if (d.measure) {
    d.measure.reset();
    return;
  }
  // Leaving the tool uses up this press; the selection is cleared only by a later one, in the
  // Select tool.
  if (key_help::holds_tool(app.tool, {Tool::Points, Tool::Stitches, Tool::Angle, Tool::Measure})) {
    set_tool(app, Tool::Select);
    d.primary_point.reset();
    d.picked_stitches.clear();
    return;
  }
  // Nothing was left to cancel or deselect: the press is free for the panels.
  if (d.selection.empty()) app.escape_unused = true;
  d.selection.clear();
}

// ---- Return ----

void return_key(App& app) {
  Doc& d = app.front;
  if (key_help::holds_tool(app.tool, {Tool::Run, Tool::Satin, Tool::Fill})) {
    // Shift matters only for a satin drawn as two edges; for the other drawing tools it is
    // ignored.
    const bool omit_last = app.tool == Tool::Satin && (app.press_modifiers & modifier::shift) != 0 && app.satin_two_edges;
    finish_draft_omitting(app, false, omit_last);
    return;
  }
  // Return on a single selected object opens its points; a second Return, once something is picked
  // there, asks for typed values.
  if (app.tool == Tool::Select && d.selection.size() == 1) {
    set_tool(app, Tool::Points);
    return;
  }
  const bool stop_picked = app.tool == Tool::Width && d.picked_stop;
  const bool point_picked = app.tool == Tool::Points && (d.primary_point || d.picked_segment || d.picked_rung);
  if (stop_picked || point_picked) {
    // The same Enter must not also reach a widget of this frame.
    if (app.host != nullptr) app.host->take_plain_enter();
    app.type_values = true;
  }
}

// ---- select all and grouping ----

void select_all_key(App& app) {
  Doc& d = app.front;
  if (app.tool == Tool::Points && d.selection.size() == 1) {
    const design::EmbObject* object = d.design.get(d.selection.front());
    // An object that is gone counts as having no nodes, which leaves no primary point.
    const std::size_t n = object != nullptr ? object->edit_nodes().size() : 0;
    d.primary_point = n > 0 ? std::optional<std::size_t>(0) : std::nullopt;
    d.picked_points.clear();
    // Starts at 1 because node 0 is already the primary point and is not listed twice. Four nodes
    // give primary 0 and picked 1, 2 and 3.
    for (std::size_t i = 1; i < n; ++i) d.picked_points.push_back(i);
    d.picked_segment.reset();
    d.picked_rung.reset();
    return;
  }
  d.selection.clear();
  d.selection.reserve(d.design.objects.size());
  for (const design::EmbObject& o : d.design.objects) d.selection.push_back(o.id);
  d.reveal_selection = true;
}

void group_key(App& app, bool ungroup) {
  const std::vector<ObjectId> ids = app.front.selection;
  design::Design& design = app.front.design;
  if (ungroup) {
    for (const ObjectId id : ids) {
      if (design::EmbObject* o = design.get(id)) o->group.reset();
    }
    app.toast("Ungrouped");
  } else {
    // The group's number comes from the object id counter, which is then moved on. With next_id at
    // 20 the group is 20 and the next object gets 21, so the two never share a number. An object's
    // earlier group is overwritten.
    const std::uint64_t group = design.next_id.value;
    design.next_id = ObjectId{group + 1};
    for (const ObjectId id : ids) {
      if (design::EmbObject* o = design.get(id)) o->group = group;
    }
    app.toast("Grouped: they now select and move together");
  }
  app.mark_changed();
}

// ---- arrow nudges ----

void nudge(App& app, double dx, double dy) {
  // Moves the smallest thing picked: a point, a segment's bulge or a rung, then stitches, and only
  // then whole objects. A picked part ends the function even when it can't be moved, so the object
  // never shifts in its place.
  Doc& d = app.front;
  if (!d.selection.empty() && app.tool == Tool::Points) {
    const ObjectId id = d.selection.front();
    design::EmbObject* object = d.design.get(id);
    if (d.primary_point) {
      // An offset that follows its source takes its points from there.
      if (object != nullptr && !object->link) move_points(app, id, dx, dy);
      return;
    }
    if (d.picked_segment) {
      // Only up and down change a bulge; a sideways arrow on a segment does nothing.
      if (dy == 0.0 || object == nullptr) return;
      const auto [list, segment] = *d.picked_segment;
      const auto lists = object->edit_lists();
      if (list >= lists.size()) return;
      const auto& nodes = lists[list].nodes;
      const bool closed = lists[list].closed;
      if (nodes.size() < 2 || segment >= (closed ? nodes.size() : nodes.size() - 1)) return;
      const double bulge = commands::bulge_of(design::paths::segment(nodes, segment, closed));
      // A negative dy makes the bulge larger: 3 with dy = -0.5 becomes 3.5. The curve is measured
      // and then laid out anew, so the first nudge also evens out its handles.
      key_help::bend_to_bulge(*object, list, segment, bulge - dy);
      app.mark_changed();
      return;
    }
    if (d.picked_rung) {
      // Both ends move by the same amount along their sides, and dx + dy lets either pair of
      // arrows do it. An end whose place can't be found is left where it is.
      for (const int end : {0, 1}) {
        const auto side = static_cast<std::uint8_t>(end);
        if (const auto along = rung_end_along(d.design.objects, id, *d.picked_rung, side)) {
          set_rung_end_along(app, id, *d.picked_rung, side, *along + (dx + dy));
        }
      }
      return;
    }
  }
  if (app.tool == Tool::Points && d.picked_rung && d.selection.empty()) return;
  if (app.tool == Tool::Stitches && !d.picked_stitches.empty()) {
    move_stitches(app, dx, dy);
    return;
  }
  if (d.selection.empty()) return;
  // Checked for the whole selection before anything moves: one locked reference holds back all of
  // it, so objects selected together keep their places to each other.
  for (const ObjectId id : d.selection) {
    const design::EmbObject* o = d.design.get(id);
    if (o != nullptr && o->role && o->role->kind == design::RoleKind::Reference && !o->role->unlocked) {
      say(app, "A reference is held in place. Unlock it to move it.");
      return;
    }
  }
  translate_selected(app, dx, dy);
  const double now = app.host != nullptr ? app.host->now() : 0.0;
  // Nudges add up in one record while it exists, and the time is that of the latest. Two nudges of
  // 0.1 to the right give dx = 0.2.
  if (d.nudge) {
    d.nudge->dx += dx;
    d.nudge->dy += dy;
    d.nudge->at = now;
  } else {
    d.nudge = Doc::Nudge{dx, dy, now};
  }
  show_gaps(app, now, 1.5);
}

// ---- Tab stepping ----

bool step_key(App& app, int direction) {
  // Returns true when the step landed on something. False means there was nothing to step through
  // or the step went past an end.
  Doc& d = app.front;
  if (d.selection.empty()) return false;
  const design::EmbObject* object = d.design.get(d.selection.front());
  if (app.tool == Tool::Width && width_target(app)) {
    const std::vector<design::params::WidthStop> stops = ops::satin_ops::stops_of(*object);
    std::optional<std::size_t> next;
    if (d.picked_stop) {
      // Signed, so that stepping back from stop 0 gives -1 and fails the range test instead of
      // wrapping.
      const auto at = static_cast<std::int64_t>(*d.picked_stop) + direction;
      if (at >= 0 && static_cast<std::size_t>(at) < stops.size()) next = static_cast<std::size_t>(at);
    } else {
      next = key_help::next_place(std::nullopt, direction, stops.size());
    }
    if (!next) {
      // Past either end the pick is dropped, so the next step enters the list afresh.
      d.picked_stop.reset();
      return false;
    }
    d.picked_stop = static_cast<std::uint32_t>(*next);
    return true;
  }
  if (object == nullptr) return false;
  if (app.tool != Tool::Width && std::holds_alternative<design::Text>(object->shape)) return step_letters(app, direction);
  const std::vector<key_help::Step> steps = key_help::steps_of(*object);
  std::optional<key_help::Step> picked;
  if (d.primary_point) {
    // The unused second index must be 0 here, as in steps_of, because steps are compared by all
    // their fields.
    picked = key_help::Step{key_help::Step::Kind::Point, *d.primary_point, 0};
  } else if (d.picked_segment) {
    picked = key_help::Step{key_help::Step::Kind::Segment, d.picked_segment->first, d.picked_segment->second};
  } else if (d.picked_rung) {
    picked = key_help::Step{key_help::Step::Kind::Rung, *d.picked_rung, 0};
  }
  std::optional<std::size_t> current;
  if (picked) {
    const auto found = std::find(steps.begin(), steps.end(), *picked);
    // A pick that is no longer in the list counts as none, and stepping starts from an end.
    if (found != steps.end()) current = static_cast<std::size_t>(found - steps.begin());
  }
  const auto next = key_help::next_place(current, direction, steps.size());
  // All picks are cleared before one is set, so a point, a segment and a rung are not picked
  // together. Past an end they stay cleared.
  d.primary_point.reset();
  d.picked_points.clear();
  d.picked_segment.reset();
  d.picked_rung.reset();
  if (!next) return false;
  const key_help::Step& step = steps[*next];
  switch (step.kind) {
    case key_help::Step::Kind::Point: d.primary_point = step.a; break;
    case key_help::Step::Kind::Segment: d.picked_segment = std::pair{step.a, step.b}; break;
    case key_help::Step::Kind::Rung: d.picked_rung = step.a; break;
  }
  return true;
}

// Decides whether Tab steps through the one selected object's parts. It answers true only if a
// step was made.
bool tab_steps_pick(App& app, std::optional<WidgetId> focus, std::uint8_t modifiers) {
  if (app.tool != Tool::Points && app.tool != Tool::Width) return false;
  if (app.sheet != SheetKind::None || app.front.selection.size() != 1) return false;
  if (focus && focus != canvas_state(app).canvas_id) return false;
  if ((modifiers & (modifier::ctrl | modifier::alt | modifier::command | modifier::mac_cmd)) != 0) return false;
  // Built from Shift alone, since any other modifier has been refused above.
  const std::optional<commands::Chord> chord = commands::chord_of("Tab", modifiers & modifier::shift);
  if (!chord) return false;
  // The binding alone decides: the conditions above are the stepping's own, and a lettering
  // (no node lists) steps its letters.
  const auto id = app.keymap.command_in(*chord, key_chords::windows_conventions, "", key_chords::Mods{});
  if (id == "edit.next_point") return step_key(app, 1);
  if (id == "edit.previous_point") return step_key(app, -1);
  return false;
}

// ---- selection predicates ----

std::optional<std::pair<std::size_t, std::size_t>> App::picked_copy() const {
  const auto array = selected_array(*this);
  if (!array || !front.picked_copy) return std::nullopt;
  // The original is no copy to pick: a click on it is an ordinary object hit.
  if (front.picked_copy->first != front.design.arrays[*array].id || front.picked_copy->second == 0) return std::nullopt;
  // The first number is the array's index in the design, while the stored pick holds the array's
  // id; the two are not interchangeable.
  return std::pair{*array, front.picked_copy->second};
}

bool one_open_line(const App& app) {
  const design::EmbObject* object = the_one(app);
  const auto* path = object != nullptr ? std::get_if<design::Path>(&object->shape) : nullptr;
  return path != nullptr && !path->closed;
}

// Ids whose objects are gone are left out before counting, so a stale selection does not raise the
// number.
std::size_t units_selected(const App& app) {
  std::vector<ObjectId> live;
  live.reserve(app.front.selection.size());
  for (const ObjectId id : app.front.selection) {
    if (app.front.design.get(id) != nullptr) live.push_back(id);
  }
  return ops::units(app.front.design, live).size();
}

// Null when the selection is empty, holds several objects or names one that is gone, so callers
// need a single test.
const design::EmbObject* the_one(const App& app) {
  if (app.front.selection.size() != 1) return nullptr;
  return app.front.design.get(app.front.selection.front());
}

bool App::can_kern() const {
  if (front.selection.empty() || !front.picked_letter || tool != Tool::Points) return false;
  const design::EmbObject* first = front.design.get(front.selection.front());
  return first != nullptr && std::holds_alternative<design::Text>(first->shape);
}

// False for an object without node lists, such as a lettering, even in the Points tool.
bool on_points(const App& app) {
  if (app.tool != Tool::Points) return false;
  const design::EmbObject* object = the_one(app);
  return object != nullptr && !object->edit_lists().empty();
}

}  // namespace tavelo::app
