// The command rows' closures: run bodies that read parameters, told bodies, enabled
// predicates, check marks and labels, each with its exact words.
#include "app/state/auto/auto_state.hpp"
#include "app/state/canvas/canvas_state.hpp"
#include "app/state/commands/bodies.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/state/documents/artwork.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/production/worksheet.hpp"
#include "app/state/properties/selection_edits.hpp"
#include "app/state/shapes/shape_edits.hpp"
#include "app/state/shapes/simplify_upgrade.hpp"
#include "ops/align.hpp"
#include "ops/units.hpp"
#include "app/state/commands/command_params.hpp"
#include "app/state/panels/sewout_player.hpp"
#include "app/state/commands/told.hpp"
#include "zorl/core/utf8.hpp"
#include "ops/snapping.hpp"
#include "app/state/commands/exec.hpp"
#include "app/state/commands/frame_jobs.hpp"
#include "autodigitize/digitize/digitize.hpp"
#include "app/state/commands/key_dispatch.hpp"
#include "app/state/canvas/arrange.hpp"
#include "app/state/core/clipboard.hpp"
#include "app/state/documents/files.hpp"

namespace tavelo::app {
namespace bodies {

namespace {
namespace bodies_detail {

using zorl::commands::registry::Json;
using zorl::commands::registry::Origin;
using zorl::commands::registry::Reply;
using zorl::commands::registry::Value;
using Tag = MenuAction::Tag;
using Reason = std::optional<std::string>;

// ---- the rows that carry one action ----

struct ActionRow {
  std::string_view id;
  MenuAction action;
  // True for an action that needs the window: run then wraps it with dialog instead of does, and
  // refuses_told answers true for its id.
  bool window_only = false;
};

constexpr MenuAction show(menu::Show s) { return MenuAction::show(s); }
constexpr MenuAction snap(menu::SnapTo s) { return MenuAction::snap_to(s); }

// One table serves run, action_of, refuses_told and checked. A row added here gets its body and
// its told refusal at once, and checked finds the show, snap, align-target and role rows by their
// action's tag. Ids have to be unique, because lookups stop at the first match. Conditions are
// kept apart, in enabled, under the same ids.
constexpr std::array action_rows{
    // File
    ActionRow{"file.new", Tag::NewDesign},
    ActionRow{"file.clear_recent", Tag::ClearRecent},
    ActionRow{"file.open_sample", Tag::Samples, true},
    ActionRow{"file.close", Tag::CloseDesign, true},
    ActionRow{"file.print_worksheet", Tag::PrintWorksheet, true},
    ActionRow{"app.quit", Tag::Quit, true},
    // Edit
    ActionRow{"edit.undo", Tag::Undo},
    ActionRow{"edit.redo", Tag::Redo},
    ActionRow{"edit.copy_settings", Tag::CopySettings},
    ActionRow{"edit.paste_settings", Tag::PasteSettings},
    ActionRow{"edit.take_settings", Tag::TakeSettings},
    ActionRow{"edit.duplicate", Tag::Duplicate},
    ActionRow{"edit.move_by", Tag::MoveBy, true},
    ActionRow{"edit.delete", Tag::Delete},
    ActionRow{"edit.select_all", Tag::SelectAll},
    ActionRow{"object.group", Tag::Group},
    ActionRow{"object.ungroup", Tag::Ungroup},
    // Arrange
    ActionRow{"object.align_to.selection", MenuAction::align_target(ops::AlignTarget::Selection)},
    ActionRow{"object.align_to.key", MenuAction::align_target(ops::AlignTarget::Key)},
    ActionRow{"object.align_to.hoop", MenuAction::align_target(ops::AlignTarget::Hoop)},
    ActionRow{"object.align.left", MenuAction::align(ops::AlignTo::Left)},
    ActionRow{"object.align.centres_across", MenuAction::align(ops::AlignTo::CentresAcross)},
    ActionRow{"object.align.right", MenuAction::align(ops::AlignTo::Right)},
    ActionRow{"object.align.top", MenuAction::align(ops::AlignTo::Top)},
    ActionRow{"object.align.centres_down", MenuAction::align(ops::AlignTo::CentresDown)},
    ActionRow{"object.align.bottom", MenuAction::align(ops::AlignTo::Bottom)},
    ActionRow{"object.space.across", Tag::SpaceAcross},
    ActionRow{"object.space.down", Tag::SpaceDown},
    ActionRow{"object.gaps.across", MenuAction::equal_gaps(true)},
    ActionRow{"object.gaps.down", MenuAction::equal_gaps(false)},
    ActionRow{"object.space_by_gap", Tag::SpaceByGap, true},
    // Object
    ActionRow{"object.array", Tag::ArraySheet, true},
    ActionRow{"object.edit_original", Tag::EditOriginal},
    ActionRow{"object.skip_copy", Tag::SkipCopy},
    ActionRow{"object.detach_copies", Tag::DetachCopies},
    ActionRow{"object.stage_together", Tag::StageTogether},
    ActionRow{"object.unstage", Tag::Unstage},
    ActionRow{"object.combine.union", MenuAction::combine(CombineOp::Union)},
    ActionRow{"object.combine.subtract", MenuAction::combine(CombineOp::Subtract)},
    ActionRow{"object.combine.intersect", MenuAction::combine(CombineOp::Intersect)},
    ActionRow{"object.combine.exclude", MenuAction::combine(CombineOp::Exclude)},
    ActionRow{"object.combine.with_holes", Tag::CombineWithHoles},
    ActionRow{"object.break_apart", Tag::BreakApart},
    ActionRow{"object.remove_overlaps", Tag::RemoveOverlaps, true},
    ActionRow{"object.offset", Tag::Offset, true},
    ActionRow{"object.simplify", Tag::Simplify, true},
    ActionRow{"object.upgrade_curves", Tag::UpgradeCurves, true},
    ActionRow{"path.split", Tag::Split},
    ActionRow{"path.join", Tag::Join},
    ActionRow{"path.close", Tag::ClosePath},
    ActionRow{"path.harmonize", Tag::Harmonize},
    ActionRow{"path.reverse", Tag::Reverse},
    ActionRow{"path.continue", Tag::ContinueDrawing},
    ActionRow{"object.convert.area", MenuAction::convert(ConvertKind::Area)},
    ActionRow{"object.convert.column", MenuAction::convert(ConvertKind::Column)},
    ActionRow{"object.convert.run_outlines", MenuAction::convert(ConvertKind::RunOutlines)},
    ActionRow{"object.convert.satin_borders", MenuAction::convert(ConvertKind::SatinBorders)},
    ActionRow{"object.convert.letters", MenuAction::convert(ConvertKind::Letters)},
    ActionRow{"object.convert.stitches", MenuAction::convert(ConvertKind::Stitches)},
    ActionRow{"satin.from_shape", Tag::SatinFromShape},
    ActionRow{"satin.two_edges", Tag::SatinTwoEdges},
    ActionRow{"satin.centre_line", Tag::SatinCentreLine},
    ActionRow{"object.branch", Tag::Branch},
    ActionRow{"object.stop_branching", Tag::StopBranching},
    ActionRow{"object.role.sewn", MenuAction::role(RoleChoice::Sewn)},
    ActionRow{"object.role.cut_line", MenuAction::role(RoleChoice::CutLine)},
    ActionRow{"object.role.reference", MenuAction::role(RoleChoice::Reference)},
    ActionRow{"object.hold_references", Tag::HoldReferences},
    ActionRow{"object.new_patch", Tag::NewPatch, true},
    // Design
    ActionRow{"design.centre", Tag::CentreDesign},
    ActionRow{"design.optimize", Tag::OptimizeOrder},
    ActionRow{"design.check", Tag::CheckDesign},
    ActionRow{"design.threads", Tag::ThreadsSheet, true},
    ActionRow{"design.personalize", Tag::PersonalizeSheet, true},
    ActionRow{"design.library", Tag::LibrarySheet, true},
    ActionRow{"design.regenerate", Tag::Regenerate},
    // View
    ActionRow{"view.fit_hoop", Tag::FitHoop},
    ActionRow{"view.fit_design", Tag::FitDesign},
    ActionRow{"view.fit_selection", Tag::FitSelection},
    ActionRow{"view.previous", Tag::PreviousView},
    ActionRow{"view.show.stitches", show(menu::Show::Stitches)},
    ActionRow{"view.show.thread_shading", show(menu::Show::ThreadShading)},
    ActionRow{"view.show.sewing_stages", show(menu::Show::SewingStages)},
    ActionRow{"view.show.penetrations", show(menu::Show::Penetrations)},
    ActionRow{"view.show.jumps", show(menu::Show::Jumps)},
    ActionRow{"view.show.commands", show(menu::Show::Commands)},
    ActionRow{"view.show.density", show(menu::Show::Density)},
    ActionRow{"view.show.angles", show(menu::Show::Angles)},
    ActionRow{"view.show.outlines", show(menu::Show::Outlines)},
    ActionRow{"view.show.grid", show(menu::Show::Grid)},
    ActionRow{"view.show.rulers", show(menu::Show::Rulers)},
    ActionRow{"view.show.distances", show(menu::Show::Distances)},
    ActionRow{"view.show.curvature", show(menu::Show::Curvature)},
    ActionRow{"view.show.artwork", show(menu::Show::Artwork)},
    ActionRow{"view.show.wooden_hoop", show(menu::Show::WoodenHoop)},
    ActionRow{"view.show.floating_bar", show(menu::Show::FloatingBar)},
    ActionRow{"view.show.guides", show(menu::Show::Guides)},
    ActionRow{"view.snap", show(menu::Show::Snapping)},
    ActionRow{"view.snap_to.grid", snap(menu::SnapTo::Grid)},
    ActionRow{"view.snap_to.points", snap(menu::SnapTo::Points)},
    ActionRow{"view.snap_to.objects", snap(menu::SnapTo::Objects)},
    ActionRow{"view.snap_to.hoop", snap(menu::SnapTo::Hoop)},
    ActionRow{"view.snap_to.guides", snap(menu::SnapTo::Guides)},
    ActionRow{"view.snap_to.art", snap(menu::SnapTo::Art)},
    ActionRow{"view.guides.add", Tag::AddGuide, true},
    ActionRow{"view.guides.lock", Tag::LockGuides},
    ActionRow{"view.guides.clear", Tag::ClearGuides},
    ActionRow{"view.reset_panels", Tag::ResetPanels},
    ActionRow{"view.larger", Tag::Larger},
    ActionRow{"view.smaller", Tag::Smaller},
    ActionRow{"view.actual_size", Tag::ActualSize},
    // Window
    ActionRow{"window.next_design", Tag::NextDesign},
    ActionRow{"window.previous_design", Tag::PreviousDesign},
    ActionRow{"window.move_tab_left", Tag::MoveTabLeft},
    ActionRow{"window.move_tab_right", Tag::MoveTabRight},
    // Help
    ActionRow{"help.setup_guide", Tag::SetupGuide, true},
    ActionRow{"help.tutorials", Tag::Tutorials, true},
    ActionRow{"help.limits", Tag::Limits, true},
    ActionRow{"help.support_file", Tag::SupportFile, true},
    ActionRow{"app.check_updates", Tag::CheckUpdates, true},
    ActionRow{"app.preferences", Tag::Preferences, true},
};

// Null for an id the table does not hold, which callers use to move on to other kinds of row. A
// found pointer leads into the constant table, so it stays valid.
const ActionRow* action_row(std::string_view id) {
  const auto* found = std::ranges::find(action_rows, id, &ActionRow::id);
  return found == action_rows.end() ? nullptr : found;
}

// ---- shared pieces of the bodies ----

std::string opens_a_dialog(const Call& call) {
  return std::string(call.id) + " opens a dialog: it runs from the window";
}

// Puts the text on the error side of the Reply, so a body can refuse with a plain return.
Reply refuse(std::string text) { return std::unexpected(std::move(text)); }

// Runs `body` as `told` does for the call's origin and answers `answer()` on success.
template <class Body, class Answer>
Reply through_told(App& app, const Call& call, Body&& body, Answer&& answer) {
  if (auto failure = zorl::commands::told::told(app, call, std::forward<Body>(body)))
    return refuse(std::move(*failure));
  // Asked for after the body has run, because answers read the state it leaves behind, such as the
  // front tab's name or the new number of objects.
  return answer();
}

Json nothing() { return Json(); }

std::filesystem::path path_of(std::string_view text) { return std::filesystem::path(std::string(text)); }

// The system reads a name only up to its first NUL, so a told path holding one would
// open another file than the one named: "a.tavel\0.svg" would read a.tavel as a picture.
Reason nul_in_read_path(const Call& call, std::string_view text) {
  // Only told calls are tested; a path from the window passes through. The view's own length is
  // searched, so text after the NUL is seen too.
  if (call.origin != Origin::Told || text.find('\0') == std::string_view::npos) return std::nullopt;
  return std::string(call.id) + " can't read a path with a NUL character in it";
}

// JSON text has to be UTF-8, while the bytes of a file name need not be, so a path goes through
// the lossy conversion before it enters a reply.
std::string path_text(const std::filesystem::path& path) { return zorl::core::utf8::lossy(path.string()); }

std::size_t objects_now(const App& app) { return app.front.design.objects.size(); }

Json objects_brought_in(const App& app, std::size_t before) {
  const std::size_t after = objects_now(app);
  Value reply = Value::object();
  // The counts are unsigned, so a design that ended up with fewer objects would wrap to a huge
  // number; it answers 0 instead. From 12 objects to 15 the reply says 3.
  reply["objects"] = after > before ? after - before : 0;
  return Json(std::move(reply));
}

// The body of a row with an optional "path": with it, `work` through `told` and the
// reply `answer` gives; without it, the dialog refusal for a teller and the row's
// action for the window.
template <class Work, class Answer>
Spec::RunFn path_row(MenuAction without, Work work, Answer answer) {
  // The three arguments are captured by value because the returned function outlives this call.
  // The lambdas inside it may capture by reference, as through_told is done with them before it
  // returns.
  return [without, work, answer](App& app, const Call& call) -> Reply {
    const std::optional<std::string_view> text = text_param(call, "path");
    if (!text) {
      if (call.origin == Origin::Told) return refuse(opens_a_dialog(call));
      exec(app, without);
      return nothing();
    }
    if (Reason nul = nul_in_read_path(call, *text)) return refuse(std::move(*nul));
    const std::filesystem::path path = path_of(*text);
    // Counted before the work, since objects_brought_in subtracts this from the count afterwards.
    // Rows whose reply does not need it ignore the argument.
    const std::size_t before = objects_now(app);
    return through_told(
        app, call, [&](App& a) { work(a, path); }, [&] { return answer(app, before); });
  };
}

// The shapes "file.export_cut_lines" writes: the selection, else every applique and
// cut line of the design.
std::vector<ObjectId> cut_shapes(const App& app) {
  // A selection is taken as it stands, whatever its objects are; the search for cut lines and
  // appliques runs only when nothing is selected. The result can be empty, which the export body
  // turns into a refusal.
  if (!app.front.selection.empty()) return app.front.selection;
  std::vector<ObjectId> shapes;
  for (const design::EmbObject& object : app.front.design.objects) {
    const bool cut_line = object.role && object.role->kind == design::RoleKind::CutLine;
    if (cut_line || object.style == Style::Applique) shapes.push_back(object.id);
  }
  return shapes;
}

bool has_artwork(const App& app) { return app.front.design.backdrop.has_value(); }

// Without a window nothing else runs until the front document's job lands, so it lands
// within the told run: what the digitizer said (nothing made, and why) is then its answer
// instead of a notice no agent reads. A job that outlasts the wait lands by the next request.
void land_front_job(App& app) {
  // The longest wait is ten minutes. It is measured on the steady clock, so a change of the
  // system's time neither shortens nor stretches it.
  constexpr auto most = std::chrono::seconds(600);
  constexpr auto poll = std::chrono::milliseconds(5);
  if (app.host == nullptr) return;
  const auto deadline = std::chrono::steady_clock::now() + most;
  // Polled once before the loop, so a job that has already finished lands without a sleep. The
  // loop then ends when the front document has no job left or the deadline has passed.
  poll_jobs(app, *app.host);
  while (app.front.job && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(poll);
    poll_jobs(app, *app.host);
  }
}

// Why the front artwork gives nothing to sew, as the told auto-digitize says it: the
// digitizer's reason and what to bring in instead.
Reason blank_artwork(const App& app) {
  // No value means either that the artwork has something to sew or that it can't be judged, for
  // want of options or artwork. In both cases the caller goes on to start the job.
  const std::optional<autodigitize::AutoOpts> opts = auto_opts(app);
  if (!opts || !app.front.artwork) return std::nullopt;
  std::optional<std::string> reason = autodigitize::blank_reason(app.front.artwork->pixels(), *opts);
  if (!reason) return std::nullopt;
  // The reason becomes a clause inside a longer sentence, so it loses its full stop and its
  // capital: "The page is empty." turns into "the page is empty".
  if (reason->ends_with('.')) reason->pop_back();
  // Tested after the full stop is gone, because a reason of just "." is empty by now and front()
  // on an empty string is undefined.
  if (reason->empty()) return std::nullopt;
  char& first = reason->front();
  // Only the ASCII capitals are shifted, which leaves the first byte of any multi-byte character
  // intact.
  if (first >= 'A' && first <= 'Z') first = static_cast<char>(first - 'A' + 'a');
  return "design.auto_digitize has nothing to sew: " + *reason +
         "; bring in a picture with shapes to sew with file.import_artwork and a path";
}

Host* window_of(App& app) { return app.host; }

// ---- the bodies with parameters ----

Spec::RunFn open_body() {
  return path_row(
      Tag::OpenDialog,
      [](App& app, const std::filesystem::path& path) {
        if (Host* window = window_of(app)) open_project(app, path, *window);
      },
      [](const App& app, std::size_t) {
        Value reply = Value::object();
        // Read after the project has been opened, so it names the tab that is in front by then.
        reply["design"] = app.front.tab_name();
        return Json(std::move(reply));
      });
}

Spec::RunFn open_recent_body() {
  return [](App& app, const Call& call) -> Reply {
    // Places count from 0, and a call without an index means the first recent design.
    const std::uint64_t index = count_param(call, "index").value_or(0);
    const std::size_t n = app.library.recent.size();
    // With 3 recent designs the last valid index is 2, so a told 3 is refused with the number
    // there are. The window's calls are not tested here and go straight to the action.
    if (call.origin == Origin::Told && index >= n) {
      return refuse("File ▸ Open recent has " + std::to_string(n) + (n == 1 ? " design" : " designs"));
    }
    return through_told(
        app, call, [&](App& a) { exec(a, MenuAction::open_recent(index)); }, nothing);
  };
}

// The window runs the ordinary Save action. A told save has nobody to ask for a place, so it
// writes to the path the design already has and is refused when there is none.
Spec::RunFn save_body() {
  return [](App& app, const Call& call) -> Reply {
    if (call.origin == Origin::Window) {
      exec(app, Tag::Save);
      return nothing();
    }
    if (!app.front.path) return refuse("a design never saved asks where: give file.save_as a path");
    // A copy, so that save_project_to is not handed a reference into the document whose path it
    // may set.
    const std::filesystem::path own = *app.front.path;
    return through_told(
        app, call, [&](App& a) { save_project_to(a, own); }, nothing);
  };
}

Spec::RunFn save_as_body() {
  return path_row(
      Tag::SaveAs, [](App& app, const std::filesystem::path& path) { save_project_to(app, path); },
      [](const App& app, std::size_t) {
        Value reply = Value::object();
        // Takes the document's path after the save and not the parameter, so the reply tells where
        // the design now lives, or null if it has no path.
        reply["path"] = app.front.path ? Value(path_text(*app.front.path)) : Value(nullptr);
        return Json(std::move(reply));
      });
}

// Written out instead of using path_row because a told import gets its reply from
// import_artwork_for_agent. The window may pass a path too, which skips the dialog.
Spec::RunFn import_artwork_body() {
  return [](App& app, const Call& call) -> Reply {
    const std::optional<std::string_view> text = text_param(call, "path");
    if (call.origin == Origin::Told) {
      if (!text) return refuse(opens_a_dialog(call));
      if (Reason nul = nul_in_read_path(call, *text)) return refuse(std::move(*nul));
      return app.import_artwork_for_agent(call, *text);
    }
    if (!text) {
      exec(app, Tag::ImportArtwork);
    } else {
      open_artwork(app, path_of(*text), *app.host);
    }
    return nothing();
  };
}

// Only a told call reads the path; the window gets the export sheet whether or not one was given.
Spec::RunFn export_body() {
  return [](App& app, const Call& call) -> Reply {
    if (call.origin == Origin::Told) {
      const std::optional<std::string_view> text = text_param(call, "path");
      if (!text) return refuse(opens_a_dialog(call));
      return app.export_for_agent(call, *text);
    }
    exec(app, Tag::ExportSheet);
    return nothing();
  };
}

Spec::RunFn export_cut_lines_body() {
  return [](App& app, const Call& call) -> Reply {
    const std::optional<std::string_view> text = text_param(call, "path");
    if (!text) {
      if (call.origin == Origin::Told) return refuse(opens_a_dialog(call));
      exec(app, Tag::ExportCutLines);
      return nothing();
    }
    // Settled once, before the write, so the list that is written and the number in the reply are
    // the same. The empty list is refused for both origins, since a path was given and no dialog
    // would explain it.
    const std::vector<ObjectId> shapes = cut_shapes(app);
    if (shapes.empty()) return refuse("Select the shapes to cut, or add an applique or a cut line.");
    const std::filesystem::path path = path_of(*text);
    return through_told(
        app, call, [&](App& a) { write_cut_lines(a, path, shapes); },
        [&] {
          Value reply = Value::object();
          reply["shapes"] = shapes.size();
          return Json(std::move(reply));
        });
  };
}

// The window gets the sheet, or the picture picker when there is no artwork yet. A told call
// checks for artwork first, then for a blank page, and only then starts the job, so a job is not
// started for a case that can be explained beforehand.
Spec::RunFn auto_digitize_body() {
  return [](App& app, const Call& call) -> Reply {
    if (call.origin == Origin::Window) {
      if (has_artwork(app)) {
        app.open_sheet(SheetKind::AutoDigitize);
      } else {
        pick_artwork(app);
      }
      return nothing();
    }
    if (!has_artwork(app)) {
      return refuse(
          "design.auto_digitize needs artwork behind the design: bring a picture in with file.import_artwork and a "
          "path");
    }
    // A blank page would start a job that makes nothing; bridged to the window, the agent
    // would then read a design without objects and no reason. It is told at once.
    if (Reason blank = blank_artwork(app)) return refuse(std::move(*blank));
    return through_told(
        app, call,
        [](App& a) {
          start_auto_digitize(a);
          // With a window the call returns while the job is still running. Headless, it waits
          // here, because land_front_job does the polling that brings the result in.
          if (a.headless) land_front_job(a);
        },
        [&] {
          Value reply = Value::object();
          // True means the job is still under way, as it usually is with a window. After a
          // headless run it is false, unless the job outlasted the wait.
          reply["digitizing"] = app.front.job.has_value();
          return Json(std::move(reply));
        });
  };
}

Spec::RunFn appearance_body() {
  return [](App& app, const Call& call) -> Reply {
    const std::optional<std::string_view> mode = text_param(call, "mode");
    if (!mode) {
      if (call.origin == Origin::Told) return refuse(opens_a_dialog(call));
      exec(app, Tag::AppearancePage);
      return nothing();
    }
    // Only the exact lower-case words choose; "Dark" is the system's mode.
    production::Appearance chosen = production::Appearance::System;
    if (*mode == "light") chosen = production::Appearance::Light;
    if (*mode == "dark") chosen = production::Appearance::Dark;
    exec(app, MenuAction::appearance(chosen));
    return nothing();
  };
}

Spec::RunFn show_design_body() {
  return [](App& app, const Call& call) -> Reply {
    // A call without an index shows the design at place 0. The check mark for the same row is
    // stricter and stays off when its index is missing.
    exec(app, MenuAction::show_design(count_param(call, "index").value_or(0)));
    return nothing();
  };
}

Spec::RunFn key_object_body() {
  return [](App& app, const Call& call) -> Reply {
    exec(app, MenuAction::key_object(count_param(call, "id").value_or(0)));
    return nothing();
  };
}

// One body serves both directions, 1 for the next point and -1 for the previous. The reply carries
// step_key's own answer, so a teller can see whether the step took place.
Spec::RunFn step_body(int direction) {
  return [direction](App& app, const Call&) -> Reply {
    Value reply = Value::object();
    reply["stepped"] = step_key(app, direction);
    return Json(std::move(reply));
  };
}

Spec::RunFn command_search_body() {
  return [](App& app, const Call& call) -> Reply {
    if (call.origin == Origin::Told) return refuse(opens_a_dialog(call));
    app.command_search_open = true;
    return nothing();
  };
}

// ---- told bodies ----

template <class Body>
Spec::RunFn told_body(Body body) {
  // Adapts a body that needs only the App to the two arguments telling passes. The call is
  // dropped, so rows built this way can't read parameters.
  return zorl::commands::told::telling<App>([body](App& app, const Call&) { body(app); });
}

void paste_body(App& app) {
  // Takes the text and clears it in one step, so it serves a single paste; a later paste that
  // brings no text runs the ordinary action instead of meeting the old one.
  const std::optional<std::string> text = std::exchange(app.press_text, std::nullopt);
  if (!text) {
    exec(app, Tag::Paste);
    return;
  }
  // A paste event's text that the object clipboard did not put there came from another
  // program; the text fields take it themselves.
  if (held_clip(app) && held_clip(app)->text == text) paste(app);
}

// A direction and a distance, multiplied when the row runs: "edit.nudge.up_far" has dy -1.0 and
// step 1.0 and so moves by (0, -1). Up is negative because y grows downwards.
struct Nudge {
  std::string_view id;
  double dx;
  double dy;
  double step;
};
constexpr std::array nudges{
    Nudge{"edit.nudge.left", -1.0, 0.0, 0.1},     Nudge{"edit.nudge.right", 1.0, 0.0, 0.1},
    Nudge{"edit.nudge.up", 0.0, -1.0, 0.1},       Nudge{"edit.nudge.down", 0.0, 1.0, 0.1},
    Nudge{"edit.nudge.left_far", -1.0, 0.0, 1.0}, Nudge{"edit.nudge.right_far", 1.0, 0.0, 1.0},
    Nudge{"edit.nudge.up_far", 0.0, -1.0, 1.0},   Nudge{"edit.nudge.down_far", 0.0, 1.0, 1.0},
};

// Pairs a row's id with the one value that sets it apart from its neighbours. A table of these
// lets run build a whole family from one body, and lets enabled and checked recognise the family
// through step_of.
template <class T>
struct Step {
  std::string_view id;
  T value;
};
constexpr std::array<Step<double>, 4> angle_steps{{
    {"object.angle.minus", -1.0},
    {"object.angle.plus", 1.0},
    {"object.angle.minus_far", -15.0},
    {"object.angle.plus_far", 15.0},
}};
constexpr std::array<Step<double>, 4> width_steps{{
    {"satin.narrower", -0.1},
    {"satin.wider", 0.1},
    {"satin.narrower_far", -0.5},
    {"satin.wider_far", 0.5},
}};
constexpr std::array<Step<double>, 4> kern_steps{{
    {"text.kern.tighter", -0.1},
    {"text.kern.looser", 0.1},
    {"text.kern.tighter_far", -0.5},
    {"text.kern.looser_far", 0.5},
}};
// horizontal picks the axis and forward the sign. The run body turns {false, false}, the row for
// up, into the step (0, -1), and {true, true} into (1, 0).
struct Jump {
  bool horizontal;
  bool forward;
};
constexpr std::array<Step<Jump>, 4> jumps{{
    {"object.snap_jump.left", {true, false}},
    {"object.snap_jump.right", {true, true}},
    {"object.snap_jump.up", {false, false}},
    {"object.snap_jump.down", {false, true}},
}};
// Tab places 0 to 7, and 8 for the last tab.
constexpr std::size_t last_tab = 8;
constexpr std::array<Step<std::size_t>, 9> tab_rows{{
    {"window.design.1", 0},
    {"window.design.2", 1},
    {"window.design.3", 2},
    {"window.design.4", 3},
    {"window.design.5", 4},
    {"window.design.6", 5},
    {"window.design.7", 6},
    {"window.design.8", 7},
    {"window.design.last", last_tab},
}};
// Ids and tools are matched by hand, so a new tool needs its own row here, and the array's size
// raised, before a command can choose it.
constexpr std::array<Step<Tool>, 12> tool_rows{{
    {"tool.select", Tool::Select},
    {"tool.points", Tool::Points},
    {"tool.stitches", Tool::Stitches},
    {"tool.run", Tool::Run},
    {"tool.satin", Tool::Satin},
    {"tool.width", Tool::Width},
    {"tool.fill", Tool::Fill},
    {"tool.shape", Tool::Shape},
    {"tool.text", Tool::Text},
    {"tool.angle", Tool::Angle},
    {"tool.measure", Tool::Measure},
    {"tool.pan", Tool::Pan},
}};
constexpr std::array<Step<int>, 4> play_steps{{
    {"play.step_back", -1},
    {"play.step_forward", 1},
    {"play.back_10", -10},
    {"play.forward_10", 10},
}};

template <class T, std::size_t N>
const Step<T>* step_of(const std::array<Step<T>, N>& rows, std::string_view id) {
  // Null for an id outside the table. The pointer leads into the table passed in, so callers copy
  // the value into their closures and keep no pointer.
  const auto* found = std::ranges::find(rows, id, &Step<T>::id);
  return found == rows.end() ? nullptr : found;
}

// The last tab depends on how many are open: with three tabs, place 8 gives 2. Other places come
// back as they are, so 4 is possible with three tabs open. At least one tab is needed, or the
// unsigned subtraction wraps.
std::size_t tab_place(const App& app, std::size_t place) { return place == last_tab ? app.tab_count() - 1 : place; }

// The player's own stitch step, so that the keys and the buttons move alike.
void play_step(App& app, int step) { step_stitch(app, step); }

// ---- predicates ----

Reason when(bool unavailable, std::string_view sentence) {
  // Mind the sense: true means unavailable and yields the sentence, while no value means the
  // command can run. That is why many callers negate a condition written the positive way round.
  if (unavailable) return std::string(sentence);
  return std::nullopt;
}

std::size_t selected(const App& app) { return app.front.selection.size(); }

bool sole_selected_is(const App& app, auto test) {
  // A null from the_one counts as a failed test, so the tests themselves may take an object by
  // reference without a null check.
  const design::EmbObject* object = the_one(app);
  return object != nullptr && test(*object);
}

bool filled_shape(const design::EmbObject& object) {
  // An area always counts, and a path only when it is closed. Other shapes, columns among them, do
  // not.
  if (std::holds_alternative<design::Area>(object.shape)) return true;
  const auto* path = std::get_if<design::Path>(&object.shape);
  return path != nullptr && path->closed;
}

bool is_reference(const design::EmbObject& object) {
  return object.role && object.role->kind == design::RoleKind::Reference;
}

// Without a host the zoom reads as 1, which leaves the larger and smaller commands available and
// the actual-size command unavailable.
float zoom_of(const App& app) { return app.host != nullptr ? app.host->zoom() : 1.0f; }

// An empty function for the other ids, which enabled tests for before it goes on to its remaining
// rows.
Spec::EnabledFn show_enabled_for(std::string_view id) {
  if (id == "view.show.artwork") {
    return [](const App& app) { return when(!has_artwork(app), "The design has no artwork"); };
  }
  return {};
}

// ---- check marks ----

const ActionRow* show_row(std::string_view id) {
  // The tag is tested because an action's arg is a bare number: only under ToggleShow may it be
  // read as a menu::Show.
  const ActionRow* row = action_row(id);
  if (row == nullptr || row->action.tag != Tag::ToggleShow) return nullptr;
  return row;
}

bool show_checked(const App& app, menu::Show item) {
  // No default case, so a compiler can warn when a new item is missing here. The return after the
  // switch catches numbers that match no item, since the value comes from a cast.
  switch (item) {
    case menu::Show::Stitches: return app.show_stitches;
    case menu::Show::ThreadShading: return app.show_thread_shading;
    case menu::Show::SewingStages: return app.show_stages;
    case menu::Show::Penetrations: return app.show_penetrations;
    case menu::Show::Jumps: return app.show_jumps;
    case menu::Show::Commands: return app.show_commands;
    case menu::Show::Density: return app.show_density;
    case menu::Show::Outlines: return app.show_outlines;
    case menu::Show::Grid: return app.show_grid;
    case menu::Show::Rulers: return app.show_rulers;
    case menu::Show::Snapping: return app.snap;
    case menu::Show::Curvature: return app.show_curvature;
    // Checked only when there is artwork and it is visible, so a design without a backdrop shows
    // no mark.
    case menu::Show::Artwork: return app.front.design.backdrop && app.front.design.backdrop->visible;
    // This flag is stored the other way round: it says that the wood is hidden, so the mark is its
    // opposite.
    case menu::Show::WoodenHoop: return !app.hide_hoop_wood;
    case menu::Show::FloatingBar: return app.show_floating_bar;
    case menu::Show::Guides: return app.library.show_guides;
    case menu::Show::Distances: return app.library.distances;
    case menu::Show::Angles: return app.show_stitch_angles;
  }
  return false;
}

bool snap_checked(const App& app, menu::SnapTo target) {
  const production::Library& l = app.library;
  switch (target) {
    case menu::SnapTo::Grid: return l.snap_grid;
    case menu::SnapTo::Points: return l.snap_points;
    case menu::SnapTo::Objects: return l.snap_objects;
    case menu::SnapTo::Hoop: return l.snap_hoop;
    case menu::SnapTo::Guides: return l.snap_guides;
    case menu::SnapTo::Art: return l.snap_art;
  }
  return false;
}

// The menu item's fixed number under `name`, read as parameters are.
std::optional<std::uint64_t> data_number(const Value& data, std::string_view name) {
  // A throwaway call around the item's data, so count_param treats a menu's number as it treats a
  // command's: a negative one becomes 0 and a missing one gives no value.
  const Call call{"", data, Origin::Window};
  return count_param(call, name);
}

bool role_checked(const App& app, RoleChoice choice) {
  // Needed because all_of is true for an empty range, which would check all three roles with
  // nothing selected.
  if (app.front.selection.empty()) return false;
  return std::ranges::all_of(app.front.selection, [&](ObjectId id) {
    const design::EmbObject* object = app.front.design.get(id);
    if (object == nullptr) return false;
    // Sewn is not stored as a role: it is the absence of one. The other two choices need a role of
    // exactly their kind on each selected object, so a mixed selection checks none of the three.
    if (choice == RoleChoice::Sewn) return !object->role.has_value();
    const auto kind = choice == RoleChoice::CutLine ? design::RoleKind::CutLine : design::RoleKind::Reference;
    return object->role && object->role->kind == kind;
  });
}

}  // namespace bodies_detail
}  // namespace

using namespace bodies_detail;

std::optional<std::uint64_t> count_param(const Call& call, std::string_view name) {
  const std::optional<std::int64_t> number = call.i64(name);
  if (!number) return std::nullopt;
  // A cast alone would turn -1 into the largest unsigned number, so negative numbers become 0. A
  // missing number stays distinct from 0, which lets callers choose their own fallback.
  return *number < 0 ? 0 : static_cast<std::uint64_t>(*number);
}

// The view borrows its text, so a body that keeps the text beyond the call has to copy it, as
// path_of does.
std::optional<std::string_view> text_param(const Call& call, std::string_view name) { return call.str(name); }

// Knows only the rows of the action table. The rows with parameters give no value, even those such
// as "file.open" that fall back on an action when no path is given.
std::optional<MenuAction> action_of(std::string_view id) {
  if (const ActionRow* row = action_row(id)) return row->action;
  return std::nullopt;
}

bool refuses_told(std::string_view id) {
  const ActionRow* row = action_row(id);
  // False also for ids outside the table: rows with an optional path decide in their own bodies,
  // as they refuse a told call only when the path is missing.
  return row != nullptr && row->window_only;
}

// Picks the body for a row: first the action table, then the rows with parameters, then the
// families of steps. The id is read only here. The closures hold copies of the values they need,
// so the id's text may go away afterwards. An id that matches nothing gets an empty function.
Spec::RunFn run(std::string_view id) {
  using zorl::commands::told::dialog;
  using zorl::commands::told::does;
  if (const ActionRow* row = action_row(id))
    return row->window_only ? dialog<App>(row->action) : does<App>(row->action);

  // Rows with parameters.
  if (id == "file.open") return open_body();
  if (id == "file.open_recent") return open_recent_body();
  // The rows that write files: a told path must name a file of the row's kind.
  if (id == "file.save") return commands::told_write(save_body());
  if (id == "file.save_as") return commands::told_write(save_as_body());
  if (id == "file.import_artwork") return import_artwork_body();
  // Like "file.insert_design" below, this answers with the number of objects it added, worked out
  // from the counts before and after the work.
  if (id == "file.import_stitches") {
    return path_row(
        Tag::ImportStitches, [](App& app, const std::filesystem::path& path) { import_embroidery_files(app, {path}); },
        objects_brought_in);
  }
  if (id == "file.insert_design") {
    return path_row(
        Tag::InsertDesign, [](App& app, const std::filesystem::path& path) { insert_design(app, path); },
        objects_brought_in);
  }
  if (id == "file.export") return commands::told_write(export_body());
  if (id == "file.export_cut_lines") return commands::told_write(export_cut_lines_body());
  if (id == "file.export_preview") {
    return commands::told_write(path_row(
        Tag::ExportPreview, [](App& app, const std::filesystem::path& path) { write_preview(app, path); },
        [](const App&, std::size_t) { return nothing(); }));
  }
  if (id == "design.auto_digitize") return auto_digitize_body();
  if (id == "view.appearance") return appearance_body();
  if (id == "window.show_design") return show_design_body();
  if (id == "object.key_object") return key_object_body();
  if (id == "edit.next_point") return step_body(1);
  if (id == "edit.previous_point") return step_body(-1);
  if (id == "app.command_search") return command_search_body();

  // Told bodies.
  if (id == "edit.cut") return told_body([](App& app) { exec(app, Tag::Cut); });
  if (id == "edit.copy") return told_body([](App& app) { exec(app, Tag::Copy); });
  if (id == "edit.paste") return told_body(paste_body);
  if (id == "edit.escape") return told_body([](App& app) { escape_key(app); });
  if (id == "edit.return") return told_body([](App& app) { return_key(app); });
  if (const auto* n = std::ranges::find(nudges, id, &Nudge::id); n != nudges.end()) {
    const Nudge nudge = *n;
    // Qualified in full because the captured variable has the same name as the function and would
    // hide it.
    return told_body([nudge](App& app) { tavelo::app::nudge(app, nudge.dx * nudge.step, nudge.dy * nudge.step); });
  }
  if (const auto* s = step_of(angle_steps, id)) {
    return told_body([degrees = s->value](App& app) { turn_direction(app, degrees); });
  }
  if (const auto* s = step_of(jumps, id)) {
    return told_body([jump = s->value](App& app) {
      // The sign goes to one axis and the other gets 0, so a jump runs either across or down, and
      // not diagonally.
      const int step = jump.forward ? 1 : -1;
      jump_to_next_snap(app, jump.horizontal ? step : 0, jump.horizontal ? 0 : step);
    });
  }
  if (const auto* s = step_of(width_steps, id)) {
    return told_body([change = s->value](App& app) { nudge_width(app, change); });
  }
  if (const auto* s = step_of(kern_steps, id)) {
    return told_body([change = s->value](App& app) { kern_picked(app, change); });
  }
  if (id == "view.zoom_in") return told_body([](App& app) { zoom_by(app, 1.25f); });
  // The reciprocal of 1.25, so zooming in once and out once multiplies by 1 and returns to the
  // same scale.
  if (id == "view.zoom_out") return told_body([](App& app) { zoom_by(app, 0.8f); });
  if (const auto* s = step_of(tab_rows, id)) {
    return told_body([place = s->value](App& app) {
      if (app.host != nullptr) switch_tab(app, tab_place(app, place), *app.host);
    });
  }
  if (const auto* s = step_of(tool_rows, id)) {
    // The tool is captured by value from its row, so the twelve tool commands share this one body.
    return told_body([tool = s->value](App& app) { set_tool(app, tool); });
  }
  if (id == "play.toggle") return told_body([](App& app) { app.front.sewout.playing = !app.front.sewout.playing; });
  if (const auto* s = step_of(play_steps, id)) {
    return told_body([step = s->value](App& app) { play_step(app, step); });
  }
  return {};
}

// Gives the test that tells whether a row can run now. The test answers with the sentence to show
// when it can't, or with no value when it can, and an empty function means that no condition is
// set here. The closures capture nothing and read the App they are given, so they follow its state
// from call to call.
Spec::EnabledFn enabled(std::string_view id) {
  if (id == "file.clear_recent") {
    return [](const App& app) { return when(app.library.recent.empty(), "No recent designs"); };
  }
  if (id == "edit.undo") {
    return [](const App& app) {
      const auto& h = app.front.history;
      // An edit that is pending in changed can be undone even while undo_depth is still 0. Typing
      // keeps the row available whatever the design's history holds.
      return when(!(h.changed || h.undo_depth() > 0 || app.typing), "Nothing to undo");
    };
  }
  if (id == "edit.redo") {
    return [](const App& app) {
      const auto& h = app.front.history;
      // A pending change blocks redo, however many steps wait: with redo_depth 2 and changed set,
      // the row is unavailable unless the user is typing.
      return when(!((!h.changed && h.redo_depth() > 0) || app.typing), "Nothing to redo");
    };
  }
  if (id == "edit.cut" || id == "edit.copy") {
    return [](const App& app) { return when(app.front.selection.empty() && !app.typing, "Select something first"); };
  }
  if (id == "edit.paste") {
    return [](const App& app) { return when(!held_clip(app) && !app.typing, "Nothing copied yet"); };
  }
  if (id == "edit.paste_settings") {
    return [](const App& app) {
      return when(app.front.selection.empty() || !app.copied_params, "Copy an object's settings first");
    };
  }
  if (id == "edit.next_point" || id == "edit.previous_point") {
    return [](const App& app) {
      const bool tool = app.tool == Tool::Points || app.tool == Tool::Width;
      const std::optional<WidgetId> focus = app.host != nullptr ? app.host->focused() : std::nullopt;
      // The keys belong to the canvas when nothing has the focus or when the canvas itself has it.
      // With the focus in another widget the step is unavailable. Having no host counts as having
      // no focus.
      const bool keys_here = !focus || focus == canvas_state(app).canvas_id;
      return when(!(tool && app.sheet == SheetKind::None && selected(app) == 1 && keys_here),
                  "Pick one shape in the Points tool");
    };
  }
  if (std::ranges::find(nudges, id, &Nudge::id) != nudges.end()) {
    return [](const App& app) {
      // The exact opposite of the test for the play steps below: while the sew-out is held with
      // nothing selected those can run and nudges can't, and in every other state it is the
      // reverse.
      return when(app.front.sewout.held && app.front.selection.empty(), "Select something first");
    };
  }
  if (id == "object.align_to.selection" || id == "object.align_to.key" || id == "object.space_by_gap") {
    // Counts units and not objects, so a group is one however many objects it holds. Spacing and
    // equal gaps, below, ask for three, since two units have a single gap between them and nothing
    // to even out.
    return [](const App& app) { return when(units_selected(app) < 2, "Select two or more objects or groups"); };
  }
  if (id == "object.space.across" || id == "object.space.down" || id == "object.gaps.across" ||
      id == "object.gaps.down") {
    return
        [](const App& app) { return when(units_selected(app) < 3, "Select three or more objects or groups"); };
  }
  if (id == "object.edit_original" || id == "object.detach_copies") {
    return [](const App& app) { return when(!selected_array(app), "Select an array"); };
  }
  if (id == "object.skip_copy") {
    return [](const App& app) { return when(!app.picked_copy(), "Pick one of an array's copies"); };
  }
  if (id == "object.stage_together") {
    return [](const App& app) {
      // A selected array is turned away even when the count would suffice.
      return when(units_selected(app) < 2 || selected_array(app).has_value(), "Select two or more appliques");
    };
  }
  if (id == "object.upgrade_curves") {
    return [](const App& app) { return when(upgrade_targets(app).empty(), "Its curves are already 0.3.0's"); };
  }
  if (id == "path.split") {
    return [](const App& app) {
      // A picked point is not enough by itself: exactly one object must be selected as well, so
      // that it is clear which path the point belongs to.
      return when(!(selected(app) == 1 && app.front.primary_point), "Pick a point in the Points tool");
    };
  }
  if (id == "path.join") {
    return [](const App& app) { return when(selected(app) != 2, "Select two lines"); };
  }
  if (id == "path.close" || id == "path.continue") {
    return [](const App& app) { return when(!one_open_line(app), "Select one open line"); };
  }
  if (id == "satin.from_shape") {
    return [](const App& app) {
      // An object that is a satin already is turned away along with open paths, and so is a
      // selection that is not a single object.
      return when(
          !sole_selected_is(app, [](const design::EmbObject& o) { return o.style != Style::Satin && filled_shape(o); }),
          "Select one filled shape");
    };
  }
  if (id == "satin.two_edges") {
    return [](const App& app) {
      return when(!sole_selected_is(app,
                                    [](const design::EmbObject& o) {
                                      // A centre-line satin is a path in the satin style. The row
                                      // after this one is its counterpart and asks only for a
                                      // column shape, without looking at the style.
                                      return o.style == Style::Satin && std::holds_alternative<design::Path>(o.shape);
                                    }),
                  "Select one centre-line satin");
    };
  }
  if (id == "satin.centre_line") {
    return [](const App& app) {
      return when(!sole_selected_is(
                      app, [](const design::EmbObject& o) { return std::holds_alternative<design::Column>(o.shape); }),
                  "Select one satin column");
    };
  }
  if (id == "object.hold_references") {
    return [](const App& app) {
      // One reference among the selected objects is enough to make the row available, while its
      // check mark needs all of them to be references. An empty selection fails without a test of
      // its own, since any_of is false for an empty range.
      const bool any = std::ranges::any_of(app.front.selection, [&](ObjectId i) {
        const design::EmbObject* o = app.front.design.get(i);
        return o != nullptr && is_reference(*o);
      });
      return when(!any, "Select a reference");
    };
  }
  if (step_of(jumps, id) != nullptr) {
    return [](const App& app) {
      return when(!(app.tool == Tool::Select && !app.front.selection.empty()), "Select something with the Select tool");
    };
  }
  if (step_of(width_steps, id) != nullptr) {
    return [](const App& app) {
      const bool tool = app.tool == Tool::Select || app.tool == Tool::Width;
      return when(!(tool && !app.front.selection.empty()), "Select a satin");
    };
  }
  if (step_of(kern_steps, id) != nullptr) {
    return [](const App& app) { return when(!app.can_kern(), "Pick a letter in the Points tool"); };
  }
  if (id == "view.previous") {
    return [](const App& app) { return when(app.front.camera.history.empty(), "No view to go back to"); };
  }
  // Only the artwork row gets a function here. For the other ids the result is empty, counts as
  // false, and the search goes on.
  if (auto artwork = show_enabled_for(id)) return artwork;
  if (id == "view.guides.clear") {
    return [](const App& app) { return when(app.front.design.guides.empty(), "There are no guides"); };
  }
  if (id == "view.larger") {
    // Reaching the limit is enough: at exactly 1.6 the row is unavailable, as the smaller command
    // is at exactly 0.8.
    return [](const App& app) { return when(!(zoom_of(app) < 1.6f), "The interface is at its largest"); };
  }
  if (id == "view.smaller") {
    return [](const App& app) { return when(!(zoom_of(app) > 0.8f), "The interface is at its smallest"); };
  }
  if (id == "view.actual_size") {
    return [](const App& app) {
      // A small tolerance, because a zoom reached in steps may miss 1 by a rounding error: 1.0004
      // already counts as the actual size.
      return when(!(std::fabs(zoom_of(app) - 1.0f) > 0.001f), "The interface is at its actual size");
    };
  }
  if (id == "window.next_design" || id == "window.previous_design") {
    return [](const App& app) { return when(app.tab_count() < 2, "Only one design is open"); };
  }
  if (id == "window.move_tab_left") {
    return [](const App& app) { return when(app.front_index == 0, "It's the first tab"); };
  }
  if (id == "window.move_tab_right") {
    // Written with + 1 on the left because the count is unsigned, and subtracting from a count of
    // 0 would wrap.
    return [](const App& app) { return when(app.front_index + 1 >= app.tab_count(), "It's the last tab"); };
  }
  if (id == "play.toggle") {
    return [](const App& app) { return when(!app.front.sewout.held, "Only while the sew-out is shown"); };
  }
  if (step_of(play_steps, id) != nullptr) {
    return [](const App& app) {
      return when(!(app.front.sewout.held && app.front.selection.empty()),
                  "Only in the sew-out, with nothing selected");
    };
  }
  return {};
}

// The menu's own test for the two point steps: on_points takes the place of the tool, sheet and
// focus tests in enabled. Other ids get an empty function, so nothing separate is said about them
// here.
Spec::EnabledFn menu_enabled(std::string_view id) {
  if (id == "edit.next_point" || id == "edit.previous_point") {
    return [](const App& app) { return when(!on_points(app), "Pick one shape in the Points tool"); };
  }
  return {};
}

Spec::CheckedFn checked(std::string_view id) {
  if (const ActionRow* row = show_row(id)) {
    // Safe to cast because show_row has tested the tag. Each branch that reads arg tests its tag
    // first, since the same number means a different thing under each tag.
    const auto item = static_cast<menu::Show>(row->action.arg);
    return [item](const App& app, const Value&) { return show_checked(app, item); };
  }
  if (const ActionRow* row = action_row(id); row != nullptr && row->action.tag == Tag::ToggleSnapTo) {
    const auto target = static_cast<menu::SnapTo>(row->action.arg);
    return [target](const App& app, const Value&) { return snap_checked(app, target); };
  }
  if (id == "view.guides.lock") {
    return [](const App& app, const Value&) { return app.front.design.guides_locked; };
  }
  if (const ActionRow* row = action_row(id); row != nullptr && row->action.tag == Tag::SetAlignTarget) {
    const auto target = static_cast<ops::AlignTarget>(row->action.arg);
    // Compares with the app's present target on each call, so the mark moves among the three
    // align-to rows as the choice changes.
    return [target](const App& app, const Value&) { return align_target(app) == target; };
  }
  if (id == "object.key_object") {
    return [](const App& app, const Value& data) {
      const std::optional<std::uint64_t> wanted = data_number(data, "id");
      // Needs both an id in the item's data and a key object in the design. An item for id 7 is
      // checked only while object 7 is the key object; with none chosen, no item is.
      return wanted && app.front.key_object && app.front.key_object->value == *wanted;
    };
  }
  if (const ActionRow* row = action_row(id); row != nullptr && row->action.tag == Tag::SetRole) {
    const auto choice = static_cast<RoleChoice>(row->action.arg);
    return [choice](const App& app, const Value&) { return role_checked(app, choice); };
  }
  if (id == "object.hold_references") {
    // Checked only when every selected object is a reference and none is released.
    return [](const App& app, const Value&) {
      // Without this an empty selection would show a check mark, as all_of is true for an empty
      // range.
      if (app.front.selection.empty()) return false;
      return std::ranges::all_of(app.front.selection, [&](ObjectId i) {
        const design::EmbObject* o = app.front.design.get(i);
        // The order matters: is_reference makes sure that there is a role before unlocked is read
        // through it.
        return o != nullptr && is_reference(*o) && !o->role->unlocked;
      });
    };
  }
  if (const auto* s = step_of(tab_rows, id)) {
    // Two rows can be checked at once: with three tabs and the last one in front, both
    // "window.design.3" and "window.design.last" resolve to place 2.
    return [place = s->value](const App& app, const Value&) { return tab_place(app, place) == app.front_index; };
  }
  if (id == "window.show_design") {
    return [](const App& app, const Value& data) {
      const std::optional<std::uint64_t> index = data_number(data, "index");
      // An item without an index stays unchecked and is not taken as place 0.
      return index && *index == app.front_index;
    };
  }
  return {};
}

// Gives a function only for rows whose words change with the state; an empty one means that this
// row has no changing label here.
Spec::LabelFn label(std::string_view id) {
  if (id == "object.array") {
    return [](const App& app) { return std::string(selected_array(app) ? "Edit array…" : "Array…"); };
  }
  if (id == "object.skip_copy") {
    return [](const App& app) {
      const auto picked = app.picked_copy();
      bool skipped = false;
      if (picked) {
        // The first half of the pick is the array's place in the design and the second is the
        // copy, which is looked up in that array's list of skipped ones. With no copy picked the
        // label stays "Skip this copy".
        const design::ArrayRec& array = app.front.design.arrays[picked->first];
        skipped = std::ranges::find(array.skipped, picked->second) != array.skipped.end();
      }
      return std::string(skipped ? "Sew this copy again" : "Skip this copy");
    };
  }
  if (id == "object.convert.stitches") {
    return [](const App& app) {
      // True only for a single selected object that holds manual edits; several objects get the
      // plain label, even if some were edited by hand.
      const bool hand_edited = sole_selected_is(app, [](const design::EmbObject& o) { return o.manual.has_value(); });
      return std::string(hand_edited ? "To plain stitches (keeps hand edits)" : "To plain stitches");
    };
  }
  return {};
}

}  // namespace bodies
}  // namespace tavelo::app
