/*
 * Machine files are read and appended to the design first; grouping, pauses, centring and the
 * reference role are then applied over the index ranges those files filled. `place_machine_files`
 * and `place_svg` touch only the design and return texts and ids, while `import_machine_files` and
 * `import_svg` carry these into the app's selection, toasts and view. File panels are
 * asynchronous: `ask_panel_given` stores a request with its continuation in `app.panels`, and
 * `poll_panels` later takes it out and runs it. A scripted path or cancel skips that list and runs
 * the continuation directly.
 */
#include "app/state/documents/imports.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/artwork.hpp"
#include "app/state/core/format_thousands.hpp"
#include "formats/formats.hpp"
#include "formats/svg/import.hpp"
#include "pattern/pattern.hpp"
#include "stitch/stitch.hpp"
#include "zorl/core/text.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/files.hpp"
#include "app/state/documents/document_forms.hpp"
#include "app/state/documents/sheet_forms.hpp"

namespace tavelo::app {

namespace fs = std::filesystem;

namespace {
namespace imports_detail {

// The reader's own words name the file ("could not open <path>: <why>"); the toast names
// it once itself, so only the reason is kept.
std::string read_reason(const fs::path& path, const zorl::product::ReadError& failure) {
  const std::string& message = failure.error.message;
  // The prefix is built from the path with bad bytes replaced, so it matches only a message that
  // spells the path the same way. "could not open /a/b.dst: no access" gives "no access"; a
  // message with another opening is returned whole.
  const std::string shown = zorl::core::utf8::lossy(path.native());
  for (const std::string_view verb : {"could not open ", "could not read "}) {
    const std::string prefix = std::string(verb) + shown + ": ";
    if (message.starts_with(prefix)) return message.substr(prefix.size());
  }
  return message;
}

// The span borrows the string's bytes, so the string must outlive it and stay unmodified while the
// span is in use.
std::span<const std::uint8_t> as_bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace imports_detail
}  // namespace

std::string file_name_text(const fs::path& path) { return zorl::core::utf8::lossy(path.filename().native()); }

std::optional<std::string> extension_of(const fs::path& path) {
  const std::string name = path.filename().native();
  if (!zorl::core::utf8::valid(name)) return std::nullopt;
  // "a.b.dst" gives "dst" and "a." gives an empty extension, which differs from none. ".dst" gives
  // none, because its only dot comes first.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

void sort_by_file_name(std::vector<fs::path>& paths) {
  std::vector<std::pair<std::string, fs::path>> keyed;
  keyed.reserve(paths.size());
  // The key is finished before `emplace_back` builds the pair, so the path is still whole when its
  // name is read. Keys are computed once per path rather than at every comparison.
  for (fs::path& p : paths) keyed.emplace_back(zorl::core::ascii_lower(file_name_text(p)), std::move(p));
  // Only the key is compared, so files with equal names from different folders keep the order they
  // arrived in.
  std::ranges::stable_sort(keyed, {}, &std::pair<std::string, fs::path>::first);
  paths.clear();
  for (auto& [key, p] : keyed) paths.push_back(std::move(p));
}

std::vector<std::string> machine_extensions() {
  std::vector<std::string> out;
  for (const formats::Format f : formats::all_formats)
    if (f != formats::Format::Svg) out.emplace_back(formats::ext(f));
  return out;
}

// Only the first filter decides, and the tests run in order: a filter holding a design extension
// counts as designs even if it lists others. The machine test needs every extension to be a
// machine one, and the check for an empty list is there because `all_of` is true over nothing.
std::string panel_place(const panel::Request& request) {
  if (request.filters.empty()) return "files";
  const std::vector<std::string>& exts = request.filters.front().extensions;
  const auto has = [&exts](std::string_view e) { return std::find(exts.begin(), exts.end(), e) != exts.end(); };
  if (has("tavel") || has("qdx")) return "designs";
  const std::vector<std::string> machine = machine_extensions();
  if (!exts.empty() && std::all_of(exts.begin(), exts.end(), [&machine](const std::string& e) {
        return std::find(machine.begin(), machine.end(), e) != machine.end();
      })) {
    return "machine files";
  }
  if (request.filters.front().label == artwork_filter_label) return "artwork";
  return request.filters.front().label;
}

std::optional<geom::Pt> centring_move(const geom::BBox& box) {
  if (box.is_empty()) return std::nullopt;
  const geom::Pt c = box.center();
  // Rounding happens in tenths: a centre at x = 12.34 gives 123.4, rounds to 123 and moves by
  // -12.3. The box centre can therefore end up to 0.05 off zero on each axis.
  return geom::Pt{-std::round(10.0 * c.x) / 10.0, -std::round(10.0 * c.y) / 10.0};
}

std::string machine_import_summary(std::span<const Piece> pieces, std::size_t objects, std::size_t stitches,
                                   bool centre, bool one_piece, bool reference) {
  // Pieces are the files that were read, so two chosen files of which one failed get the one-file
  // wording. That wording reports `objects` as the number of colours.
  const bool one_file = pieces.size() == 1;
  std::string placement;
  if (centre)
    placement = "centred on the hoop";
  else if (one_file)
    placement = "where the machine sews it, its start on the hoop centre";
  else
    placement = "where the machine sews them, their start on the hoop centre";

  std::string text;
  if (one_file)
    text = fmt::format("Imported {} stitches in {} colour{} {}", format_thousands(stitches), objects,
                       objects == 1 ? "" : "s", placement);
  else
    text = fmt::format("Imported {} files ({} stitches) {}", pieces.size(), format_thousands(stitches),
                       placement);

  // The reference wording wins over the one-piece wording, matching `place_machine_files`, which
  // sets no pauses on references.
  if (reference) {
    text += ", as references (not sewn)";
  } else if (one_piece && pieces.size() >= 2) {
    text += ", sewn as one piece with a pause after ";
    // The last piece is left out because no pause follows it: pieces A, B and C read "after A, B".
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
      if (i > 0) text += ", ";
      text += pieces[i].name;
    }
  }
  text += ". Edit stitches with E.";
  return text;
}

std::string svg_import_summary(std::size_t shapes, std::size_t skipped, double width, double height) {
  std::string text = fmt::format("Imported {} shapes, {:.1f} × {:.1f} mm", shapes, width, height);
  if (skipped > 0) text += fmt::format("; skipped {} (images, text or gradients)", skipped);
  return text;
}

// Objects are only appended, so pieces can be kept as index ranges while the design's vector
// grows. A failed file adds an error and the loop goes on; the later steps see only the files that
// were read.
MachineImport place_machine_files(design::Design& design, std::span<const fs::path> paths, bool centre,
                                  bool one_piece, bool reference) {
  MachineImport out;
  const std::size_t start = design.objects.size();
  // `made_up` and `used_threads` carry over from file to file: each read and conversion is given
  // what the earlier files added.
  std::size_t made_up = 0;
  std::size_t stitches = 0;
  std::vector<std::size_t> used_threads;

  for (const fs::path& path : paths) {
    const std::string shown = zorl::core::utf8::lossy(path.native());
    const std::optional<std::string> ext = extension_of(path);
    const std::optional<formats::Format> format = ext ? formats::from_ext(*ext) : std::nullopt;
    if (!format) {
      // A name without an extension would read "can't read . files", which names nothing.
      if (!ext || ext->empty()) {
        out.errors.push_back(
            fmt::format("Tavelo can't read {}: a machine file's name ends in its format, such as .dst or .pes",
                        file_name_text(path)));
      } else {
        out.errors.push_back(fmt::format("Tavelo can't read .{} files", *ext));
      }
      continue;
    }
    auto bytes = zorl::product::read_whole_file(path, max_import_bytes);
    if (!bytes) {
      out.errors.push_back(fmt::format("Couldn't import {}: {}", shown, imports_detail::read_reason(path, bytes.error())));
      continue;
    }
    auto read = formats::read_from(*format, imports_detail::as_bytes(*bytes), made_up);
    if (!read) {
      out.errors.push_back(fmt::format("Couldn't import {}: {}", shown, read.error().message));
      continue;
    }
    // A file that reads but sews nothing (an empty EXP, a PEC cut off before its stitches)
    // would otherwise come in as nothing at all, without a word.
    const std::size_t sewn = read->pattern.count(pattern::Cmd::Stitch);
    if (sewn == 0) {
      out.errors.push_back(fmt::format("Couldn't import {}: the file holds no stitches", shown));
      continue;
    }
    made_up += read->added;
    stitches += sewn;
    // Taken before the conversion appends anything, so `before` up to the new size is exactly this
    // file's share. With 4 objects present and 3 added, the piece is [4, 7).
    const std::size_t before = design.objects.size();
    const std::vector<std::size_t> used = stitch::pattern_to_objects_apart(design, read->pattern, used_threads);
    used_threads.insert(used_threads.end(), used.begin(), used.end());
    out.pieces.push_back(Piece{before, design.objects.size(), file_name_text(path)});
  }

  const std::size_t added = design.objects.size() - start;
  // Errors already collected still go back to the caller here, while `ids` and `summary` stay
  // empty. No group id has been drawn yet.
  if (out.pieces.empty() || added == 0) return out;

  // Groups draw on the counter that numbers objects, so no group can meet an object id.
  const auto take_id = [&design] {
    // With the counter at 12 the group becomes 12 and the next id handed out is 13.
    const std::uint64_t id = design.next_id.value;
    design.next_id = ObjectId{id + 1};
    return id;
  };
  std::optional<std::uint64_t> shared_group;
  for (const Piece& piece : out.pieces) {
    std::uint64_t group = 0;
    if (one_piece) {
      // Drawn once, at the first piece, and reused for the rest, so one import uses up a single
      // group id.
      if (!shared_group) shared_group = take_id();
      group = *shared_group;
    } else {
      group = take_id();
    }
    for (std::size_t i = piece.first; i < piece.end; ++i) design.objects[i].group = group;
  }

  if (one_piece && !reference) {
    for (std::size_t p = 0; p + 1 < out.pieces.size(); ++p) {
      const Piece& piece = out.pieces[p];
      // A file may have added no object. Its `end - 1` would then point at an object before the
      // piece, and the pause would land on the wrong one.
      if (piece.first == piece.end) continue;
      // The stop sits on the piece's last object, so the machine waits once the whole file is
      // sewn.
      design::EmbObject& last = design.objects[piece.end - 1];
      last.seq.stop_after = true;
      last.stop_note = std::string(piece_pause_note);
    }
  }

  // This view points into the design's own storage and holds only while no object is added or
  // removed; the steps below change objects in place.
  const std::span<design::EmbObject> imported(design.objects.data() + start, added);
  if (centre) {
    // One box spans the nodes of every imported object and one move is applied to them all, so the
    // files keep their positions relative to each other.
    geom::BBox box;
    for (const design::EmbObject& o : imported)
      for (const design::Node& n : o.shape.nodes()) box.include(n.p);
    if (const std::optional<geom::Pt> move = centring_move(box))
      for (design::EmbObject& o : imported) o.translate(move->x, move->y);
  }
  if (reference)
    for (design::EmbObject& o : imported) o.set_role(design::RoleKind::Reference);

  for (const design::EmbObject& o : imported) out.ids.push_back(o.id);
  out.summary = machine_import_summary(out.pieces, added, stitches, centre, one_piece, reference);
  return out;
}

Result<SvgImport> place_svg(design::Design& design, const fs::path& path, bool own_size, double width) {
  auto text = zorl::product::read_whole_file(path, max_import_bytes);
  if (!text) return fail_with("Couldn't import the SVG: " + imports_detail::read_reason(path, text.error()));
  // The importer takes a flag for scaling, the opposite of `own_size`, hence the negation.
  auto imported = formats::svg::import(imports_detail::as_bytes(*text), design, !own_size, width);
  if (!imported) return fail_with("Couldn't import the SVG: " + imported.error().message);
  SvgImport out;
  // The new shapes are the last `n` objects: with 10 in the design and 3 added, indices 7 to 9.
  // The minimum keeps the subtraction below from wrapping under zero.
  const std::size_t n = std::min(imported->added, design.objects.size());
  for (std::size_t i = design.objects.size() - n; i < design.objects.size(); ++i)
    out.ids.push_back(design.objects[i].id);
  out.summary = svg_import_summary(imported->added, imported->skipped, imported->width, imported->height);
  return out;
}

// ---- the application side: file panels and the import entries ----

void ask_panel_given(App& app, const DialogAnswer& answer, panel::Request request, PanelThen then) {
  // Without a host nothing happens at all: `then` is not run, even for a scripted path or cancel.
  if (app.host == nullptr) return;
  Host& window = *app.host;
  switch (answer.kind) {
    case DialogAnswer::Kind::NoScript:
      break;
    case DialogAnswer::Kind::OwnPanel:
      request.own = true;
      break;
    case DialogAnswer::Kind::Path:
      // The continuation runs before this function returns, so a caller must have its own state in
      // order before asking.
      if (then) then(app, window, std::vector<fs::path>{answer.path});
      return;
    case DialogAnswer::Kind::Cancel:
      if (then) then(app, window, std::nullopt);
      return;
  }
  // The same command given again while its panel is still open (a shortcut pressed with
  // the panel behind the window, Enter on the button that opened it) would stack a second
  // panel whose answer lands on whatever the first one's answer changed. The open panel
  // stands for both.
  if (std::ranges::any_of(app.panels, [&request](const PendingPanel& p) { return p.request == request; })) {
    app.toast("That file panel is already open.");
    return;
  }
  // The panel opens before the request is moved into the list. The stored copy is needed later,
  // for the duplicate check above and for its kind in `poll_panels`.
  const panel::Ticket ticket = window.open_panel(request);
  app.panels.push_back(PendingPanel{ticket, std::move(request), std::move(then)});
}

void ask_panel(App& app, panel::Request request,
               std::function<void(App&, Host&, std::optional<std::vector<fs::path>>)> then) {
  // The window's own panel starts in the front design's folder, and remembers the last
  // folder of each kind of file.
  if (request.folder.empty() && app.front.path) request.folder = app.front.path->parent_path();
  // A folder or place the caller has set is kept; only empty ones are filled in.
  if (request.place.empty()) request.place = panel_place(request);
  // A script's queued answer stands in for every panel, so none opens during a scripted run.
  ask_panel_given(app, dialog_answer(), std::move(request), std::move(then));
}

void poll_panels(App& app, Host& window) {
  // Answered panels leave the list before their continuations run: a continuation may ask
  // for another panel.
  std::vector<std::pair<PendingPanel, panel::Answer>> answered;
  // The index moves on only past a waiting panel. Erasing shifts the next panel into slot `i`, so
  // advancing then would skip it.
  for (std::size_t i = 0; i < app.panels.size();) {
    panel::Answer answer = window.poll_panel(app.panels[i].ticket);
    if (answer.status == panel::Status::Waiting) {
      ++i;
      continue;
    }
    answered.emplace_back(std::move(app.panels[i]), std::move(answer));
    app.panels.erase(app.panels.begin() + static_cast<std::ptrdiff_t>(i));
  }
  for (auto& [done, answer] : answered) {
    std::optional<std::vector<fs::path>> paths;
    // A chosen answer without paths counts as a cancel. Continuations that get a list can
    // therefore call `front()` on it, and `resize(1)` can only shorten it.
    if (answer.status == panel::Status::Chosen && !answer.paths.empty()) {
      paths = std::move(answer.paths);
      // A panel asked for one file answers one, whatever the backend handed back.
      if (done.request.kind != panel::Kind::OpenMany) paths->resize(1);
    }
    if (done.then) done.then(app, window, std::move(paths));
  }
}

void pick_file(App& state, std::function<void(App&, Host&, std::optional<fs::path>)> then) {
  panel::Request request{panel::Kind::OpenOne, {{"Tavelo design", {"tavel", "qdx", "json"}}}, {}, {}};
  // Adapts the list answer to a single path: the first one chosen, or none after a cancel.
  ask_panel(state, std::move(request), [then = std::move(then)](App& app, Host& window, auto paths) {
    if (then) then(app, window, paths ? std::optional<fs::path>(paths->front()) : std::nullopt);
  });
}

void save_file(App& state, std::string label, std::string extension, std::string default_name,
               std::function<void(App&, Host&, std::optional<fs::path>)> then) {
  panel::Request request{panel::Kind::Save, {{std::move(label), {std::move(extension)}}}, std::move(default_name), {}};
  ask_panel(state, std::move(request), [then = std::move(then)](App& app, Host& window, auto paths) {
    if (then) then(app, window, paths ? std::optional<fs::path>(paths->front()) : std::nullopt);
  });
}

void pick_embroidery(App& state) {
  panel::Request request{panel::Kind::OpenMany, {{"Embroidery", machine_extensions()}}, {}, {}};
  ask_panel(state, std::move(request), [](App& app, Host&, std::optional<std::vector<fs::path>> paths) {
    // A cancel becomes an empty list, which `import_embroidery_files` ignores.
    import_embroidery_files(app, paths ? std::move(*paths) : std::vector<fs::path>{});
  });
}

void import_embroidery_files(App& app, std::vector<fs::path> paths) {
  if (paths.empty()) return;
  if (paths.size() == 1) {
    const auto ids = import_machine_files(app, paths, false, false, false);
    if (!ids) return;
    // One offer to centre at a time: the older buttons would act on stale imports.
    std::erase_if(app.toasts, [](const Toast& t) { return t.action.has_value(); });
    // `import_machine_files` raises its summary after any error toasts, so the button goes on the
    // newest toast. It carries the ids of this import, not the current selection.
    if (!app.toasts.empty())
      app.toasts.back().action = {"Centre in hoop", ToastAction{ToastAction::CentreObjects{*ids}}};
    return;
  }
  sort_by_file_name(paths);
  // The form is reset first, so options chosen for an earlier import do not carry over; the files
  // must be set after it.
  document_forms(app).import_files = DocumentForms::ImportFiles{};
  document_forms(app).import_files.files = std::move(paths);
  app.open_sheet(SheetKind::ImportFiles);
}

std::optional<std::vector<ObjectId>> import_machine_files(App& app, std::span<const fs::path> paths, bool centre,
                                                          bool one_piece, bool reference) {
  MachineImport placed = place_machine_files(app.front.design, paths, centre, one_piece, reference);
  for (std::string& error : placed.errors) app.toast_err(std::move(error));
  // When nothing came in, the errors have been shown and the selection, the view and the changed
  // mark are left alone.
  if (placed.ids.empty()) return std::nullopt;
  // Copied rather than moved, since the ids are also the return value.
  app.front.selection = placed.ids;
  app.mark_changed();
  app.front.fit_view = true;
  app.toast(std::move(placed.summary));
  return std::move(placed.ids);
}

void import_svg(App& app) {
  if (!document_forms(app).import_svg.file) return;
  auto placed = place_svg(app.front.design, *document_forms(app).import_svg.file,
                          document_forms(app).import_svg.keep_size, document_forms(app).import_svg.width);
  // A failure leaves the sheet open with its file and choices; only a successful import reaches
  // `close_sheet`.
  if (!placed) {
    app.toast_err(placed.error().message);
    return;
  }
  app.front.selection = std::move(placed->ids);
  app.toast(std::move(placed->summary));
  app.mark_changed();
  app.front.fit_view = true;
  app.close_sheet();
}

// Returns a reference into the app's slots, so a write through it is seen by the next caller; the
// import sheets rely on this to keep their state.
DocumentForms& document_forms(App& app) { return app.slots.get<DocumentForms>(); }
const DocumentForms& document_forms(const App& app) { return app.slots.get<DocumentForms>(); }

SheetForms& sheet_forms(App& app) { return app.slots.get<SheetForms>(); }
const SheetForms& sheet_forms(const App& app) { return app.slots.get<SheetForms>(); }

}  // namespace tavelo::app
