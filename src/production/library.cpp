/*
 * Turns the library record into JSON text and back, carries that text to and from disk, and joins
 * the built-in lists with the person's own. Loading reads the file whole and parses it, and a
 * failure at either step sends the file aside and leaves the defaults. Saving makes the complete
 * text first and only then replaces the file. The two meet in `read_only`, which loading sets when
 * a bad file is still in place and which turns saving into a no-op.
 */
#include "production/library.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string_view>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "design/records_form.hpp"
#include "production/palettes_form.hpp"
#include "production/patches_form.hpp"
#include "production/presets_form.hpp"
#include "zorl/core/json_form.hpp"
#include "zorl/product/files.hpp"
#include "zorl/product/set_aside.hpp"
#include "zorl/product/product.hpp"
#include "zorl/product/time.hpp"

namespace fs = std::filesystem;

template <>
struct zorl::core::json::Form<tavelo::production::Units> : Enum<tavelo::production::Units> {
  static constexpr std::array<std::string_view, 2> names{"Millimetres", "Inches"};
};

template <>
struct zorl::core::json::Form<tavelo::production::Appearance> : Enum<tavelo::production::Appearance> {
  // Listed in the order of the enumerators, so a new one needs its name at the same position.
  // Renaming an entry makes files that hold the old name unreadable.
  static constexpr std::array<std::string_view, 3> names{"System", "Light", "Dark"};
};

// A bare whole number 0..255, kept as read: 12.0 and 1e1 are refused like 12.5.
template <>
struct zorl::core::json::Form<tavelo::production::Anchor>
    : StoredAs<tavelo::production::Anchor, std::uint8_t> {
  static std::uint8_t stored(const tavelo::production::Anchor& a) { return a.value; }
  static tavelo::production::Anchor restored(std::uint8_t v) { return {v}; }
};

template <>
struct zorl::core::json::Form<tavelo::production::On> : StoredAs<tavelo::production::On, bool> {
  static bool stored(const tavelo::production::On& o) { return o.value; }
  static tavelo::production::On restored(bool v) { return {v}; }
};

// Keys 1 to 24 are always written and may be missing (they then keep their defaults);
// the dotted preferences only when chosen, the key map's text only when it holds any.
template <>
struct zorl::core::json::Form<tavelo::production::Library> : Record<tavelo::production::Library> {
  using T = tavelo::production::Library;
  static constexpr std::string_view name = "Library";
  // A member of Library missing from this list is silently not saved, which is how `read_only`
  // stays out of the file. The key is the stored format, so a member can be renamed here without
  // touching existing files, but a key can't.
  static constexpr auto fields = std::tuple{
      field("palettes", &T::palettes).optional(),
      field("fabrics", &T::fabrics).optional(),
      field("styles", &T::styles).optional(),
      field("patches", &T::patches).optional(),
      field("hoops", &T::hoops).optional(),
      field("needles", &T::needles).optional(),
      field("stitch_fonts", &T::stitch_fonts).optional(),
      field("palette_fixes", &T::palette_fixes).optional(),
      field("units", &T::units).optional(),
      field("setup_done", &T::setup_done).optional(),
      field("chart", &T::chart).optional(),
      field("appearance", &T::appearance).optional(),
      field("recent", &T::recent).optional(),
      field("check_updates", &T::check_updates).optional(),
      field("skipped_version", &T::skipped_version).optional(),
      field("xy_reference", &T::xy_reference).optional(),
      field("snap_grid", &T::snap_grid).optional(),
      field("snap_points", &T::snap_points).optional(),
      field("snap_objects", &T::snap_objects).optional(),
      field("snap_hoop", &T::snap_hoop).optional(),
      field("snap_guides", &T::snap_guides).optional(),
      field("snap_art", &T::snap_art).optional(),
      field("distances", &T::distances).optional(),
      field("show_guides", &T::show_guides).optional(),
      field("appearance.theme", &T::appearance_theme).omit_none(),
      field("appearance.theme_day", &T::appearance_theme_day).omit_none(),
      field("appearance.theme_night", &T::appearance_theme_night).omit_none(),
      field("appearance.accent", &T::appearance_accent).omit_none(),
      field("appearance.color_vision", &T::appearance_color_vision).omit_none(),
      field("layout.system_title_bar", &T::layout_system_title_bar).omit_none(),
      field("navigation.wheel", &T::navigation_wheel).omit_none(),
      field("navigation.zoom_direction", &T::navigation_zoom_direction).omit_none(),
      field("navigation.zoom_speed", &T::navigation_zoom_speed).omit_none(),
      field("shortcuts.keys", &T::shortcuts_keys).omit_empty(),
      field("agents.enabled", &T::agents_enabled).omit_none(),
  };
};

