// The action executor: what each menu action does to the front document and the
// window's state.
#include <algorithm>
#include <cmath>
#include <utility>


#include "app/state/core/app.hpp"
#include "app/state/core/menu_action.hpp"
#include "app/state/documents/artwork.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/production/worksheet.hpp"
#include "app/state/properties/selection_edits.hpp"
#include "app/state/shapes/array_form.hpp"
#include "app/state/shapes/move_space_guide.hpp"
#include "app/state/shapes/shape_edits.hpp"
#include "app/state/shapes/simplify_upgrade.hpp"
#include "ops/align.hpp"
#include "ops/boolean.hpp"
#include "ops/path_edit.hpp"
#include "ops/satin_convert.hpp"
#include "ops/units.hpp"
#include "app/state/commands/exec.hpp"
#include "app/state/commands/key_dispatch.hpp"
#include "app/state/commands/support.hpp"
#include "app/state/canvas/arrange.hpp"
#include "app/state/shapes/shape_forms.hpp"
#include "app/state/core/clipboard.hpp"
#include "app/state/documents/files.hpp"
#include "app/state/documents/quitting.hpp"

namespace tavelo::app {

namespace {
namespace exec_detail {

using Tag = MenuAction::Tag;

// The interface zoom the "view.larger" and "view.smaller" rows step between, in tenths.
constexpr float smallest_zoom = 0.8f;
// Both limits lie on whole tenths, so a clamped zoom still sits on the grid that zoom_step rounds
// to.
constexpr float largest_zoom = 1.6f;

// One step of a tenth, rounded to the tenth in single precision as the toolkit keeps it.
float zoom_step(float zoom, float step) {
  // Rounding to a tenth keeps repeated steps from drifting and brings an odd zoom back to the
  // grid: 1.23 plus 0.1 is 1.33, which becomes 13 tenths, or 1.3.
  const float next = std::round((zoom + step) * 10.0f) / 10.0f;
  // A step past either end stays at the end: from 1.6 a larger step gives 1.7 and returns 1.6, and
  // from 0.8 a smaller one gives 0.7 and returns 0.8.
  return std::clamp(next, smallest_zoom, largest_zoom);
}

// Maps a menu item to the App field that holds its state, as a pointer so that toggle_show can
// flip it in place. Null means the item has no plain flag on App.
bool* show_flag(App& app, menu::Show item) {
  switch (item) {
    case menu::Show::Stitches: return &app.show_stitches;
    case menu::Show::ThreadShading: return &app.show_thread_shading;
    case menu::Show::SewingStages: return &app.show_stages;
    case menu::Show::Penetrations: return &app.show_penetrations;
    case menu::Show::Jumps: return &app.show_jumps;
    case menu::Show::Commands: return &app.show_commands;
    case menu::Show::Density: return &app.show_density;
    case menu::Show::Outlines: return &app.show_outlines;
    case menu::Show::Grid: return &app.show_grid;
    case menu::Show::Rulers: return &app.show_rulers;
    case menu::Show::Snapping: return &app.snap;
    case menu::Show::Curvature: return &app.show_curvature;
    // This flag has the opposite sense to its neighbours, true meaning hidden. A flip works either
    // way round, but code that reads or sets the flag through this pointer must allow for it.
    case menu::Show::WoodenHoop: return &app.hide_hoop_wood;
    case menu::Show::FloatingBar: return &app.show_floating_bar;
    case menu::Show::Angles: return &app.show_stitch_angles;
    // These three keep their state in the design or the library, and toggle_show deals with them
    // before it calls here.
    case menu::Show::Artwork:
    case menu::Show::Guides:
    case menu::Show::Distances: return nullptr;
  }
  // Reached only when the value matches no enumerator, which is possible because exec casts a
  // plain number from the action.
  return nullptr;
}

// Points into the library itself, so a caller that changes the value must also store the library
// for the change to last. Null for a number that names no target.
production::On* snap_preference(production::Library& library, menu::SnapTo target) {
  switch (target) {
    case menu::SnapTo::Grid: return &library.snap_grid;
    case menu::SnapTo::Points: return &library.snap_points;
    case menu::SnapTo::Objects: return &library.snap_objects;
    case menu::SnapTo::Hoop: return &library.snap_hoop;
    case menu::SnapTo::Guides: return &library.snap_guides;
    case menu::SnapTo::Art: return &library.snap_art;
  }
  return nullptr;
}

// Flips one display setting in the place that owns it: the backdrop's own visibility in the front
// design, the two preferences in the library, or a flag on App. Only the library pair is written
// out here.
void toggle_show(App& app, menu::Show item) {
  if (item == menu::Show::Artwork) {
    // A design need not have a backdrop, and then the action does nothing.
    if (app.front.design.backdrop) app.front.design.backdrop->visible = !app.front.design.backdrop->visible;
    return;
  }
  if (item == menu::Show::Guides || item == menu::Show::Distances) {
    production::On& on = item == menu::Show::Guides ? app.library.show_guides : app.library.distances;
    on = !on;
    // The flip stays in memory when the library cannot be written.
    (void)app.store_library();
    return;
  }
  if (bool* flag = show_flag(app, item)) *flag = !*flag;
}

// Gives every selected object the chosen role. A sewn object is one with no role at all, so that
// choice clears the optional instead of storing a kind, and hold_references relies on this to tell
// sewn objects apart.
void set_role(App& app, RoleChoice choice) {
  for (const ObjectId id : app.front.selection) {
    design::EmbObject* object = app.front.design.get(id);
    if (object == nullptr) continue;
    if (choice == RoleChoice::Sewn) {
      object->set_role(std::nullopt);
    } else {
      // Any choice other than sewn or cut line ends up as a reference.
      object->set_role(choice == RoleChoice::CutLine ? design::RoleKind::CutLine : design::RoleKind::Reference);
    }
  }
  app.mark_changed();
}

// Releases the selection when it is all held references; otherwise holds every selected
// object that isn't sewn, cut lines included.
void hold_references(App& app) {
  // The objects' roles are gathered first and changed after the loop, because whether to hold or
  // release depends on the whole selection. The pointers reach into the design's objects, so
  // nothing may add or remove objects, or reset a role, before the second loop ends.
  std::vector<design::Role*> unsewn;
  bool all_held_references = !app.front.selection.empty();
  for (const ObjectId id : app.front.selection) {
    design::EmbObject* object = app.front.design.get(id);
    if (object == nullptr) continue;
    const bool held_reference =
        object->role && object->role->kind == design::RoleKind::Reference && !object->role->unlocked;
    // One sewn object, cut line or released reference is enough to turn the action into a hold.
    // With one held and one released reference selected, the first run holds both and the second
    // releases both.
    if (!held_reference) all_held_references = false;
    if (object->role) unsewn.push_back(&*object->role);
  }
  // The same answer goes to every role, so a mixed selection ends up uniform. A cut line can only
  // be held here, since its presence keeps the answer false.
  for (design::Role* role : unsewn) role->unlocked = all_held_references;
  app.mark_changed();
}

// Replaces the selection with the first member of the selected array, which serves as the
// original, and switches to the point tool. Without a selected array, or with one that has no
// members, nothing changes.
void edit_original(App& app) {
  const std::optional<std::size_t> array = selected_array(app);
  if (!array) return;
  const design::ArrayRec& record = app.front.design.arrays[*array];
  if (record.members.empty()) return;
  app.front.selection = {record.members.front()};
  // As choosing a tool does: nothing of the drawing or the picks carries over.
  app.front.draft.clear();
  // The primary point is a bare index that the Split action applies to the first selected object,
  // so one left from the earlier selection would be read against the original instead.
  app.front.primary_point.reset();
  app.front.picked_points.clear();
  app.front.picked_stitches.clear();
  app.tool = Tool::Points;
  say(app, "Editing the original: every copy follows");
}

}  // namespace exec_detail
}  // namespace

// Runs one action to its end: each case returns by itself. What action.arg and action.value mean
// depends on the tag: a flag, an enumerator's number, a list index or an object id. The switch has
// no default, so a compiler can warn when a new tag has no case.
void exec(App& app, const MenuAction& action) {
  using exec_detail::Tag;
  // May be null when no window is attached; the cases that test it then do nothing.
  Host* window = app.host;
  Doc& doc = app.front;
  // Gives the cases that work on a single object their target, and doubles as their check for an
  // empty selection.
  const auto first_selected = [&]() -> std::optional<ObjectId> {
    if (doc.selection.empty()) return std::nullopt;
    return doc.selection.front();
  };
  switch (action.tag) {
    // ---- File ----
    case Tag::NewDesign:
      if (window != nullptr) new_design(app, *window);
      return;
    case Tag::OpenDialog:
      if (window != nullptr) open_project_dialog(app, *window);
      return;
    case Tag::OpenRecent:
      // The index was fixed when the action was made and the list may have become shorter since.
      // With three entries, a value of 3 is ignored.
      if (window != nullptr && action.value < app.library.recent.size()) {
        // A copy: opening the file reorders the list the path came from.
        const std::filesystem::path path(app.library.recent[static_cast<std::size_t>(action.value)]);
        open_project(app, path, *window);
      }
      return;
    case Tag::ClearRecent: clear_recent(app); return;
    case Tag::Samples:
    case Tag::Tutorials: app.open_sheet(SheetKind::Tutorials); return;
    case Tag::CloseDesign:
      if (window != nullptr) close_tab(app, app.front_index, *window);
      return;
    case Tag::NextDesign:
    case Tag::PreviousDesign: {
      const std::size_t n = app.tab_count();
      // Both directions wrap around. Adding n before subtracting 1 keeps the unsigned sum from
      // going below zero: with three tabs, going back from 0 gives (0 + 3 - 1) % 3 = 2.
      const std::size_t to = action.tag == Tag::NextDesign ? (app.front_index + 1) % n : (app.front_index + n - 1) % n;
      if (window != nullptr) switch_tab(app, to, *window);
      return;
    }
    case Tag::MoveTabLeft:
      // Unlike switching between tabs, moving one stops at the ends: the first tab cannot go
      // further left.
      if (app.front_index > 0) move_tab(app, app.front_index, app.front_index - 1);
      return;
    case Tag::MoveTabRight:
      if (app.front_index + 1 < app.tab_count()) move_tab(app, app.front_index, app.front_index + 1);
      return;
    case Tag::ShowDesign:
      if (window != nullptr && action.value < app.tab_count())
        switch_tab(app, static_cast<std::size_t>(action.value), *window);
      return;
    case Tag::Save: save_project(app, false); return;
    case Tag::SaveAs: save_project(app, true); return;
    case Tag::ImportArtwork: pick_artwork(app); return;
    case Tag::ImportStitches: pick_embroidery(app); return;
    case Tag::InsertDesign:
      // The callback captures nothing and uses the App it is handed, so it holds no reference to
      // this call's locals whenever it runs. No path means nothing is inserted.
      pick_file(app, [](App& a, Host&, std::optional<std::filesystem::path> path) {
        if (path) insert_design(a, *path);
      });
      return;
    case Tag::ExportSheet: app.open_sheet(SheetKind::Export); return;
    case Tag::PrintWorksheet: export_worksheet(app); return;
    case Tag::ExportCutLines: export_cut_lines(app); return;
    case Tag::ExportPreview: export_png(app); return;
    case Tag::Quit:
      if (window != nullptr) request_quit(app, *window);
      return;

    // ---- Edit ----
    case Tag::Undo: app.undo(); return;
    case Tag::Redo: app.redo(); return;
    case Tag::Cut: copy_selected(app, *app.host, true); return;
    case Tag::Copy: copy_selected(app, *app.host, false); return;
    case Tag::Paste: paste(app); return;
    case Tag::Duplicate: duplicate_selected(app); return;
    case Tag::Delete: delete_key(app); return;
    case Tag::SelectAll: select_all_key(app); return;
    case Tag::Group: group_key(app, false); return;
    case Tag::Ungroup: group_key(app, true); return;

    // ---- Arrange ----
    case Tag::Align: align_selected(app, static_cast<ops::AlignTo>(action.arg)); return;
    case Tag::SetAlignTarget: app.align_to = action.arg; return;
    case Tag::KeyObject:
      // Choosing a key object also makes it the align target, so later Align actions follow it
      // without a separate SetAlignTarget. The target is kept as the plain number of its
      // enumerator, the form SetAlignTarget also stores.
      doc.key_object = ObjectId{action.value};
      app.align_to = static_cast<std::uint8_t>(ops::AlignTarget::Key);
      return;
    case Tag::SpaceAcross: distribute_selected(app, true, ops::Spacing::Centres, 0.0); return;
    case Tag::SpaceDown: distribute_selected(app, false, ops::Spacing::Centres, 0.0); return;
    // A nonzero argument spaces across and zero spaces down, the same flag the two cases above
    // pass as a constant.
    case Tag::EqualGaps: distribute_selected(app, action.arg != 0, ops::Spacing::Gaps, 0.0); return;
    case Tag::SpaceByGap: app.open_sheet(SheetKind::Spacing); return;
    case Tag::MoveBy: app.open_sheet(SheetKind::MoveBy); return;

    // ---- Object ----
    case Tag::SetRole: exec_detail::set_role(app, static_cast<RoleChoice>(action.arg)); return;
    case Tag::ArraySheet: open_array_sheet(app); return;
    case Tag::EditOriginal: exec_detail::edit_original(app); return;
    case Tag::DetachCopies: detach_array(app); return;
    case Tag::SkipCopy: toggle_skip(app); return;
    case Tag::StageTogether: stage_selection_together(app); return;
    case Tag::Unstage: unstage_selection(app); return;
    case Tag::HoldReferences: exec_detail::hold_references(app); return;
    case Tag::Combine: boolean(app, action.arg); return;
    case Tag::CombineWithHoles:
      // The selection moves to the combined object only when the operation yields one; otherwise
      // this case leaves it alone.
      if (const auto made = app.op("Combined: overlaps are now holes",
                               [](Design& d, const std::vector<ObjectId>& ids) { return ops::combine(d, ids); })) {
        doc.selection = {*made};
      }
      return;
    case Tag::BreakApart: {
      // Only the first selected object is broken apart. The body ignores the list of ids it is
      // given and uses this one.
      const auto id = first_selected();
      if (!id) return;
      if (auto made = app.op("Broken into separate shapes",
                         [&](Design& d, const std::vector<ObjectId>&) { return ops::break_apart(d, *id); })) {
        doc.selection = std::move(*made);
      }
      return;
    }
    case Tag::RemoveOverlaps:
    case Tag::Offset:
      // Two actions share one sheet, so the mode has to be set before it opens, or the sheet would
      // come up in the mode used last.
      shape_forms(app).offset.mode = action.tag == Tag::RemoveOverlaps ? ShapeForms::Offset::Mode::RemoveOverlaps : ShapeForms::Offset::Mode::Offset;
      app.open_sheet(SheetKind::Offset);
      return;
    case Tag::Simplify:
      if (doc.selection.empty()) {
        app.toast_err("Select shapes or lines to simplify");
      } else {
        app.open_sheet(SheetKind::Simplify);
      }
      return;
    case Tag::UpgradeCurves: open_upgrade(app); return;
    case Tag::Split: {
      const auto id = first_selected();
      // A split needs both an object and a chosen point on it; if either is absent the action ends
      // silently.
      if (!id || !doc.primary_point) return;
      const std::size_t at = *doc.primary_point;
      if (auto pieces = app.op("Split",
                           [&](Design& d, const std::vector<ObjectId>&) { return ops::split_path(d, *id, at); })) {
        doc.selection = std::move(*pieces);
      }
      return;
    }
    case Tag::Join: {
      // Joining takes exactly two objects, and their order in the selection decides which is
      // passed first.
      if (doc.selection.size() != 2) return;
      const ObjectId a = doc.selection[0];
      const ObjectId b = doc.selection[1];
      if (const auto joined = app.op("Joined",
                                 [&](Design& d, const std::vector<ObjectId>&) { return ops::join_paths(d, a, b); })) {
        doc.selection = {*joined};
      }
      return;
    }
    case Tag::ClosePath: close_path(app); return;
    case Tag::Harmonize: harmonize(app); return;
    case Tag::Reverse: {
      const auto id = first_selected();
      if (!id) return;
      (void)app.op("Reversed", [&](Design& d, const std::vector<ObjectId>&) { return ops::reverse(d, *id); });
      return;
    }
    case Tag::Convert: convert(app, action.arg); return;
    case Tag::Branch: branch_selection(app); return;
    case Tag::StopBranching:
      // Clears the flag on each selected object and passes over ids the design no longer knows.
      for (const ObjectId id : doc.selection) {
        if (design::EmbObject* object = doc.design.get(id)) object->seq.branch = false;
      }
      // The flags were written straight into the objects rather than through app.op, so the change
      // has to be reported here.
      app.mark_changed();
      return;
    case Tag::NewPatch: app.open_sheet(SheetKind::Patch); return;

    // ---- Design ----
    case Tag::CentreDesign: center_design(app); return;
    case Tag::OptimizeOrder: sort_by_color(app); return;
    case Tag::CheckDesign: app.show_checks = true; return;
    case Tag::ThreadsSheet: app.open_sheet(SheetKind::Threads); return;
    case Tag::PersonalizeSheet: app.open_sheet(SheetKind::Personalize); return;
    case Tag::LibrarySheet: app.open_sheet(SheetKind::Library); return;
    case Tag::Regenerate:
      // Everything is invalidated before the change is reported, so whatever reacts to the report
      // already finds the old results discarded.
      doc.design.invalidate_all();
      app.mark_changed();
      return;

    // ---- View ----
    case Tag::FitHoop:
      // The current view is saved before the fit is requested, so that PreviousView can come back
      // to it. The fit itself is only flagged here and carried out elsewhere.
      doc.camera.push_view();
      doc.fit_view = true;
      return;
    case Tag::FitDesign: fit_design(app); return;
    case Tag::FitSelection: fit_selection(app); return;
    case Tag::PreviousView: (void)doc.camera.previous_view(); return;
    case Tag::ToggleShow: exec_detail::toggle_show(app, static_cast<menu::Show>(action.arg)); return;
    case Tag::ToggleSnapTo:
      // A number that names no snap target gives null, and then neither the flip nor the write
      // happens.
      if (production::On* on = exec_detail::snap_preference(app.library, static_cast<menu::SnapTo>(action.arg))) {
        *on = !*on;
        (void)app.store_library();
      }
      return;
    case Tag::AddGuide: move_space_guide::open_new_guide(app); return;
    case Tag::LockGuides:
      // The lock belongs to the design, so it counts as a change to the document, while whether
      // guides are shown is a preference in the library.
      doc.design.guides_locked = !doc.design.guides_locked;
      app.mark_changed();
      return;
    case Tag::ClearGuides: clear_guides(app); return;
    case Tag::ResetPanels: app.reset_panels = true; return;
    case Tag::Larger:
    case Tag::Smaller:
      if (window != nullptr)
        window->set_zoom(exec_detail::zoom_step(window->zoom(), action.tag == Tag::Larger ? 0.1f : -0.1f));
      return;
    case Tag::ActualSize:
      if (window != nullptr) window->set_zoom(1.0f);
      return;
    case Tag::SetAppearance: {
      const auto mode = static_cast<production::Appearance>(action.arg);
      // Choosing the appearance already in use does nothing.
      if (mode != app.library.appearance) app.set_appearance(*app.host, mode);
      return;
    }

    // ---- Help and application ----
    case Tag::AppearancePage: app.open_preferences(*app.host, std::string_view("appearance")); return;
    case Tag::Preferences: app.open_preferences(*app.host, std::nullopt); return;
    case Tag::SetupGuide:
      // The step is kept between openings, so it is reset here to make the guide start from the
      // beginning.
      sheet_forms(app).setup.step = 0;
      app.open_sheet(SheetKind::Setup);
      return;
    case Tag::Limits: app.open_sheet(SheetKind::Limits); return;
    case Tag::CheckUpdates: app.check_for_updates_now(); return;
    case Tag::SupportFile: save_support_file(app); return;

    // ---- Settings and satins ----
    case Tag::CopySettings: copy_settings(app); return;
    case Tag::PasteSettings: paste_settings(app); return;
    case Tag::TakeSettings:
      // Nothing is copied yet: the flag puts the canvas in a waiting state, and the message tells
      // the person which click completes it.
      app.taking_settings = true;
      app.toast("Click the object to take settings from. Esc cancels.");
      return;
    case Tag::SatinTwoEdges:
      (void)app.op("Converted to a satin between two edges",
               [](Design& d, const std::vector<ObjectId>& ids) { return ops::satin_ops::to_two_edges(d, ids); });
      return;
    case Tag::SatinCentreLine: convert_to_centre_line(app, doc.selection); return;
    case Tag::SatinFromShape:
      (void)app.op("Made a satin along the middle of the shape, its width following the shape",
               [](Design& d, const std::vector<ObjectId>& ids) { return ops::satin_ops::shape_to_satin(d, ids); });
      return;
    case Tag::ContinueDrawing: continue_drawing(app); return;
  }
}

}  // namespace tavelo::app
