// The command table as data: one literal row per command, in the order the registry
// lists them, with the families of like rows (nudges, steps, tabs, tools, show and snap
// rows) expanded in place from their constant tables. The run functions, predicates,
// marks and changing labels are the bodies'; this file only binds them to the rows.
#include "app/state/commands/command_table.hpp"

#include "app/state/commands/command_params.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/state/core/app.hpp"
#include "app/state/commands/bodies.hpp"
#include "app/state/commands/told.hpp"
#include "zorl/commands/keys.hpp"
#include "zorl/commands/menu.hpp"
#include "zorl/commands/told.hpp"
#include "ops/snapping.hpp"
#include "app/state/core/command_registry.hpp"
#include "app/state/commands/key_dispatch.hpp"

namespace tavelo::app {
namespace commands {

namespace {
namespace table_detail {

using zorl::commands::registry::Call;
using zorl::commands::registry::Effect;
using zorl::commands::registry::Json;
using zorl::commands::registry::Origin;
using zorl::commands::registry::Reply;
using zorl::commands::registry::Value;
using Spec = zorl::commands::registry::CommandSpec<App>;
namespace schema = zorl::commands::schema;

// ---- the words of the literal rows ----

constexpr std::string_view file_group = "File";
// The group is written out on each row, not worked out from the id's first word: "object.group"
// sits under Edit, "satin.from_shape" under Object, "app.quit" under File and "app.preferences"
// under Help. Renaming an id therefore leaves its group as it was.
constexpr std::string_view edit_group = "Edit";
constexpr std::string_view object_group = "Object";
constexpr std::string_view lettering_group = "Lettering";
constexpr std::string_view design_group = "Design";
constexpr std::string_view view_group = "View";
constexpr std::string_view window_group = "Window";
constexpr std::string_view help_group = "Help";
constexpr std::string_view tools_group = "Tools";
// The rows in this group have ids starting with "play."; they also carry the "sewout" scope, which
// is a separate field and has to be set as well.
constexpr std::string_view sewout_group = "Sew-out";

// Wider than looking without touching: rows that change the view, the tabs or the tool picked
// carry it too, such as "view.zoom_in", "window.move_tab_left" and the tool family. What sets them
// apart from `edits` rows is that they leave the design's objects alone.
constexpr Effect reads = Effect::Read;
// Covers more than reshaping objects: undo and redo, the imports, "edit.select_all" and the guide
// rows are marked with it as well.
constexpr Effect edits = Effect::Edit;
// For rows that open, close or write files. The imports are `edits` instead, since they bring
// something into a design, and "file.clear_recent" is `reads`.
constexpr Effect files = Effect::File;

// These two names stand for the bare `headless` bool, so that a long positional row can be read.
// "file.save" is `anywhere`, for instance, and "file.close" is `windowed`.
constexpr bool anywhere = true;   // may run in an instance without a window
constexpr bool windowed = false;  // needs the window

// Row flags.
constexpr std::uint8_t plain = 0;
// Each flag is one bit, tested with `&` in `spec_of`, so flags can be joined with `|`. A new one
// must take a free bit, 16 being the next, or it would switch on another flag's behaviour.
constexpr std::uint8_t radio = 1;           // the mark is a choice among siblings
// Carried by undo, redo, cut, copy, paste and select all. In `spec_of` it sets `edits_text` and,
// through that, clears `not_while_typing`.
constexpr std::uint8_t in_dialogs = 2;      // serves a sheet's text fields, so it stays in menus
// Used by "app.command_search" alone, which would otherwise be offered inside its own list.
constexpr std::uint8_t not_in_palette = 4;  // the palette never lists it
// Used by "app.preferences" alone; the words come from `preference_words`, so a second row with
// this flag would be given the same two words.
constexpr std::uint8_t with_keywords = 8;   // "settings", "options"

// Where a row's availability comes from.
enum class Check : std::uint8_t {
  // Gives a default-made `EnabledFn`, so this table puts no condition on the row in that column.
  // The body may still fail for reasons of its own.
  none,
  any,       // `commands::any`
  // Exactly one, so two selected objects fail it just as none does. The "object.convert" rows use
  // it in both columns, which refuses the run as well as greying the row.
  one,       // `commands::one`
  // Two or more. The rows here use it in the `menus` column, so it greys "object.group" with one
  // object selected but doesn't itself refuse a run.
  two,       // `commands::two`
  // May stand in either column, and the same `bodies::enabled` predicate answers for both. The
  // column alone decides whether its reason refuses a run (the nudges) or just greys the row
  // ("path.join").
  row,       // the row's own predicate (`bodies::enabled`)
  // Needed where a row's two columns want different answers of its own: "edit.next_point" and
  // "edit.previous_point" have `row` for runs and this for menus.
  row_menu,  // the row's menus-only predicate (`bodies::menu_enabled`)
};

using Keys = std::array<std::string_view, 2>;

// The rows whose menus' reason (nothing to undo or redo) means a run changes nothing at
// all, where an agent would otherwise read that it ran and take the step as taken back.
constexpr std::array<std::string_view, 2> idle_when_greyed{"edit.undo", "edit.redo"};

// One row as written: `runs` refuses a run and greys the row; `menus` only greys it.
struct Lit {
  // The one link between a row and its behaviour: schemas, predicates, marks, changing labels and
  // the run function are all looked up by this text in `spec_of`. A misspelt id still compiles, so
  // a rename has to be made in the bodies and schemas at the same time.
  std::string_view id;
  // The fixed wording. `spec_of` also binds `bodies::label` for the id, which is where a label
  // that changes with the app's state comes from.
  std::string_view label;
  std::string_view help;
  std::string_view group;
  std::string_view icon;
  // Up to two chords, in the order written: "edit.redo" has "Cmd+Shift+Z" and then "Cmd+Y". Slots
  // left out stay empty and are skipped in `spec_of`; a third chord would need a longer `Keys`.
  Keys keys;
  // Tells apart rows that share a chord. "Minus" belongs to "view.zoom_out" and also to
  // "satin.narrower", and "satin" here is what marks the second as a row for its own situation.
  std::string_view scope;
  Effect effect;
  bool headless;
  std::uint8_t flags;
  // Copied to the spec's `enabled`. The two columns can differ: "path.continue" has `any` here and
  // `row` in `menus`, so an empty selection refuses the run, while the row's own reason only greys
  // it.
  Check runs;
  // Copied to `menu_enabled`. A reason given here alone doesn't stop a run, except for the rows in
  // `idle_when_greyed`, where tellers are held to it too.
  Check menus;
};

// The families, each expanded where it stands in the list.
enum class Family : std::uint8_t { nudges, aligns, angles, jumps, widths, kerns, shows, snaps, tabs, tools, steps };

using Entry = std::variant<Lit, Family>;

// What the members of a family share.
struct Shape {
  // One text for the whole family, except for the nudges, which leave it empty and have it filled
  // in member by member in `expand`.
  std::string_view help;
  std::string_view group;
  std::string_view scope;
  Effect effect;
  bool headless;
  // Applies to each member alike, so a family can't have one member with a flag the others lack;
  // such a row has to be written as a `Lit`.
  std::uint8_t flags;
  Check runs;
  Check menus;
};

// One member of a family: the captured value is the body's, found by the id.
constexpr std::array<ChordRow, 8> nudges{{
    {"edit.nudge.left", "Nudge left", "Left"},
    {"edit.nudge.right", "Nudge right", "Right"},
    {"edit.nudge.up", "Nudge up", "Up"},
    {"edit.nudge.down", "Nudge down", "Down"},
    {"edit.nudge.left_far", "Nudge left 1 mm", "Shift+Left"},
    {"edit.nudge.right_far", "Nudge right 1 mm", "Shift+Right"},
    {"edit.nudge.up_far", "Nudge up 1 mm", "Shift+Up"},
    {"edit.nudge.down_far", "Nudge down 1 mm", "Shift+Down"},
}};
// Goes to the first four entries of `nudges`, chosen by position in `expand` and not by the id's
// ending.
constexpr std::string_view near_nudge_help =
    "Move the selection (or the point picked) 0.1 mm, the finest step a DST file records.";
// Goes to the entries of `nudges` from index 4 on, the ones with "_far" in their ids.
constexpr std::string_view far_nudge_help = "Move the selection (or the point picked) 1 mm.";

// The 15° in these labels is wording only: the amount turned belongs to the body that the id
// finds, so the label, the help in `angle_shape` and the body must be changed together.
constexpr std::array<ChordRow, 4> angle_steps{{
    {"object.angle.minus", "Turn stitches anticlockwise", "OpenBracket"},
    {"object.angle.plus", "Turn stitches clockwise", "CloseBracket"},
    {"object.angle.minus_far", "Turn stitches 15° anticlockwise", "Shift+OpenBracket"},
    {"object.angle.plus_far", "Turn stitches 15° clockwise", "Shift+CloseBracket"},
}};
// "Alt+Left" and "Alt+Right" are also the chords of "text.kern.tighter" and "text.kern.looser".
// The kerns carry the "letter" scope and these don't, and that difference has to stay for both to
// keep their chords.
constexpr std::array<ChordRow, 4> jumps{{
    {"object.snap_jump.left", "Move left to the next line-up", "Alt+Left"},
    {"object.snap_jump.right", "Move right to the next line-up", "Alt+Right"},
    {"object.snap_jump.up", "Move up to the next line-up", "Alt+Up"},
    {"object.snap_jump.down", "Move down to the next line-up", "Alt+Down"},
}};
// "Minus" and "Equals" are the zoom rows' chords too; the "satin" scope in `width_shape` is what
// sets these apart. As with the angles, the 0.5 mm in a label doesn't set the amount.
constexpr std::array<ChordRow, 4> widths{{
    {"satin.narrower", "Narrower satin", "Minus"},
    {"satin.wider", "Wider satin", "Equals"},
    {"satin.narrower_far", "Narrower satin 0.5 mm", "Shift+Minus"},
    {"satin.wider_far", "Wider satin 0.5 mm", "Shift+Equals"},
}};
// The first two chords are shared with `jumps`, the "_far" two add Shift to them. The scope that
// parts the two families is in `kern_shape`, not here.
constexpr std::array<ChordRow, 4> kerns{{
    {"text.kern.tighter", "Kern tighter", "Alt+Left"},
    {"text.kern.looser", "Kern looser", "Alt+Right"},
    {"text.kern.tighter_far", "Kern tighter 0.5 mm", "Alt+Shift+Left"},
    {"text.kern.looser_far", "Kern looser 0.5 mm", "Alt+Shift+Right"},
}};
// By the tool's index in the tool list.
constexpr std::array<ChordRow, 12> tools{{
    {"tool.select", "Select and transform", "V"},
    {"tool.points", "Edit points and curves", "A"},
    {"tool.stitches", "Edit single stitches", "E"},
    {"tool.run", "Run stitch", "R"},
    {"tool.satin", "Satin column", "S"},
    {"tool.width", "Width", "W"},
    {"tool.fill", "Fill area", "F"},
    {"tool.shape", "Shapes", "U"},
    {"tool.text", "Lettering", "T"},
    {"tool.angle", "Stitch direction tool", "D"},
    {"tool.measure", "Measure", "M"},
    {"tool.pan", "Hand", "H"},
}};
// All four chords are nudge chords as well ("Left", "Right" and the two with Shift). The "sewout"
// scope in `step_shape` keeps the families apart, so neither that scope nor these chords can be
// changed without looking at `nudges`.
constexpr std::array<ChordRow, 4> steps{{
    {"play.step_back", "Back a stitch", "Left"},
    {"play.step_forward", "On a stitch", "Right"},
    {"play.back_10", "Back 10 stitches", "Shift+Left"},
    {"play.forward_10", "On 10 stitches", "Shift+Right"},
}};

// The tab rows name the primary modifier as this platform's key map shows it.
constexpr std::string_view tab_help = zorl::commands::keys::windows_conventions
                                          ? "Bring that design to the front (Ctrl+9: the last, however many are open)."
                                          : "Bring that design to the front (⌘9: the last, however many are open).";

// The help is left empty on purpose, as the near and far nudges have different texts. The
// predicate stands in the `runs` column, so a nudge with nothing to move is refused with the row's
// reason, not just greyed.
constexpr Shape nudge_shape{{}, edit_group, "", edits, anywhere, plain, Check::row, Check::none};
// One selected object is enough to pass, which lining up with the hoop needs. Whether the
// selection suits the other choices of Align ▸ To isn't decided in this shape.
constexpr Shape align_shape{"Line the selection up (with what Align ▸ To says).",
                            object_group, "", edits, anywhere, plain, Check::any, Check::none};
// Neither column has a check, so these rows are not greyed or refused from here; what happens with
// nothing to turn is up to the body.
constexpr Shape angle_shape{"Turn the selection's stitch direction a degree (Shift: 15°).",
                            object_group, "", edits, anywhere, plain, Check::none, Check::none};
// Unlike the nudges, a jump needs the window. Its predicate refuses the run itself, so the caller
// hears the reason.
constexpr Shape jump_shape{"Move the selection on to the next thing it lines up with that way, and say what.",
                           object_group, "", edits, windowed, plain, Check::row, Check::none};
// The scope is part of what the family needs to work: without it "Minus" and "Equals" here would
// stand level with the zoom rows' same chords.
constexpr Shape width_shape{"Change the selected satin's width (in the Width tool, the picked stop's).",
                            object_group, "satin", edits, windowed, plain, Check::row, Check::none};
// The one shape in the Lettering group. Its ids start with "text.", so searching for the group's
// name won't find the members.
constexpr Shape kern_shape{"Move the picked letter closer to the one before, or further.",
                           lettering_group, "letter", edits, windowed, plain, Check::row, Check::none};
// The predicate is in the `menus` column, so a show row can be grey and still be run by other
// means, the reverse of the nudges and steps.
constexpr Shape show_shape{"Show it on the canvas, or hide it.", view_group, "", reads, windowed, plain, Check::none,
                           Check::row};
// Has no check in either column, so picking what to snap to isn't tied here to whether "view.snap"
// is on.
constexpr Shape snap_shape{"Snap to this while moving and drawing.", view_group, "", reads, windowed, plain,
                           Check::none, Check::none};
// `radio` because one design is in front at a time, so the mark is a choice among the tabs. The
// tab rows may run without a window, as may "window.show_design".
constexpr Shape tab_shape{tab_help, window_group, "", reads, anywhere, radio, Check::none, Check::none};
// The flags are `plain`, so although picking a tool is a choice among siblings, its mark isn't
// given the radio style.
constexpr Shape tool_shape{"Pick this tool on the canvas.", tools_group, "", reads, windowed, plain, Check::none,
                           Check::none};
// "sewout" is the same scope as "play.toggle" has. The predicate is in the `runs` column, so a
// step that can't be taken is refused and not silently passed over.
constexpr Shape step_shape{"Step through the sew-out, with nothing selected.",
                           sewout_group, "sewout", reads, windowed, plain, Check::row, Check::none};

// ---- the rows, in table order ----

// clang-format off
constexpr auto rows = std::to_array<Entry>({
    // File
    Lit{"file.new", "New design", "Start a new design in a tab of its own.", file_group, "file_plus", {"Cmd+N"}, "", files, anywhere, plain, Check::none, Check::none},
    Lit{"file.open", "Open design…", "Open a Tavelo design.", file_group, "folder_open", {"Cmd+O"}, "", files, anywhere, plain, Check::none, Check::none},
    Lit{"file.open_recent", "Open recent", "Open a design you had open lately.", file_group, "", {}, "", files, anywhere, plain, Check::none, Check::none},
    Lit{"file.clear_recent", "Clear menu", "Empty File ▸ Open recent.", file_group, "", {}, "", reads, windowed, plain, Check::none, Check::row},
    Lit{"file.open_sample", "Open a sample…", "The tutorials and samples, to open one.", file_group, "", {}, "", reads, windowed, plain, Check::none, Check::none},
    Lit{"file.close", "Close design", "Close the design in front (asking to save its changes).", file_group, "", {"Cmd+W"}, "", files, windowed, plain, Check::none, Check::none},
    Lit{"file.save", "Save", "Save the design (the first time, choose where).", file_group, "save", {"Cmd+S"}, "", files, anywhere, plain, Check::none, Check::none},
    Lit{"file.save_as", "Save as…", "Save the design under a new name.", file_group, "", {"Cmd+Shift+S"}, "", files, anywhere, plain, Check::none, Check::none},
    Lit{"file.import_artwork", "Import artwork (image or SVG)…", "Bring a picture or an SVG in, to digitize over or to turn into stitches.", file_group, "image", {"Cmd+I"}, "", edits, anywhere, plain, Check::none, Check::none},
    Lit{"file.import_stitches", "Import stitch file to edit…", "Open a DST, DSB, PES, JEF or EXP file's stitches to edit.", file_group, "", {}, "", edits, anywhere, plain, Check::none, Check::none},
    Lit{"file.insert_design", "Insert design…", "Bring another Tavelo design's objects into this one.", file_group, "", {}, "", edits, anywhere, plain, Check::none, Check::none},
    Lit{"file.export", "Export for machine…", "The machine file, its worksheet and the cutting lines.", file_group, "export", {"Cmd+E"}, "", files, anywhere, plain, Check::none, Check::none},
    Lit{"file.print_worksheet", "Print worksheet…", "The worksheet for the machine: the colours in order, the needles and the stops.", file_group, "printer", {"Cmd+P"}, "", files, windowed, plain, Check::none, Check::none},
    Lit{"file.export_cut_lines", "Export cutting lines (SVG)…", "The cut lines as an SVG, for a cutter.", file_group, "", {}, "", files, anywhere, plain, Check::none, Check::none},
    Lit{"file.export_preview", "Export preview image…", "A picture of the design as it will sew.", file_group, "", {}, "", files, anywhere, plain, Check::none, Check::none},
    Lit{"app.quit", "Quit", "Quit Tavelo (asking to save each design's changes).", file_group, "", {"Cmd+Q"}, "", reads, windowed, plain, Check::none, Check::none},
    // Edit
    Lit{"edit.undo", "Undo", "Undo the last change.", edit_group, "undo", {"Cmd+Z"}, "", edits, anywhere, in_dialogs, Check::none, Check::row},
    Lit{"edit.redo", "Redo", "Redo what was undone.", edit_group, "redo", {"Cmd+Shift+Z", "Cmd+Y"}, "", edits, anywhere, in_dialogs, Check::none, Check::row},
    Lit{"edit.cut", "Cut", "Cut the selection, to paste here or in another design.", edit_group, "", {"Cmd+X"}, "", edits, anywhere, in_dialogs, Check::none, Check::row},
    Lit{"edit.copy", "Copy", "Copy the selection, to paste here or in another design.", edit_group, "copy", {"Cmd+C"}, "", reads, anywhere, in_dialogs, Check::none, Check::row},
    Lit{"edit.paste", "Paste", "Paste what was copied, selected.", edit_group, "paste", {"Cmd+V"}, "", edits, anywhere, in_dialogs, Check::none, Check::row},
    Lit{"edit.copy_settings", "Copy settings", "Copy the selected object's stitch settings, to give to others.", edit_group, "", {"Cmd+Alt+C"}, "", reads, anywhere, plain, Check::none, Check::one},
    Lit{"edit.paste_settings", "Paste settings", "Give the selected objects the settings copied.", edit_group, "", {"Cmd+Alt+V"}, "", edits, anywhere, plain, Check::none, Check::row},
    Lit{"edit.take_settings", "Take settings from…", "Click another object to give the selection its settings.", edit_group, "", {}, "", edits, windowed, plain, Check::none, Check::any},
    Lit{"edit.duplicate", "Duplicate", "Copy the selection in place (again: the same step on).", edit_group, "copy", {"Cmd+D"}, "", edits, anywhere, plain, Check::none, Check::any},
    Lit{"edit.move_by", "Move by…", "Move the selection, or a copy of it, by a typed amount.", edit_group, "", {}, "", edits, windowed, plain, Check::none, Check::any},
    Lit{"edit.delete", "Delete", "Delete the selection (or the point, rung, stop or stitches picked, or a line's last point while drawing).", edit_group, "trash", {"Backspace", "Delete"}, "", edits, anywhere, plain, Check::none, Check::any},
    Lit{"edit.select_all", "Select all", "Select every object (in the Points tool, every point of the shape).", edit_group, "", {"Cmd+A"}, "", edits, anywhere, in_dialogs, Check::none, Check::none},
    Lit{"edit.next_point", "Select next point", "Step through the shape's points and segments (the satin's stops in the Width tool, the letters of lettering).", edit_group, "", {"Tab"}, "", reads, windowed, plain, Check::row, Check::row_menu},
    Lit{"edit.previous_point", "Select previous point", "Step through the shape's points and segments (the satin's stops in the Width tool, the letters of lettering).", edit_group, "", {"Shift+Tab"}, "", reads, windowed, plain, Check::row, Check::row_menu},
    Lit{"edit.escape", "Cancel or deselect", "Put back a drag, stop what's being drawn or picked, leave a tool, or clear the selection.", edit_group, "", {"Escape"}, "", reads, anywhere, plain, Check::none, Check::none},
    Lit{"edit.return", "Finish or edit points", "Finish the line being drawn, take the selected shape into the Points tool, or type the picked point's values.", edit_group, "", {"Enter", "Shift+Enter"}, "", edits, windowed, plain, Check::none, Check::none},
    Family::nudges,
    Lit{"object.group", "Group", "Group the selected objects so they select and move together.", edit_group, "", {"Cmd+G"}, "", edits, anywhere, plain, Check::none, Check::two},
    Lit{"object.ungroup", "Ungroup", "Take the selected objects out of their group.", edit_group, "", {"Cmd+Shift+G"}, "", edits, anywhere, plain, Check::none, Check::any},
    // Object: arranging
    Lit{"object.align_to.selection", "To each other", "What the aligns line the selection up with.", object_group, "", {}, "", reads, anywhere, radio, Check::none, Check::row},
    Lit{"object.align_to.key", "To the key object", "What the aligns line the selection up with.", object_group, "", {}, "", reads, anywhere, radio, Check::none, Check::row},
    Lit{"object.align_to.hoop", "To the hoop", "What the aligns line the selection up with.", object_group, "", {}, "", reads, anywhere, radio, Check::none, Check::any},
    Lit{"object.key_object", "Key object", "Make this object or group the one the others line up with.", object_group, "", {}, "", reads, anywhere, radio, Check::none, Check::none},
    Family::aligns,
    Lit{"object.space.across", "Space evenly across", "Space the selected objects' centres evenly, left to right.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::row},
    Lit{"object.space.down", "Space evenly down", "Space the selected objects' centres evenly, top to bottom.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::row},
    Lit{"object.gaps.across", "Equal gaps across", "Make the gaps between the selected objects equal.", object_group, "", {}, "", edits, anywhere, plain, Check::any, Check::row},
    Lit{"object.gaps.down", "Equal gaps down", "Make the gaps between the selected objects equal.", object_group, "", {}, "", edits, anywhere, plain, Check::any, Check::row},
    Lit{"object.space_by_gap", "Space by a gap…", "Space the selected objects a typed gap apart.", object_group, "", {}, "", edits, windowed, plain, Check::none, Check::row},
    // Object: what the objects are
    Lit{"object.array", "Array…", "Copies of the selection in rows and columns, or round a circle.", object_group, "", {"Cmd+Shift+D"}, "", edits, windowed, plain, Check::none, Check::any},
    Lit{"object.edit_original", "Edit the original", "Reshape the array's original: every copy follows.", object_group, "", {}, "", edits, windowed, plain, Check::none, Check::row},
    Lit{"object.skip_copy", "Skip this copy", "Leave the picked copy of an array unsewn, or sew it again.", object_group, "", {}, "", edits, windowed, plain, Check::none, Check::row},
    Lit{"object.detach_copies", "Detach copies", "Make the array's copies objects of their own.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::row},
    Lit{"object.stage_together", "Sew applique stages together", "Sew every placement line, then one pause, then the rest, across the selected appliques.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::row},
    Lit{"object.unstage", "Sew one after another", "Sew the selected appliques each in full again.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::none},
    Lit{"object.combine.union", "Union", "Join the selected shapes into one.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::two},
    Lit{"object.combine.subtract", "Subtract front from back", "Cut the front shapes out of the one behind.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::two},
    Lit{"object.combine.intersect", "Intersect", "Keep where the selected shapes overlap.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::two},
    Lit{"object.combine.exclude", "Exclude overlap", "Keep where the selected shapes don't overlap.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::two},
    Lit{"object.combine.with_holes", "Combine with holes", "One shape of the selected ones, overlaps made holes.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::two},
    Lit{"object.break_apart", "Break apart", "Separate shapes from one object's pieces.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::one},
    Lit{"object.remove_overlaps", "Remove overlaps…", "Trim what's underneath where the selected objects overlap.", object_group, "", {}, "", edits, windowed, plain, Check::none, Check::two},
    Lit{"object.offset", "Offset (grow or shrink)…", "New outlines a distance outside or inside the selection.", object_group, "", {}, "", edits, windowed, plain, Check::none, Check::any},
    Lit{"object.simplify", "Simplify curves…", "Fewer points within a tolerance, previewed on the canvas.", object_group, "", {}, "", edits, windowed, plain, Check::none, Check::any},
    Lit{"object.upgrade_curves", "Upgrade curves…", "Older automatic points to 0.3.0's rule, previewed first.", object_group, "", {}, "", edits, windowed, plain, Check::none, Check::row},
    Lit{"path.split", "Split at the selected point", "Cut the line in two at the picked point.", object_group, "", {}, "", edits, windowed, plain, Check::none, Check::row},
    Lit{"path.join", "Join two lines", "Join the two selected lines into one.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::row},
    Lit{"path.close", "Close path", "Join the selected line's ends.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::row},
    Lit{"path.harmonize", "Harmonize curvature", "Even out the curvature where the selection's curves meet.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::any},
    Lit{"path.reverse", "Reverse sewing direction", "Sew the selected object from its other end.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::one},
    Lit{"path.continue", "Continue drawing", "Pick the selected line up from its end and draw on.", object_group, "", {"Alt+C"}, "", edits, windowed, plain, Check::any, Check::row},
    Lit{"object.convert.area", "To a filled shape", "Make the closed line or column a filled shape.", object_group, "", {}, "", edits, anywhere, plain, Check::one, Check::one},
    Lit{"object.convert.column", "To a satin column with editable edges", "Make the line a satin column with two edges to shape.", object_group, "", {}, "", edits, anywhere, plain, Check::one, Check::one},
    Lit{"object.convert.run_outlines", "To run outlines", "Make the shape's outlines running stitches.", object_group, "", {}, "", edits, anywhere, plain, Check::one, Check::one},
    Lit{"object.convert.satin_borders", "To satin borders", "Make the shape's outlines satin borders.", object_group, "", {}, "", edits, anywhere, plain, Check::one, Check::one},
    Lit{"object.convert.letters", "To separate letter shapes", "Make each letter a shape of its own.", object_group, "", {}, "", edits, anywhere, plain, Check::one, Check::one},
    Lit{"object.convert.stitches", "To plain stitches", "Make the object its stitches, to edit one by one.", object_group, "", {}, "", edits, anywhere, plain, Check::one, Check::one},
    Lit{"satin.from_shape", "Make a satin from this shape", "A satin along the middle of the shape, its width following the shape.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::row},
    Lit{"satin.two_edges", "Satin between two edges", "Make the centre-line satin a column between two edges.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::row},
    Lit{"satin.centre_line", "Satin along a centre line", "Make the two-edged column a satin along its centre line.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::row},
    Lit{"object.branch", "Branch: one thread, no trims between", "Sew the selected objects as one thread, travelling under the stitches.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::two},
    Lit{"object.stop_branching", "Stop branching", "Trim between the selected objects again.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::any},
    Lit{"object.role.sewn", "Sewn", "What the selection is: sewn, a line to cut along, or a reference to work to.", object_group, "", {}, "", edits, anywhere, radio, Check::none, Check::any},
    Lit{"object.role.cut_line", "Cut line (not sewn)", "What the selection is: sewn, a line to cut along, or a reference to work to.", object_group, "", {}, "", edits, anywhere, radio, Check::none, Check::any},
    Lit{"object.role.reference", "Reference (not sewn)", "What the selection is: sewn, a line to cut along, or a reference to work to.", object_group, "", {}, "", edits, anywhere, radio, Check::none, Check::any},
    Lit{"object.hold_references", "Hold references in place", "Keep the selected references from moving, or let them move.", object_group, "", {}, "", edits, anywhere, plain, Check::none, Check::row},
    Lit{"object.new_patch", "New patch or applique…", "A patch or an applique from a shape, with its placement, tack-down and border.", object_group, "patch", {}, "", edits, windowed, plain, Check::none, Check::none},
    // Object: steps
    Family::angles,
    Family::jumps,
    Family::widths,
    // Lettering
    Family::kerns,
    // Design
    Lit{"design.centre", "Centre in hoop", "Move the whole design to the hoop's centre.", design_group, "", {}, "", edits, anywhere, plain, Check::none, Check::none},
    Lit{"design.optimize", "Optimize sewing order…", "Fewer colour changes and jumps, keeping locked objects, overlaps and patch stages in place.", design_group, "magic_wand", {}, "", edits, anywhere, plain, Check::none, Check::none},
    Lit{"design.check", "Check the design", "The checks: what would sew badly, and how to fix it.", design_group, "", {}, "", reads, windowed, plain, Check::none, Check::none},
    Lit{"design.threads", "Threads and needles…", "The design's threads, their charts and which needle each is on.", design_group, "", {}, "", edits, windowed, plain, Check::none, Check::none},
    Lit{"design.personalize", "Personalize (names)…", "One copy of the design for each name in a list.", design_group, "", {}, "", edits, windowed, plain, Check::none, Check::none},
    Lit{"design.library", "Library: fabrics, styles, palettes…", "Your fabrics, stitch styles, thread charts, hoops and patches.", design_group, "", {}, "", edits, windowed, plain, Check::none, Check::none},
    Lit{"design.regenerate", "Regenerate all stitches", "Work every object's stitches out afresh.", design_group, "", {}, "", edits, anywhere, plain, Check::none, Check::none},
    Lit{"design.auto_digitize", "Auto-digitize…", "Turn artwork into stitches (first bringing artwork in, if there's none).", design_group, "magic_wand", {}, "", edits, anywhere, plain, Check::none, Check::none},
    // View
    Lit{"view.fit_hoop", "Fit the hoop", "Show the whole hoop.", view_group, "frame_corners", {"Cmd+0"}, "", reads, windowed, plain, Check::none, Check::none},
    Lit{"view.fit_design", "Fit the design", "Show the whole design.", view_group, "", {"Shift+1"}, "", reads, windowed, plain, Check::none, Check::none},
    Lit{"view.fit_selection", "Fit the selection", "Show the selection, close up.", view_group, "", {"Shift+2"}, "", reads, windowed, plain, Check::none, Check::any},
    Lit{"view.previous", "Previous view", "Back to the view before the last fit or zoom.", view_group, "", {"Cmd+OpenBracket"}, "", reads, windowed, plain, Check::none, Check::row},
    Lit{"view.zoom_in", "Zoom in", "Closer, about the canvas's centre.", view_group, "magnifying_glass_plus", {"Equals", "Plus"}, "", reads, windowed, plain, Check::none, Check::none},
    Lit{"view.zoom_out", "Zoom out", "Further, about the canvas's centre.", view_group, "magnifying_glass_minus", {"Minus"}, "", reads, windowed, plain, Check::none, Check::none},
    Family::shows,
    Lit{"view.snap", "Snap to grid and points", "Snap what's moved and drawn (to what View ▸ Snap to says).", view_group, "", {}, "", reads, windowed, plain, Check::none, Check::none},
    Family::snaps,
    Lit{"view.guides.add", "Add guide…", "A guide line at a typed place.", view_group, "", {}, "", edits, windowed, plain, Check::none, Check::none},
    Lit{"view.guides.lock", "Lock guides", "Keep the guides where they are.", view_group, "", {}, "", edits, windowed, plain, Check::none, Check::none},
    Lit{"view.guides.clear", "Clear guides", "Take every guide off the design.", view_group, "", {}, "", edits, windowed, plain, Check::none, Check::row},
    Lit{"view.reset_panels", "Reset panel sizes", "Put the side panels back to their first widths.", view_group, "", {}, "", reads, windowed, plain, Check::none, Check::none},
    Lit{"view.larger", "Larger", "The whole interface a size up (to 160 %).", view_group, "", {"Cmd+Equals", "Cmd+Plus"}, "window", reads, windowed, plain, Check::none, Check::row},
    Lit{"view.smaller", "Smaller", "The whole interface a size down (to 80 %).", view_group, "", {"Cmd+Minus"}, "window", reads, windowed, plain, Check::none, Check::row},
    Lit{"view.actual_size", "Actual size", "The interface at 100 %.", view_group, "", {}, "", reads, windowed, plain, Check::none, Check::row},
    Lit{"view.appearance", "Appearance…", "Preferences ▸ Appearance: the theme, light or dark, the accent; or, given a mode, light, dark or the system's in the day and night themes.", view_group, "", {}, "", reads, windowed, plain, Check::none, Check::none},
    // Window
    Lit{"window.next_design", "Next design", "Bring the next tab's design to the front.", window_group, "", {"Ctrl+Tab"}, "", reads, anywhere, plain, Check::none, Check::row},
    Lit{"window.previous_design", "Previous design", "Bring the previous tab's design to the front.", window_group, "", {"Ctrl+Shift+Tab"}, "", reads, anywhere, plain, Check::none, Check::row},
    Lit{"window.move_tab_left", "Move tab left", "Move the front design's tab one place left.", window_group, "", {}, "", reads, anywhere, plain, Check::none, Check::row},
    Lit{"window.move_tab_right", "Move tab right", "Move the front design's tab one place right.", window_group, "", {}, "", reads, anywhere, plain, Check::none, Check::row},
    Family::tabs,
    Lit{"window.show_design", "Show a design", "Bring the design in that tab to the front.", window_group, "", {}, "", reads, anywhere, radio, Check::none, Check::none},
    // Help
    Lit{"help.setup_guide", "Setup guide…", "The first-run guide: the machine, threads, units and hoop.", help_group, "", {}, "", reads, windowed, plain, Check::none, Check::none},
    Lit{"help.tutorials", "Tutorials and samples…", "The way in to everything: tutorials, and samples to open.", help_group, "help", {}, "", reads, windowed, plain, Check::none, Check::none},
    Lit{"help.limits", "DST and Poolin EOX limits…", "What the files and the machine can take.", help_group, "", {}, "", reads, windowed, plain, Check::none, Check::none},
    Lit{"help.support_file", "Save a Support File…", "Save the logs and settings in a file to send with a question.", help_group, "support", {}, "", files, windowed, plain, Check::none, Check::none},
    Lit{"app.check_updates", "Check for updates…", "Look for a newer version.", help_group, "", {}, "", reads, windowed, plain, Check::none, Check::none},
    Lit{"app.preferences", "Preferences…", "Tavelo's settings: the look, designs, the canvas, keys and updates.", help_group, "settings", {"Cmd+Comma"}, "", reads, windowed, with_keywords, Check::none, Check::none},
    Lit{"app.command_search", "Search commands…", "Find any command by its name and run it.", help_group, "search", {"Cmd+K"}, "", reads, windowed, not_in_palette, Check::none, Check::none},
    // Tools
    Family::tools,
    // Sew-out
    Lit{"play.toggle", "Play or pause the sew-out", "Play the sew-out on the timeline, or pause it.", sewout_group, "", {"Space"}, "sewout", reads, windowed, plain, Check::row, Check::none},
    Family::steps,
});
// clang-format on

constexpr std::array<std::string_view, 2> preference_words{"settings", "options"};

// ---- binding ----

Spec::EnabledFn check_of(Check check, std::string_view id) {
  // `spec_of` calls this twice for each row, once for each column, with the same id. That is why
  // `Check::row` gives the same predicate whichever column it stands in.
  switch (check) {
    case Check::none: return {};
    // These three take no capture, as the answer depends on the selection alone; the two below
    // them need the id to find the row's own predicate.
    case Check::any: return [](const App& app) { return any(app); };
    case Check::one: return [](const App& app) { return one(app); };
    case Check::two: return [](const App& app) { return two(app); };
    case Check::row: return bodies::enabled(id);
    case Check::row_menu: return bodies::menu_enabled(id);
  }
  // Reached by no enumerator above; it gives the function a value on every path. A new `Check`
  // without a case of its own would come out here as a row with no condition.
  return {};
}

// Gives the row's body, wrapped where a told run needs its outcome checked. The wrapper is chosen
// by comparing the id, so renaming "object.simplify" in the table without changing it here would
// drop the told checks with no compile error.
Spec::RunFn run_of(std::string_view id) {
  // Simplify answers an empty selection with an error toast, which a told run reports,
  // and its sheet, opened told, is closed again by the told checks. The writing rows'
  // bodies check a told path themselves (`commands::told_write`).
  if (id == "object.simplify") return zorl::commands::told::does<App>(*bodies::action_of(id));
  // The common path: the body is used as it is, with any told rule already inside it.
  return bodies::run(id);
}

// Turns one written row, or one made up by `member_of`, into the spec the registry holds. It runs
// once for each command while the table is built, so the functions bound here must read the app's
// state when they are called and not expect it now. The fields without a column, such as `agents`
// and `locked`, are the same for all rows.
Spec spec_of(const Lit& lit) {
  Spec s;
  s.id = lit.id;
  s.label = lit.label;
  s.help = lit.help;
  s.icon = lit.icon;
  s.group = lit.group;
  // Rows without the flag keep an empty keyword list.
  if ((lit.flags & with_keywords) != 0) s.keywords.assign(preference_words.begin(), preference_words.end());
  for (const std::string_view chord : lit.keys) {
    // A row may fill none, one or both slots of `Keys`. Without this test "file.new" would get
    // "Cmd+N" and a second, blank chord.
    if (!chord.empty()) s.keys.push_back(chord);
  }
  s.scope = lit.scope;
  s.effect = lit.effect;
  s.headless = lit.headless;
  // True for every row, including those a teller may not run; these are held back by `window_only`
  // further down.
  s.agents = true;
  // The flag is worded as a refusal and the field as a permission, hence the test against 0:
  // "app.command_search" has the bit set and comes out false, the others come out true.
  s.palette = (lit.flags & not_in_palette) == 0;
  s.locked = false;
  // 1 is the radio style and 0 the ordinary mark. This sets just the look; whether the row is
  // marked at all comes from `bodies::checked`.
  s.check_style = (lit.flags & radio) != 0 ? 1 : 0;
  // Has to come before `not_while_typing`, which is worked out from it. For "edit.paste", flags 2
  // & 2 is not 0, so this is true and the next is false; for "edit.delete", which is `plain`, it
  // is the other way round.
  s.edits_text = (lit.flags & in_dialogs) != 0;
  // Greying the rows that serve text fields while one has the keyboard would take undo
  // and paste from the field itself.
  s.not_while_typing = !s.edits_text;
  // Fetched once for all three parts, which are then moved out of this local. Nothing may read
  // `schemas` after the three lines below.
  RowSchemas schemas = schemas_of(lit.id);
  s.params = std::move(schemas.params);
  s.reply = std::move(schemas.reply);
  s.examples = std::move(schemas.examples);
  // From the row's `runs` column, so its reason both refuses a run and greys the row.
  s.enabled = check_of(lit.runs, lit.id);
  // From the `menus` column. It must be set before the last step of this function, which copies it
  // into `told_enabled` for undo and redo; moved below that, the copy would be taken from a field
  // not yet filled.
  s.menu_enabled = check_of(lit.menus, lit.id);
  // Asked for on every row, whether or not it has the `radio` flag, since plain rows such as
  // "view.guides.lock" can have a mark too.
  s.checked = bodies::checked(lit.id);
  s.live_label = bodies::label(lit.id);
  s.run_fn = run_of(lit.id);
  // Two sources are joined: the ids `bodies::refuses_told` knows and the command search named
  // here. Someone looking for why a teller can't run a row has to look at both.
  s.window_only = bodies::refuses_told(lit.id) || lit.id == "app.command_search";
  // Where the menus' reason means a run would change nothing, a teller hears it instead
  // of a run that did nothing.
  if (std::ranges::find(idle_when_greyed, lit.id) != idle_when_greyed.end()) s.told_enabled = s.menu_enabled;
  // For "edit.undo", `runs` is `none` and `menus` is `row`, so `enabled` carries no condition
  // while `menu_enabled` and `told_enabled` both hold the row's predicate. A person's key press
  // isn't refused by the table, but a teller hears that there is nothing to undo.
  return s;
}

// Lays a member's own id, label and chord over what its family shares, giving the same `Lit` a
// literal row would be. From here on, families and single rows go through the same `spec_of`.
Lit member_of(const Shape& shape, std::string_view id, std::string_view label, std::string_view chord) {
  // Filled by position, so the values must follow the order of `Lit`'s fields. Several neighbours
  // have the same type (id, label, help, group, icon), and two of them swapped would still
  // compile. The second key slot is left empty: a family member has one chord at most.
  return Lit{id,           label,        shape.help,     shape.group, "",         Keys{chord, {}},
             shape.scope,  shape.effect, shape.headless, shape.flags, shape.runs, shape.menus};
}

// Works for any list whose items have an `id` and a `label`. The chord comes through a function of
// its own, so a family can go without chords while using the same loop.
template <class Members, class Chord>
void expand(std::vector<Spec>& out, const Shape& shape, const Members& members, Chord chord_of) {
  // Members are added in the order of their constant table, so reordering that table reorders the
  // registry's list too.
  for (const auto& m : members) out.push_back(spec_of(member_of(shape, m.id, m.label, chord_of(m))));
}

// Appends a family's rows at the point where the family stands among `rows`. It picks the member
// table and the shape that belong together and hands them to the template above; the nudges have
// their own loop because their help differs within the family.
void expand(std::vector<Spec>& out, Family family) {
  // Makes a `string_view` of whatever type the member tables hold their chord in, so both helpers
  // give `member_of` the same type.
  const auto chord = [](const auto& m) { return std::string_view(m.chord); };
  // Gives an empty chord, which `spec_of` then leaves out, so the snap rows end up with no keys.
  const auto none = [](const auto&) { return std::string_view(); };
  // Has no default, so a compiler that checks enum switches can point out a new family without a
  // case. Such a family would otherwise add no rows at all.
  switch (family) {
    case Family::nudges:
      // Depends on the order of `nudges`: four near ones, then four far ones. Index 3 is
      // "edit.nudge.down" and gets the 0.1 mm text; index 4 is "edit.nudge.left_far" and gets the
      // 1 mm one. A nudge put in the middle would move that border.
      for (std::size_t i = 0; i < nudges.size(); ++i) {
        // A copy, because the shared shape is a constant and its help changes from one member to
        // the next.
        Shape shape = nudge_shape;
        shape.help = i < 4 ? near_nudge_help : far_nudge_help;
        out.push_back(spec_of(member_of(shape, nudges[i].id, nudges[i].label, nudges[i].chord)));
      }
      return;
    case Family::aligns: expand(out, align_shape, align_edges, chord); return;
    case Family::angles: expand(out, angle_shape, angle_steps, chord); return;
    case Family::jumps: expand(out, jump_shape, jumps, chord); return;
    case Family::widths: expand(out, width_shape, widths, chord); return;
    case Family::kerns: expand(out, kern_shape, kerns, chord); return;
    case Family::shows: expand(out, show_shape, view_items, chord); return;
    // The one family that passes `none`; the others pass `chord`.
    case Family::snaps: expand(out, snap_shape, snap_targets, none); return;
    case Family::tabs: expand(out, tab_shape, tab_rows, chord); return;
    case Family::tools: expand(out, tool_shape, tools, chord); return;
    case Family::steps: expand(out, step_shape, steps, chord); return;
  }
}

// The number of selected things in the design in front. `any`, `one` and `two` all count through
// this, so they can't disagree about what is selected.
std::size_t selected(const App& app) { return app.front.selection.size(); }

// Follows the registry's way of answering: no value means the command is available, a value is the
// sentence saying why not. Read as a yes or no it is the reverse of what one may expect, as a
// filled answer means no.
std::optional<std::string> unless(bool available, std::string_view sentence) {
  if (available) return std::nullopt;
  // An owned string, so the answer doesn't depend on how long the caller's text lives.
  return std::string(sentence);
}

}  // namespace table_detail
}  // namespace

// Walks `rows` from top to bottom and turns each entry into one spec, or a family into several, so
// the registry's order is the written order with the families opened up in place. It makes a new
// table on every call; code that wants the shared one goes through `registry`.
Table build() {
  using namespace table_detail;
  std::vector<Spec> specs;
  // Room set aside so that the list needn't grow while it is filled. It is not a limit or a check:
  // with more rows than this the vector grows by itself.
  specs.reserve(195);
  for (const Entry& entry : rows) {
    if (const auto* lit = std::get_if<Lit>(&entry)) {
      // The entry is a row written out in full and gives exactly one spec.
      specs.push_back(spec_of(*lit));
    } else {
      // An `Entry` holds either a `Lit` or a `Family`, so once the first is ruled out this
      // `std::get` can't throw. A third alternative in the variant would need a branch of its own
      // here.
      expand(specs, std::get<Family>(entry));
    }
  }
  // The specs are moved into the table, so `specs` is spent after this.
  return Table(std::move(specs));
}

// The reference stays good until the program ends, which `attach` relies on when it stores the
// table's address in the app.
const Table& registry() {
  // Built once under the language's one-time guarantee, then only read.
  static const Table table = build();
  return table;
}

// The plainest of three selection checks that share one pattern. With nothing selected this gives
// its sentence; with one object or more it gives no value, meaning available.
std::optional<std::string> any(const App& app) {
  return table_detail::unless(table_detail::selected(app) > 0, "Select something first");
}

// Exactly one: with three objects selected it answers "Select one object", though `any` and `two`
// would both let the row through.
std::optional<std::string> one(const App& app) {
  return table_detail::unless(table_detail::selected(app) == 1, "Select one object");
}

// No upper limit: two objects pass and so do fifty, while none or one gets the sentence.
std::optional<std::string> two(const App& app) {
  return table_detail::unless(table_detail::selected(app) >= 2, "Select two or more objects");
}

// Builds the convert choices for the one selected object by the kind of its shape. A closed path
// gives "object.convert.area" and then "object.convert.stitches"; an open one gives
// "object.convert.column" and then the stitches. The menu therefore offers fewer conversions than
// the table has rows, and the rows' own check, `one`, looks at the count and not at the kind.
std::vector<menu::Def> convert_defs(const App& app) {
  const design::EmbObject* object = the_one(app);
  // Returns a note in place of commands, so the menu isn't blank and `object` is not followed when
  // null. The sentence is the same as the one `one` gives.
  if (object == nullptr) return {menu::Note{"Select one object"}};
  std::vector<menu::Def> out;
  // The ids are plain text that must match rows of the table; the compiler doesn't check that they
  // do.
  const auto add = [&](std::string_view id) { out.emplace_back(menu::Cmd{id}); };
  // Set inside the visit and read after it, because "object.convert.stitches" closes the list for
  // every kind but the one that is stitches already.
  bool plain_stitches = false;
  std::visit(
      [&](const auto& shape) {
        using S = std::decay_t<decltype(shape)>;
        // `S` has been through `decay_t`, and it must be: `shape` is a const reference, and
        // compared as such it would equal none of the types below, so every object would land in
        // the last branch.
        if constexpr (std::is_same_v<S, design::Path>) {
          // An outline has to be closed to have an inside to fill; an open line is offered the
          // satin column instead.
          add(shape.closed ? "object.convert.area" : "object.convert.column");
        } else if constexpr (std::is_same_v<S, design::Column>) {
          add("object.convert.area");
        } else if constexpr (std::is_same_v<S, design::Area>) {
          // An area is the one kind given two conversions of its own, so with the stitches its
          // list has three entries.
          add("object.convert.run_outlines");
          add("object.convert.satin_borders");
        } else if constexpr (std::is_same_v<S, design::Text>) {
          add("object.convert.letters");
        } else {
          // Takes every kind not named above. A new shape type added to the variant would compile
          // and land here, and its menu would say it is plain stitches already, so it needs a
          // branch of its own.
          plain_stitches = true;
        }
      },
      static_cast<const design::Shape::variant&>(object->shape));
  // The cast names the variant that `design::Shape` is built on, so that `std::visit` works on
  // that type directly. Being a cast to a reference, it copies nothing.
  if (plain_stitches) {
    // This note is then the whole list, as the branch that sets the flag adds no command.
    out.emplace_back(menu::Note{"Already plain stitches"});
  } else {
    add("object.convert.stitches");
  }
  // Not empty on any path: there is a note, or at least the conversion to stitches.
  return out;
}

// Connects an app to the shared table: its rows, its chords and the function that runs a command
// for a person. The keymap is set up from `app.library`, so the person's shortcuts must have been
// read into the library before this is called.
void attach(App& app) {
  const Table& table = registry();
  // A pointer to the one static table, which the app doesn't own and mustn't delete. Several apps
  // can point at it, as it is only read.
  app.key_rows = &table;
  // The table's chords, then the person's; refused entries keep their defaults.
  app.keymap = table.keymap();
  (void)app.keymap.load(app.library.shortcuts_keys);
  // A person's run that fails says why, where a teller would have read the sentence.
  app.run_command = [&table](App& a, std::string_view id) {
    // Called with an empty object, so a command run this way has no parameters and its body has to
    // ask the person or use the selection. `Origin::Window` marks the run as a person's and not a
    // teller's, which is what the told rules go by.
    auto ran = table.run_inner(a, id, zorl::commands::registry::detail::empty_object(),
                               zorl::commands::registry::Origin::Window);
    // Only failure is shown here. A run that succeeds gets no message from this function, and its
    // reply is let go.
    if (!ran) a.toast_err(ran.error().text());
  };
}

}  // namespace commands
}  // namespace tavelo::app

// The one instance of the command table's members (app.hpp declares it for every other unit).
template class zorl::commands::registry::Registry<tavelo::app::App>;
