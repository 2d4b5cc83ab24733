// Screen staging: the variables read, the frame schedule, the sample release, and the
// App's side, which counts the frames, builds the scene and asks for the one capture.
#include "app/state/agents/staging.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "app/state/core/app.hpp"
#include "app/state/agents/snapshot_writer.hpp"
#include "app/state/auto/auto_state.hpp"
#include "app/state/documents/drawing.hpp"
#include "app/state/documents/edit_ops.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/documents/tabs.hpp"
#include "app/state/production/library_form.hpp"
#include "app/state/shapes/array_form.hpp"
#include "app/state/shapes/offset_form.hpp"
#include "app/state/shapes/shape_edits.hpp"
#include "app/state/shapes/simplify_upgrade.hpp"
#include "design/edit/edit.hpp"
#include "design/records.hpp"
#include "ops/offsets.hpp"
#include "ops/satin_convert.hpp"
#include "ops/units.hpp"
#include "ops/width_stops.hpp"
#include "product/tavelo.hpp"
#include "production/palettes.hpp"
#include "samples/fixtures.hpp"
#include "stitch/stitch.hpp"
#include "zorl/core/utf8.hpp"
#include "zorl/product/product.hpp"
#include "lettering/lettering.hpp"
#include "ops/align.hpp"
#include "formats/formats.hpp"
#include "zorl/update/updater.hpp"
#include "app/state/canvas/arrange.hpp"
#include "app/state/documents/document_forms.hpp"
#include "app/state/shapes/shape_forms.hpp"