ZORL_JSON_DEFINE_ROOT(tavelo::production::Library);

namespace tavelo::production {

namespace json = zorl::core::json;

namespace {

// Far above any library a person keeps; a larger file is set aside like a damaged one.
constexpr std::uintmax_t max_library_bytes = std::uintmax_t{256} << 20;

// Tells an absent file, the normal first run, from one that is there but can't be examined: the
// latter returns false with `ec` still set. The link itself is looked at, not its target, so a
// dangling link counts as present.
bool missing(const fs::path& file, std::error_code& ec) {
  const fs::file_status st = fs::symlink_status(file, ec);
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) {
    ec.clear();
    return true;
  }
  // Absence may also be reported through the status alone, with `ec` clear.
  return !ec && !fs::exists(st);
}

}  // namespace

Result<std::string> library_to_text(const Library& library) {
  const Library* out = &library;
  Library cleaned;
  // No JSON number holds NaN or infinity, and one unreadable value makes the whole
  // file unreadable: a zoom speed that is not a number is no choice at all.
  if (library.navigation_zoom_speed && !std::isfinite(*library.navigation_zoom_speed)) {
    // Only this rare case pays for a copy, and the caller's record keeps its value. With the speed
    // reset, its key is left out of the text.
    cleaned = library;
    cleaned.navigation_zoom_speed.reset();
    out = &cleaned;
  }
  // Checked before anything is written, so a record that couldn't be loaded again never replaces a
  // good file.
  if (auto st = json::storable(*out); !st) {
    return fail_with("the library would not read back (" + st.error().message + ")");
  }
  std::string text;
  try {
    // Other non-finite numbers (inside saved parameters) are written as 0, as in design files.
    json::Writer w(text, json::Layout::Pretty, json::NonFinite::Zero);
    json::stream_value(w, *out);
    // The depth is known only once the whole value has been streamed; text that went too deep is
    // dropped here.
    if (w.deepest() > json::max_depth) return fail_with("the library is nested too deeply to be written");
  } catch (const std::exception& e) {
    return fail_with(std::string("the library could not be turned into JSON (") + e.what() + ")");
  }
  return text;
}

Result<Library> library_from_text(std::string_view text) {
  auto lib = json::from_text<Library>(text);
  if (!lib) return std::unexpected(lib.error());
  lib->read_only = false;
  return lib;
}

std::string SetAside::message() const {
  if (moved_to) {
    return fmt::format("The library file {} could not be read ({}), so it was moved to {} and the library starts afresh.",
                       file.string(), reason, moved_to->string());
  }
  return fmt::format(
      "The library file {} could not be read ({}) nor moved aside ({}), so library changes are not saved this run.",
      file.string(), reason, move_error);
}

fs::path Library::path(const zorl::product::Product& product) {
  return product.data_dir_or_current() / "library.json";
}

Library::Loaded Library::load(const zorl::product::Product& product) { return load_from(path(product), &product); }