namespace tavelo::app {

namespace staging {

// The returned lookup keeps a pointer to the product, so the product must outlive it. A variable
// that is set but isn't valid UTF-8 reads as unset, while one set to nothing is still present as
// an empty string.
Env process_env(const zorl::product::Product& product) {
  const zorl::product::Product* p = &product;
  return [p](std::string_view name) -> std::optional<std::string> {
    const char* value = std::getenv(p->env_name(name).c_str());
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    if (!zorl::core::utf8::valid(text)) return std::nullopt;
    return text;
  };
}

// An empty Env is allowed and means staging is off. Only the variable's presence counts, not its
// text.
bool on(const Env& env) { return env && env("SNAPSHOT").has_value(); }

// Takes one optional plus and then decimal digits only. Empty text, a lone plus, a minus, a space
// or a value past 64 bits gives none.
std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since value * 10 + digit fits exactly when value is at most (max
    // - digit) / 10. With the maximum 18446744073709551615, the value 1844674407370955161 may
    // still take a 5 but not a 6.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<float> parse_zoom(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // from_chars would accept a minus by itself, so after the one plus is stripped any further sign,
  // as in "+-2", is refused here.
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  float value = 0.0f;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be used up, so "1.5x" gives none. from_chars can also read "inf" and
  // "nan", which the next test turns away along with zero.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || !(value > 0.0f)) return std::nullopt;
  return value;
}

// Splits at commas and keeps empty pieces, so an empty value still gives one piece with an empty
// sample. The last character alone decides the mark, then all trailing marks are stripped: "a*,b!"
// gives a as edited and b with a job, and "a*!" gives a with a job.
std::vector<TabPiece> parse_tabs(std::string_view value) {
  std::vector<TabPiece> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = value.find(',', start);
    std::string_view piece = value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    TabPiece tab;
    if (!piece.empty()) {
      if (piece.back() == '*') tab.mark = TabMark::Edited;
      if (piece.back() == '!') tab.mark = TabMark::Job;
    }
    while (!piece.empty() && (piece.back() == '*' || piece.back() == '!')) piece.remove_suffix(1);
    tab.sample = std::string(piece);
    out.push_back(std::move(tab));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

// Splits at the first colon only, so an argument may hold colons of its own: "updates:ready" gives
// the name updates and the argument ready. Without a colon the argument is empty.
DialogValue split_dialog(const std::optional<std::string>& value) {
  if (!value) return {};
  const std::size_t colon = value->find(':');
  if (colon == std::string::npos) return {*value, {}};
  return {value->substr(0, colon), value->substr(colon + 1)};
}

// The limit keeps a preview that never finishes from holding the capture back forever: once the
// clock reaches it, a pending preview no longer counts.
bool waiting_for_preview(bool preview_pending, double clock) {
  return preview_pending && clock < preview_wait_limit;
}

// The frame count and the clock must both be reached, because fast frames could pass the count
// before the settle time and slow ones the time before the count.
bool capture_due(std::uint64_t frame, double clock, bool waiting, bool requested) {
  return frame >= first_capture_frame && clock >= settle_clock && !waiting && !requested;
}

std::optional<MenuStep> menu_step(std::uint64_t frames_seen, std::string_view menu) {
  if (frames_seen == switch_frame) return MenuStep{"app_bar:menu", 0.0f, true};
  // Frames 9, 10, 11 and 12 carry 0, 1, 2 and 3 in turn, and a frame outside them other than
  // switch_frame gives no step.
  if (frames_seen >= 9 && frames_seen <= 12) {
    return MenuStep{"menu:menu:" + std::string(menu), static_cast<float>(frames_seen - 9), false};
  }
  return std::nullopt;
}

namespace {
// The leading decimal digits of a version part; none when it starts with something else.
std::uint64_t leading_number(std::string_view part) {
  // Reading stops at the first character that isn't a digit, so "12-beta" gives 12. Text without
  // leading digits and a number too large for 64 bits both give 0.
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  return error == std::errc() ? value : 0;
}
}  // namespace

// Moves the minor part by the step and sets the last part to 0: "0.3.2" with a step of 1 gives
// "0.4.0". A missing minor counts as 0, so "1" with the same step gives "1.1.0".
std::string snapshot_version(std::string_view version, std::int64_t step) {
  const std::size_t first = version.find('.');
  const std::string_view major = version.substr(0, first);
  std::string_view minor;
  if (first != std::string_view::npos) {
    const std::string_view rest = version.substr(first + 1);
    minor = rest.substr(0, rest.find('.'));
  }
  // Versions stay far below the i64 range; the clamp keeps a huge minor from wrapping.
  constexpr std::uint64_t most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 2);
  const auto base = static_cast<std::int64_t>(std::min(leading_number(minor), most));
  const std::int64_t bounded = std::clamp<std::int64_t>(step, -static_cast<std::int64_t>(most), static_cast<std::int64_t>(most));
  // Each term is at most half the signed range, so the sum can't overflow. A step back past zero
  // stops at 0: minor 3 with a step of -5 gives 0.
  const std::int64_t moved = std::max<std::int64_t>(base + bounded, 0);
  return std::to_string(leading_number(major)) + "." + std::to_string(moved) + ".0";
}

std::string snapshot_version(std::int64_t step) { return snapshot_version(tavelo::product().version, step); }

zorl::update::manifest::Manifest snapshot_release(std::string_view version, std::int64_t date) {
  zorl::update::manifest::Manifest m;
  m.version = std::string(version);
  m.channel = "stable";
  m.platform = std::string(release_platform);
  // Built from m.version and m.platform, so both have to be filled in before this line.
  m.url = std::string(download_address) + m.version + "/Tavelo-" + m.version + "-" + m.platform + ".zip";
  m.sha256 = std::string(64, '0');
  m.min_os = "11.0";
  m.notes = "Improvements to auto-digitizing and the sew-out, and fixes for problems found since the last version.";
  m.min_auto = std::nullopt;
  m.date = date;
  m.size = release_size;
  return m;
}

// The recover scenes use this path and a neighbour in the same folder as sources, and the
// import-svg scene takes it with another extension. Nothing here opens or creates it.
std::filesystem::path sample_recovery_path() {
  return "/home/dana/Documents/Embroidery/Customers 2026/Harbour Lane Bakery/Spring aprons 26/"
         "harbour-lane-aprons-logo-v2.tavel";
}

// The path moves into the callback, but the product stays a plain pointer and must still be valid
// when the screenshot arrives. The callback doesn't return, since writing the image ends the
// process.
std::function<void(const TextureImage&)> capture_callback(std::filesystem::path path,
                                                          const zorl::product::Product* product) {
  return [path = std::move(path), product](const TextureImage& image) {
    write_snapshot_and_exit(SnapshotImage{image.width, image.height, image.rgba}, path, product);
  };
}

}  // namespace staging

namespace {
namespace staging_detail {

std::int64_t unix_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // A system clock set before 1970 would count negative seconds; it gives 0 instead.
  return std::max<std::int64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count(), 0);
}

// Gives a job a progress value without starting any work behind it here.
Job staged_job(std::uint32_t progress) {
  Job job;
  job.progress->store(progress);
  return job;
}

// Every corner of the box as a sharp node, clockwise from its minimum.
std::vector<design::Node> corner_nodes(const geom::BBox& box) {
  return {design::Node::corner({box.min.x, box.min.y}), design::Node::corner({box.max.x, box.min.y}),
          design::Node::corner({box.max.x, box.max.y}), design::Node::corner({box.min.x, box.max.y})};
}

// Takes in node positions only, not their handles, and skips any that are NaN or infinite. Without
// one finite node the box gets nothing, which square_merrow checks before using it.
geom::BBox box_of(const std::vector<design::Node>& nodes) {
  geom::BBox box;
  for (const design::Node& n : nodes) {
    if (std::isfinite(n.p.x) && std::isfinite(n.p.y)) box.include(n.p);
  }
  return box;
}

// The sharp-corner scene: every outline equal to the last merrow object's is squared off.
void square_merrow(Design& design) {
  const auto last = std::find_if(design.objects.rbegin(), design.objects.rend(),
                                 [](const design::EmbObject& o) { return o.params.merrow.has_value(); });
  if (last == design.objects.rend()) return;
  // A copy of the outline, because the loop below overwrites the nodes of the object it came from
  // and must go on comparing the later objects with the original.
  const std::vector<design::Node> nodes = last->shape.nodes();
  const geom::BBox box = box_of(nodes);
  if (box.is_empty()) return;
  const std::vector<design::Node> corners = corner_nodes(box);
  for (design::EmbObject& o : design.objects) {
    bool replaced = false;
    // Only a closed path or an area with a single ring can match, and the nodes must be equal
    // exactly. Other objects drawn on the same outline are therefore squared off together with the
    // merrow one.
    if (auto* path = std::get_if<design::Path>(&o.shape); path != nullptr && path->closed && path->nodes == nodes) {
      path->nodes = corners;
      replaced = true;
    } else if (auto* area = std::get_if<design::Area>(&o.shape);
               area != nullptr && area->rings.size() == 1 && area->rings.front() == nodes) {
      area->rings.front() = corners;
      replaced = true;
    }
    if (replaced) o.invalidate();
  }
}

// Puts the updater straight into the state the argument names, without starting a check or a
// download here. An empty or unknown argument gives Checking.
void stage_update(Updater& updater, std::string_view argument) {
  namespace up = zorl::update::updater;
  // The release is dated two days back: 2 × 86,400 seconds is 172,800.
  const auto release = staging::snapshot_release(staging::snapshot_version(1), unix_now() - 172'800);
  up::Updater& core = updater;
  if (argument == "uptodate") {
    core.state = up::UpToDate{};
  } else if (argument == "available") {
    core.state = up::Available{release};
  } else if (argument == "downloading") {
    core.state = up::Downloading{release};
    // Two fifths of the size, multiplied before dividing to stay in whole numbers: a size of 1,000
    // gives 400.
    core.progress->store(release.size * 2 / 5);
  } else if (argument == "ready") {
    core.state = up::Ready{release, std::filesystem::temp_directory_path() / "Tavelo update trash"};
  } else if (argument == "failed") {
    core.state = up::Failed{"Couldn't check for updates (failed to look up " + std::string(staging::update_host) +
                            "). Check the internet connection and try again."};
  } else if (argument == "install-failed") {
    core.state = up::Failed{
        "Tavelo 0.3.0 is downloaded, but macOS didn't let Tavelo put it in place of this version. Click Show in "
        "Finder, then drag the new Tavelo into your Applications folder, replacing this one."};
    core.reveal = std::filesystem::temp_directory_path() / "Tavelo update trash";
  } else {
    core.state = up::Checking{};
  }
}

// The names are matched exactly, and anything outside this list gives none, which stage_tool turns
// into Select.
std::optional<Tool> staged_tool(std::string_view value) {
  if (value == "points") return Tool::Points;
  if (value == "stitches") return Tool::Stitches;
  if (value == "satin") return Tool::Satin;
  if (value == "angle") return Tool::Angle;
  if (value == "measure") return Tool::Measure;
  if (value == "shape") return Tool::Shape;
  if (value == "width") return Tool::Width;
  return std::nullopt;
}

}  // namespace staging_detail
}  // namespace