// A missing file gives writable defaults and no `set_aside`. Otherwise the chain below stops at
// the first step that fails, and that step supplies the reason.
Library::Loaded Library::load_from(const fs::path& file, const zorl::product::Product* log_to) {
  Loaded out;
  std::error_code ec;
  if (missing(file, ec)) return out;
  SetAside aside{file, {}, std::nullopt, {}};
  if (ec) {
    aside.reason = ec.message();
  } else if (auto bytes = zorl::product::read_whole_file(file, max_library_bytes); !bytes) {
    aside.reason = bytes.error().error.message;
  } else if (auto lib = library_from_text(*bytes); !lib) {
    aside.reason = lib.error().message;
  } else {
    out.library = std::move(*lib);
    return out;
  }
  // With `ec` set the file couldn't even be examined, so no move is tried and the library ends up
  // read-only.
  if (!ec) {
    if (auto moved = zorl::product::set_aside(file)) {
      aside.moved_to = std::move(*moved);
    } else {
      aside.move_error = std::move(moved.error());
    }
  }
  if (ec) aside.move_error = "it could not be looked at";
  // A file that is still in place must never be replaced by these defaults.
  if (!aside.moved_to) out.library.read_only = true;
  if (log_to != nullptr) {
    log_to->log(aside.moved_to ? fmt::format("library: {} did not read ({}); moved to {}", file.string(), aside.reason,
                                             aside.moved_to->string())
                               : fmt::format("library: {} did not read ({}) and could not be moved aside ({}); "
                                             "the library is read-only this run",
                                             file.string(), aside.reason, aside.move_error));
  }
  // Moved out last, because the read-only decision and the log line above still read it.
  out.set_aside = std::move(aside);
  return out;
}

Status Library::save(const zorl::product::Product& product) const {
  if (read_only) return {};
  return save_to(path(product));
}

Status Library::save_to(const fs::path& file) const {
  // Tested here as well as in `save`, since this can be called directly. `save` tests first so
  // that it needn't work out the path.
  if (read_only) return {};
  auto text = library_to_text(*this);
  // The file hasn't been touched yet, so a failure here leaves the previous one as it was.
  if (!text) return std::unexpected(text.error());
  return zorl::product::write_atomic(file, *text);
}

// ---- queries ----

std::vector<SavedStyle> Library::all_styles() const {
  // The person's entries follow the built-in ones and nothing is merged: a style sharing a
  // built-in name appears twice, and a search from the front finds the built-in.
  auto out = builtin_styles();
  out.insert(out.end(), styles.begin(), styles.end());
  return out;
}

std::vector<FabricPreset> Library::all_fabrics() const {
  auto out = builtin_fabrics();
  out.insert(out.end(), fabrics.begin(), fabrics.end());
  return out;
}

std::vector<PatchTemplate> Library::all_patches() const {
  auto out = builtin_patches();
  out.insert(out.end(), patches.begin(), patches.end());
  return out;
}

// Corrections are applied to a local copy on each call, so dropping one from `palette_fixes`
// brings the built-in colour back at the next call.
std::vector<Palette> Library::all_palettes() const {
  auto out = builtin_palettes();
  for (Palette& p : out) {
    std::size_t n = 0;
    for (const PaletteFix& f : palette_fixes) {
      if (f.palette != p.name) continue;
      const auto t = std::ranges::find(p.threads, f.code, &PaletteThread::code);
      // A correction whose code isn't on the chart is passed over and not counted.
      if (t == p.threads.end()) continue;
      t->name = f.name;
      t->rgb = f.rgb;
      t->note = "corrected by you";
      ++n;
    }
    // With two corrections applied the notes begin "2 colours corrected by you.", with one "1
    // colour corrected by you.", followed by the palette's own notes.
    if (n > 0) p.notes = fmt::format("{} colour{} corrected by you. {}", n, n == 1 ? "" : "s", p.notes);
  }
  // Appended after the loop, so an own palette that shares a built-in's name is left uncorrected.
  out.insert(out.end(), palettes.begin(), palettes.end());
  return out;
}

std::optional<Palette> Library::preferred_chart() const {
  auto all = all_palettes();
  if (all.empty()) return std::nullopt;
  const auto named = std::ranges::find(all, chart, &Palette::name);
  // Both branches name elements of the local list, so the chosen palette is moved out rather than
  // copied. As built-ins come first, one of them wins over an own palette of the same name.
  return std::move(named != all.end() ? *named : all.front());
}

void Library::fix_palette(std::vector<PaletteFix> fixes) {
  for (PaletteFix& f : fixes) {
    // Erasing before appending keeps one entry per palette and code, even for repeats within
    // `fixes`, where the last wins. Stored A, B, C with a new A becomes B, C, A. It must also come
    // before the move below, because the comparison reads `f`.
    std::erase_if(palette_fixes,
                  [&](const PaletteFix& old) { return old.palette == f.palette && old.code == f.code; });
    palette_fixes.push_back(std::move(f));
  }
}

}  // namespace tavelo::production