// Moves staging on by one frame per call and does nothing without SNAPSHOT. The counter goes up
// before the steps are looked at, and the steps compare it for equality, so each of them runs on a
// single frame while the capture waits for its own conditions.
void dev_snapshot(App& app, Host& window, const staging::Env& env) {
  std::optional<std::string> path = env ? env("SNAPSHOT") : std::nullopt;
  if (!path) return;
  ++app.staging_frames;
  // The schedule is counted in calls, so each frame asks for the next one; otherwise it would
  // stall in a window that repaints only on input.
  window.request_repaint();

  if (app.staging_frames == staging::switch_frame && env("SWITCH")) {
    // Switches to the opposite of the look shown at this moment, so the outcome depends on the
    // look the window started with.
    app.set_appearance(window, window.dark_look() ? production::Appearance::Light : production::Appearance::Dark);
  }
  if (app.staging_frames == staging::picker_frame) {
    if (const auto key = env("PICKER")) window.open_popup("zorl_colour_well", *key);
  }
  if (app.staging_frames == staging::scene_frame) stage_scene(app, window, env);

  const double clock = window.now();
  // The sheet is shot once its preview is current and its staged step has been taken.
  const bool pending = app.sheet == SheetKind::AutoDigitize && app.front.artwork &&
                       (!app.front.auto_state().current() || !app.front.auto_state().stage.empty());
  const bool waiting = staging::waiting_for_preview(pending, clock);
  if (waiting) window.request_repaint_after(0.05);
  if (staging::capture_due(app.staging_frames, clock, waiting, app.snapshot_requested)) {
    // Set before asking, so the frames drawn while the screenshot is on its way don't ask again.
    // The path was read afresh for this call, so it can be moved out.
    app.snapshot_requested = true;
    window.request_screenshot(staging::capture_callback(std::move(*path), app.product));
  }
}

// Applies the variables in a fixed order, since later ones build on earlier ones: SAMPLE, TABS and
// DEMO settle the design in front, SELECT picks an object from it, and the dialog, tool, curve and
// layout scenes act on that design and selection. An unset variable generally leaves its part of
// the state alone.
void stage_scene(App& app, Host& window, const staging::Env& env) {
  using staging_detail::staged_job;
  // Made up front because SAMPLE and TABS both dereference it.
  if (!app.fonts) app.fonts = std::make_unique<lettering::FontCache>();
  // Built whether or not a scene names it, as the restore and SVG-import scenes do.
  const std::filesystem::path recovery_path = staging::sample_recovery_path();

  if (env("UPDATE")) {
    // Any value of UPDATE will do, even an empty one. An updates dialog staged further down
    // replaces this state with its own.
    app.updater().state = zorl::update::updater::Available{
        staging::snapshot_release(staging::snapshot_version(1), staging_detail::unix_now() - 172'800)};
  }
  if (const auto id = env("SAMPLE")) {
    // When no design can be built for the id, the one already in front stays.
    if (auto design = samples::build(*id, *app.fonts)) set_design(app, std::move(*design), window);
  }
  // Comes before TABS, so it changes the design in front at this point and not the ones opened in
  // tabs below.
  if (env("MERROW") == "sharp") staging_detail::square_merrow(app.front.design);
  if (const auto tabs = env("TABS")) {
    for (const staging::TabPiece& piece : staging::parse_tabs(*tabs)) {
      auto design = samples::build(piece.sample, *app.fonts);
      // A sample that can't be built opens no tab, so the tabs after it move down by one and FRONT
      // has to be counted without it.
      if (!design) continue;
      app.show_in_tab(std::move(*design), std::nullopt, window);
      // The marks go on app.front, so they must be set after the tab has been shown and before the
      // next one is.
      if (piece.mark == staging::TabMark::Edited) app.front.edited = true;
      if (piece.mark == staging::TabMark::Job) app.front.job = staged_job(620);
    }
    if (const auto at = env("FRONT")) {
      // The index starts at 0 and is checked before the cast: with 3 tabs, 0 to 2 switch and 3
      // leaves the front tab as it is.
      if (const auto n = staging::parse_number(*at); n && *n < app.tab_count())
        switch_tab(app, static_cast<std::size_t>(*n), window);
    }
  }
  if (const auto image = env("DEMO")) {
    app.load_backdrop(*image, window, true);
    // A copy, so the width chosen for this run doesn't end up in the app's own settings.
    autodigitize::AutoOpts opts = app.auto_settings;
    // The width is that of the finished backdrop when there is one, otherwise 80 mm.
    opts.width_mm = app.front.design.backdrop ? design::finished_width(*app.front.design.backdrop) : 80.0;
    app.front.design.threads.clear();
    // Nothing to digitize when no artwork came and none was there before.
    if (app.front.artwork) {
      const std::optional<production::Palette> chart = app.library.preferred_chart();
      autodigitize::Progress progress = [](float) { return true; };
      if (auto made = app.digitizer(app.front.artwork->pixels(), opts, chart ? &*chart : nullptr, app.front.design, progress)) {
        // The next line replaces the whole design, backdrop included, so the old backdrop is
        // copied out first for lay_artwork to use.
        const std::optional<design::Backdrop> asked = app.front.design.backdrop;
        app.front.design = std::move(made->design);
        lay_artwork(app.front.design.backdrop, asked, made->artwork_width_mm);
        // Has to follow the replacement, since it's the new design's threads that are matched to
        // the chart.
        if (chart) production::match_threads(app.front.design, *chart);
        app.front.replan = true;
      }
    }
    // Stands outside the branches, so the view is fitted even when nothing was digitized.
    app.front.fit_view = true;
  }
  if (env("SPARKLE")) {
    app.new_spec = design::paths::ShapeSpec{design::paths::ShapeKind::Star, 6, 4, 0.3, true};
    app.shape_outline = false;
    app.fill_style = Style::SatinFill;
    // The new shape takes the parameters of its style with the fill direction at 0°;
    // the tool itself stays as it was.
    const Tool before = app.tool;
    app.tool = Tool::Shape;
    app.sync_new_params();
    // Set after sync_new_params, so that the angle belonging to the style doesn't replace it.
    app.new_params.angle = 0.0;
    // The two corners lie evenly about the origin and span 8.5 by 15.
    add_shape(app, {-4.25, -7.5}, {4.25, 7.5});
    app.tool = before;
    zorl::canvas::Camera2d& camera = app.front.camera;
    // 44 is pulled into the camera's own range: with a maximum of 30 the zoom would be 30.
    camera.zoom = std::clamp(44.0, camera.min_zoom, camera.max_zoom);
    camera.pan = {-160.0, 0.0};
    // An earlier step may have asked for a fit, which would discard the camera set here. A HOOP
    // that matches below asks for one again.
    app.front.fit_view = false;
    app.front.primary_point = 1;
  }
  if (const auto at = env("SELECT")) {
    // The number is a position in the object list, starting at 0, but the selection holds ids, so
    // it is translated here. A number past the end leaves the selection as it was.
    if (const auto n = staging::parse_number(*at); n && *n < app.front.design.objects.size()) {
      app.front.selection = {app.front.design.objects[static_cast<std::size_t>(*n)].id};
    }
  }
  if (env("TAB") == "checks") app.show_checks = true;
  if (const auto view = env("VIEW")) {
    if (*view == "plain") app.hide_hoop_wood = true;
    if (*view == "points") app.show_penetrations = true;
    if (*view == "density") app.show_density = true;
    if (*view == "underlay") app.show_stages = true;
  }
  if (env("JOB")) app.front.job = staged_job(420);
  if (const auto zoom = env("UI_ZOOM")) {
    // Text that parse_zoom refuses, such as "0" or "big", leaves the window's zoom alone.
    if (const auto factor = staging::parse_zoom(*zoom)) window.set_zoom(*factor);
  }
  if (const auto appearance = env("APPEARANCE"); appearance == "dark" || appearance == "light") {
    // Shown, not stored: the person's saved appearance stays as it was.
    prefs::Look look = prefs::look_of(app.library);
    look.follow_system = false;
    // The theme for each side comes from the stored look, so dark shows the night theme already
    // chosen there and light the day theme.
    look.theme = *appearance == "dark" ? look.theme_night : look.theme_day;
    if (app.show_look) app.show_look(look);
  }
  if (const auto hoop = env("HOOP")) {
    for (const design::Hoop& preset : design::hoop_presets()) {
      // The first preset whose name contains the text is taken, with case counting. An empty value
      // is contained in any name and so takes the first preset.
      if (preset.name.find(*hoop) == std::string::npos) continue;
      app.front.design.hoop = preset;
      app.front.fit_view = true;
      break;
    }
  }
  // Loaded before the dialog is staged, so a sheet that works from the artwork opens with this
  // picture in place.
  if (const auto image = env("ART")) app.load_backdrop(*image, window, true);
  // Runs even when DIALOG is unset: the empty name falls through to the last branch, which closes
  // whatever sheet is open.
  stage_dialog(app, window, staging::split_dialog(env("DIALOG")), recovery_path);
  if (const auto value = env("TOOL")) stage_tool(app, *value);
  if (env("SIM")) {
    // The position below is a share of the plan's length, so the plan is rebuilt first to match
    // the design as staged so far.
    app.rebuild();
    app.front.sewout.held = true;
    app.front.sewout.playing = false;
    // Six tenths of the way through, multiplied before dividing: 1,005 stitches give position 603.
    app.front.sewout.position = app.front.plan.stitches.size() * 6 / 10;
  }
  if (const auto scene = env("CURVES")) stage_curves(app, *scene);
  // snapshot_layout begins by choosing Select, so LAYOUT overrides a tool left by TOOL or CURVES.
  if (const auto scene = env("LAYOUT")) snapshot_layout(app, *scene, window);
}

// Chooses a sheet by name and, where an argument applies, fills in the sheet's state before
// opening it, so it comes up already showing the scene. An unknown name closes the open sheet.
void stage_dialog(App& app, Host& window, const staging::DialogValue& dialog, const std::filesystem::path& recovery_path) {
  const std::string& name = dialog.name;
  const std::string& arg = dialog.argument;
  // A missing or unreadable argument counts as 0. The cap at 255 keeps the later cast to eight
  // bits from wrapping: 300 becomes 255 and not 44.
  const std::size_t number = static_cast<std::size_t>(
      std::min<std::uint64_t>(staging::parse_number(arg).value_or(0), std::numeric_limits<std::uint8_t>::max()));
  if (name == "auto") {
    auto_::AutoState& sheet_state = app.front.auto_state();
    if (arg == "photo") {
      // The preset arguments replace the settings with what preset_reset returns, while the patch
      // arguments below change a single field.
      app.auto_settings = auto_::preset_reset(app.auto_settings, autodigitize::Preset::Photo);
    } else if (arg == "line-art") {
      app.auto_settings = auto_::preset_reset(app.auto_settings, autodigitize::Preset::LineArt);
    } else if (arg == "patch-off") {
      app.auto_settings.patch_mode = autodigitize::PatchMode::Off;
    } else if (arg == "patch-merrow") {
      app.auto_settings.border_kind = design::params::MerrowLook::Rope;
    }
    // The sheet's own step takes these once its preview is current.
    if (arg == "pick" || arg == "thread" || arg == "subject" || arg == "subject-parts") sheet_state.stage = arg;
    // "subject-parts" matches in both places: it leaves a step for the sheet and also picks the
    // Parts view.
    if (arg == "parts" || arg == "subject-parts") sheet_state.view = auto_::View::Parts;
    if (arg == "artwork") sheet_state.view = auto_::View::Artwork;
    app.open_sheet(SheetKind::AutoDigitize);
  } else if (name == "patch") {
    app.open_sheet(SheetKind::Patch);
  } else if (name == "setup") {
    sheet_forms(app).setup.step = number;
    app.open_sheet(SheetKind::Setup);
  } else if (name == "export") {
    if (arg == "dsb") app.export_format() = formats::Format::Dsb;
    if (arg == "svg") app.export_format() = formats::Format::Svg;
    app.open_sheet(SheetKind::Export);
  } else if (name == "limits") {
    app.open_sheet(SheetKind::Limits);
  } else if (name == "offset") {
    // Any argument other than "overlaps" sets the Offset mode, so a mode left from before doesn't
    // linger.
    shape_forms(app).offset.mode = arg == "overlaps" ? ShapeForms::Offset::Mode::RemoveOverlaps : ShapeForms::Offset::Mode::Offset;
    if (arg == "rows") shape_forms(app).offset.rows = 3;
    app.open_sheet(SheetKind::Offset);
  } else if (name == "threads") {
    app.open_sheet(SheetKind::Threads);
  } else if (name == "library") {
    library_sheet(app).section = static_cast<std::uint8_t>(number);
    app.open_sheet(SheetKind::Library);
  } else if (name == "updates") {
    staging_detail::stage_update(app.updater(), arg);
    app.open_sheet(SheetKind::Updates);
  } else if (name == "upgrade") {
    open_upgrade(app);
  } else if (name == "recover") {
    // Emptied first, so the sheet lists only the work staged here.
    sheet_forms(app).recovered.clear();
    RecoveredWork first;
    first.design = app.front.design;
    first.age = "21 hours ago";
    if (arg == "path") first.source = recovery_path;
    sheet_forms(app).recovered.push_back(std::move(first));
    // "many" gives up to three entries: the front design and two samples, one with a source path
    // and one without. A sample that can't be built is left out.
    if (arg == "many") {
      if (!app.fonts) app.fonts = std::make_unique<lettering::FontCache>();
      const std::pair<std::string_view, std::optional<std::filesystem::path>> more[] = {
          {"curved-satin-text", recovery_path.parent_path() / "curved-name-badge.tavel"},
          {"bordered-patch", std::nullopt}};
      for (const auto& [id, source] : more) {
        auto design = samples::build(id, *app.fonts);
        if (!design) continue;
        RecoveredWork work;
        work.design = std::move(*design);
        work.source = source;
        work.age = "21 hours ago";
        sheet_forms(app).recovered.push_back(std::move(work));
      }
    }
    app.open_sheet(SheetKind::Recover);
  } else if (name == "confirm") {
    // Set before the sheet opens, so that it has a pending quit to ask about.
    app.pending_close = Closing{Closing::Quit{}};
    app.open_sheet(SheetKind::ConfirmDiscard);
  } else if (name == "simplify") {
    app.open_sheet(SheetKind::Simplify);
  } else if (name == "optimize") {
    sort_by_color(app);
  } else if (name == "tutorials") {
    app.open_sheet(SheetKind::Tutorials);
  } else if (name == "import-svg") {
    // A copy, because replace_extension changes the path in place and recovery_path is const.
    std::filesystem::path svg = recovery_path;
    document_forms(app).import_svg.file = svg.replace_extension("svg");
    app.open_sheet(SheetKind::ImportSvg);
  } else if (name == "personalize") {
    app.open_sheet(SheetKind::Personalize);
  } else if (name == "preferences") {
    // Preferences are not opened through open_sheet, so the open sheet has to be closed separately
    // first.
    app.close_sheet();
    app.open_preferences(window, arg.empty() ? std::string_view("appearance") : std::string_view(arg));
  } else if (name == "search") {
    app.close_sheet();
    app.command_search_open = true;
    app.staged_palette_query = arg;
  } else {
    app.close_sheet();
  }
}

// A name staged_tool doesn't know chooses Select. Two tools need something on the canvas to show:
// Measure gets a fixed line, and Width gets a stop to pick.
void stage_tool(App& app, std::string_view value) {
  const std::optional<Tool> chosen = staging_detail::staged_tool(value);
  set_tool(app, chosen.value_or(Tool::Select));
  // The line runs 58 across and 28 down, about 64.4 long.
  if (app.tool == Tool::Measure) app.front.measure = std::pair{geom::Pt{-30.0, -40.0}, geom::Pt{28.0, -12.0}};
  if (app.tool == Tool::Width) {
    // A refusal stages nothing and says nothing.
    Design copy = app.front.design;
    // The work is done on a copy that is taken over only when at least one object was shaped.
    // Otherwise the design keeps its contents and isn't marked as changed.
    if (const auto shaped = ops::satin_ops::shape_width(copy, app.front.selection); shaped && *shaped > 0) {
      app.front.design = std::move(copy);
      app.front.picked_stop = 0;
      app.mark_changed();
    }
  }
}

// Stages one curve-editing scene; an unknown name does nothing. The picked points, segment and
// rung are separate fields, so a scene that picks one kind clears the others, or a pick left by an
// earlier step such as SPARKLE would stay beside it. The picks are made after set_tool, so they
// hold whatever that call does to them.
void stage_curves(App& app, std::string_view scene) {
  if (scene == "bend") {
    set_tool(app, Tool::Points);
    // The tool has already been set, so without a selection the scene still ends in Points, just
    // with nothing bent.
    if (app.front.selection.empty()) return;
    design::EmbObject* o = app.front.design.get(app.front.selection.front());
    if (o == nullptr) return;
    std::vector<design::Node>* nodes = snapshot_curves(*o);
    if (nodes == nullptr) return;
    // The nodes are edited in place through the pointer, so a bend that succeeds must be followed
    // by both calls below.
    if (design::edit::bend(*nodes, 0, o->edit_lists().front().closed, 0.5, {1.2, -0.8}, false)) {
      o->invalidate();
      app.mark_changed();
    }
    // Picked even when the bend was refused, so the scene still shows the segment.
    app.front.picked_segment = std::pair<std::size_t, std::size_t>{0, 0};
    app.front.primary_point.reset();
    app.front.picked_points.clear();
    app.front.picked_rung.reset();
  } else if (scene == "comb") {
    app.show_curvature = true;
  } else if (scene == "rungs") {
    if (app.front.selection.empty()) return;
    Design copy = app.front.design;
    // Converts a copy, so a refusal leaves the design, the selection and the tool as they were.
    const auto column = ops::to_column(copy, app.front.selection.front());
    if (!column) return;
    app.front.design = std::move(copy);
    // The selection moves to the id the conversion returned, since the picked rung belongs to that
    // object.
    app.front.selection = {*column};
    app.mark_changed();
    set_tool(app, Tool::Points);
    app.front.picked_rung = 2;
    app.front.primary_point.reset();
    app.front.picked_points.clear();
    app.front.picked_segment.reset();
  } else if (scene == "linked") {
    // A copy of the sheet's link, so the distance of 2.5 applies to this scene only and the sheet
    // keeps its own.
    design::OffsetLink link = offset_settings(app).link;
    link.distance = 2.5;
    if (!app.fonts) app.fonts = std::make_unique<lettering::FontCache>();
    Design copy = app.front.design;
    if (auto made = ops::linked_offsets(copy, app.front.selection, link, 1, shape_forms(app).offset.spacing, *app.fonts)) {
      app.front.design = std::move(copy);
      // The new offsets become the selection in place of the objects they were made from.
      app.front.selection = std::move(*made);
      app.mark_changed();
    }
    set_tool(app, Tool::Select);
  } else if (scene == "multi") {
    set_tool(app, Tool::Points);
    app.front.primary_point = 0;
    app.front.picked_points = {2, 4};
    app.front.picked_segment.reset();
    app.front.picked_rung.reset();
  } else if (scene == "segment") {
    set_tool(app, Tool::Points);
    app.front.primary_point.reset();
    app.front.picked_points.clear();
    app.front.picked_segment = std::pair<std::size_t, std::size_t>{0, 1};
    app.front.picked_rung.reset();
  } else if (scene == "handles") {
    set_tool(app, Tool::Points);
    // Index 1 gets the handles and is then made the primary point, so the point picked is the one
    // that was changed. With nothing selected, only the picks are set.
    if (!app.front.selection.empty()) add_handles(app, app.front.selection.front(), 1);
    app.front.primary_point = 1;
    app.front.picked_points.clear();
    app.front.picked_segment.reset();
    app.front.picked_rung.reset();
  } else if (scene == "pulling") {
    // Two points are pushed and nothing here finishes the draft, so the scene shows a line still
    // being drawn.
    set_tool(app, Tool::Run);
    app.push_draft(-30.0, 10.0, false, std::nullopt);
    app.push_draft(-12.0, -6.0, true, geom::Pt{6.0, -2.0});
  } else if (scene == "two-edges") {
    set_tool(app, Tool::Satin);
    // Set before the first point, so the whole draft is entered in two-edge mode.
    app.satin_two_edges = true;
    // The six points come in pairs, one on each edge: (-30, -10) with (-30, -4), then (-12, -16)
    // with (-10, -9), and (8, -18) with (8, -11).
    app.push_draft(-30.0, -10.0, false, std::nullopt);
    app.push_draft(-30.0, -4.0, false, std::nullopt);
    for (const geom::Pt p : {geom::Pt{-12.0, -16.0}, geom::Pt{-10.0, -9.0}, geom::Pt{8.0, -18.0}, geom::Pt{8.0, -11.0}}) {
      app.push_draft(p.x, p.y, true, std::nullopt);
    }
  }
}

// Duplicates the given objects, moved by step along x, and returns the new ids, or an empty list
// when no copies were made. The selection is replaced on the way, so a caller that wants a
// particular selection must set it afterwards.
std::vector<ObjectId> stage_copies(App& app, std::span<const ObjectId> ids, double step) {
  app.front.selection.assign(ids.begin(), ids.end());
  std::optional<std::vector<ObjectId>> copies = duplicate_by(app, step, 0.0);
  // The duplicate's "Duplicated" toast is not part of any scene.
  app.toasts.clear();
  // Filled after the duplication, so the copies are covered as well as the originals.
  app.fill_stitch_caches();
  return copies.value_or(std::vector<ObjectId>{});
}

// Stages one layout scene over the front design. The ids of the objects are gathered before any
// copy is made, so sources names just the originals all the way through.
void snapshot_layout(App& app, std::string_view scene, Host& window) {
  set_tool(app, Tool::Select);
  app.fill_stitch_caches();
  std::vector<ObjectId> sources;
  sources.reserve(app.front.design.objects.size());
  for (const design::EmbObject& o : app.front.design.objects) sources.push_back(o.id);
  const geom::BBox box = ops::unit_bbox(app.front.design, sources);
  const double width = box.is_empty() ? 0.0 : box.max.x - box.min.x;
  // The width plus a gap of 8, but at least 20: a width of 30 gives 38, while a width of 5 or an
  // empty box gives 20.
  const double step = std::max(width + 8.0, 20.0);
  const auto sources_then = [&](const std::vector<ObjectId>& copies) {
    std::vector<ObjectId> both = sources;
    both.insert(both.end(), copies.begin(), copies.end());
    return both;
  };
  const auto prepare_array = [&] {
    // The grid's 3 columns and 2 rows make six places. The whole layout is replaced before the
    // sheet opens, so nothing from an earlier use of the sheet remains in it.
    app.front.selection = sources;
    design::ArrayLayout grid;
    grid.columns = 3;
    grid.rows = 2;
    grid.across = 6.0;
    grid.down = 6.0;
    grid.radius = 60.0;
    grid.angle = 0.0;
    grid.count = 0;
    grid.circle = false;
    grid.centred = true;
    array_choices(app).layout = grid;
    open_array_sheet(app);
  };

  if (scene == "key") {
    const std::vector<ObjectId> copies = stage_copies(app, sources, step);
    for (const ObjectId id : copies) {
      // Moved by 9 along y so the copies are no longer level with the originals, which leaves
      // something to align.
      if (design::EmbObject* o = app.front.design.get(id)) o->translate(0.0, 9.0);
    }
    app.front.selection = sources_then(copies);
    // The key object is one of the copies and so is part of the selection made just above.
    if (!copies.empty()) app.front.key_object = copies.front();
    app.align_to = static_cast<std::uint8_t>(ops::AlignTarget::Key);
    app.front.fit_view = true;
  } else if (scene == "snap") {
    const std::vector<ObjectId> copies = stage_copies(app, sources, step);
    if (!copies.empty()) {
      const geom::BBox copied = ops::unit_bbox(app.front.design, copies);
      const geom::Pt centre{(copied.min.x + copied.max.x) / 2.0, (copied.min.y + copied.max.y) / 2.0};
      // Asks for a move of 3 to the left and 0.4 along y. The result is the move to make after
      // snapping, and it is applied to the selection as it stands.
      const geom::Pt moved = snapped_move(app, centre, {centre.x - 3.0, centre.y + 0.4}, copied, false);
      translate_selected(app, moved.x, moved.y);
      // The drag holds the centre and the box from before the move, and it is left in place so
      // that the capture falls in the middle of it.
      app.front.drag = Drag(Drag::Move{{}, centre, {}, copied, false});
      show_gaps(app, window.now(), std::numeric_limits<double>::infinity());
    }
  } else if (scene == "hover") {
    stage_copies(app, sources, step);
  } else if (scene == "split") {
    app.split_at_stops = true;
    app.open_sheet(SheetKind::Export);
  } else if (scene == "roles") {
    if (!box.is_empty()) {
      geom::BBox grown = box;
      // Grown by 2 on each side so the cut line runs outside the artwork: a box 50 wide becomes
      // 54.
      grown.min = {box.min.x - 2.0, box.min.y - 2.0};
      grown.max = {box.max.x + 2.0, box.max.y + 2.0};
      const ObjectId line =
          app.front.design.add(design::Path{staging_detail::corner_nodes(grown), true}, Style::Run, ThreadIndex{0});
      if (design::EmbObject* o = app.front.design.get(line)) {
        o->name = "Blank's cut line";
        o->set_role(design::RoleKind::CutLine);
      }
      // sources was gathered before the cut line was added, so the line itself isn't copied.
      for (const ObjectId id : stage_copies(app, sources, step)) {
        if (design::EmbObject* o = app.front.design.get(id)) o->set_role(design::RoleKind::Reference);
      }
      // Selected last, because stage_copies replaces the selection.
      app.front.selection = {line};
    } else {
      // An empty box gives no outline to draw a cut line around, so only the copies are staged.
      stage_copies(app, sources, step);
    }
    app.front.fit_view = true;
  } else if (scene == "guides") {
    app.front.design.guides.clear();
    if (!box.is_empty()) {
      // The guides lie at whole numbers: a left edge at -24.6 gives -25, and a bottom edge at 31.2
      // gives 37 with the 6 added.
      app.front.design.guides.push_back(design::Guide{true, std::round(box.min.x)});
      app.front.design.guides.push_back(design::Guide{false, std::round(box.max.y + 6.0)});
    }
    app.front.selection = sources;
  } else if (scene == "import") {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    // Only the names are set here; neither file is created.
    document_forms(app).import_files.files = {temp / "placement.dst", temp / "sew.dst"};
    app.open_sheet(SheetKind::ImportFiles);
  } else if (scene == "move-by") {
    app.front.selection = sources;
    app.open_sheet(SheetKind::MoveBy);
  } else if (scene == "spacing") {
    const std::vector<ObjectId> copies = stage_copies(app, sources, step);
    app.front.selection = sources_then(copies);
    app.open_sheet(SheetKind::Spacing);
  } else if (scene == "next-copy") {
    const std::vector<ObjectId> copies = stage_copies(app, sources, step);
    // The recorded offset must equal the distance stage_copies used, so that the next copy
    // continues the same row.
    app.front.last_duplicate = std::pair{copies, geom::Pt{step, 0.0}};
    app.front.fit_view = true;
  } else if (scene == "guide-sheet") {
    app.open_sheet(SheetKind::Guide);
  } else if (scene == "array-grid" || scene == "array-fit" || scene == "array-circle") {
    prepare_array();
    // The fields are changed after prepare_array, which would overwrite them. The other two scenes
    // show its grid as it is.
    if (scene == "array-circle") {
      array_choices(app).layout.circle = true;
      array_choices(app).layout.count = 6;
      const double larger = box.is_empty() ? 0.0 : std::max(box.max.x - box.min.x, box.max.y - box.min.y);
      // 1.1 times the longer side, but at least 40: a side of 50 gives 55, and a side of 30 gives
      // 40 instead of 33.
      array_choices(app).layout.radius = std::max(1.1 * larger, 40.0);
    }
  } else if (scene == "array" || scene == "copy") {
    prepare_array();
    app.close_sheet();
    // Applies the layout and selection that prepare_array left; the sheet it opened is closed
    // first, so the capture shows the result on the canvas.
    apply_array(app);
    app.toasts.clear();
    app.front.fit_view = true;
    if (scene == "copy" && !app.front.design.arrays.empty()) {
      const auto& first = app.front.design.arrays.front();
      const std::size_t copies = first.offsets.size();
      // Picks the fifth copy, or the last when there are fewer: 5 copies give index 4 and 3 give
      // index 2.
      if (copies > 0) app.front.picked_copy = std::pair{first.id, std::min<std::size_t>(copies - 1, 4)};
    }
  }
  // The scenes edit the design directly, so the change is marked once here, after whichever of
  // them ran.
  app.mark_changed();
}

}  // namespace tavelo::app
