// The library: the person's own production data (palettes and their corrections of the
// built-in ones, fabrics, styles, patches, hoops, needles, stitch fonts) and the stored
// preferences, held in one record and kept in one file, library.json, in the data folder.
// Also the queries that join the built-in lists with the person's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "design/records.hpp"
#include "production/palettes.hpp"
#include "production/patches.hpp"
#include "production/presets.hpp"
#include "production/units.hpp"
#include "zorl/core/json.hpp"

namespace zorl::product {
struct Product;
}

namespace tavelo::production {

// Whether the look follows the system's light or dark mode or stays light or dark.
// Stored by name, compared with case: "System", "Light", "Dark".
enum class Appearance : std::uint8_t { System, Light, Dark };

struct Library {
  // ---- stored, in the written order ----
  std::vector<Palette> palettes;  // the person's own
  std::vector<FabricPreset> fabrics;
  std::vector<SavedStyle> styles;
  std::vector<PatchTemplate> patches;
  std::vector<design::Hoop> hoops;
  std::vector<std::string> needles;  // entry i: the thread number on needle i + 1; empty: not recorded
  std::vector<std::string> stitch_fonts;
  std::vector<PaletteFix> palette_fixes;
  Units units = Units::Millimetres;
  bool setup_done = false;
  std::string chart;  // name of the palette new threads take their numbers from
  Appearance appearance = Appearance::System;
  std::vector<std::string> recent;  // newest first
  On check_updates;
  std::string skipped_version;
  Anchor xy_reference;
  On snap_grid;
  On snap_points;
  On snap_objects;
  On snap_hoop;
  On snap_guides;
  On snap_art;
  On distances;
  On show_guides;
  // Preferences under dotted keys; absent until the person chooses.
  std::optional<std::string> appearance_theme;
  std::optional<std::string> appearance_theme_day;
  std::optional<std::string> appearance_theme_night;
  std::optional<std::int64_t> appearance_accent;
  std::optional<std::string> appearance_color_vision;
  std::optional<bool> layout_system_title_bar;
  std::optional<std::string> navigation_wheel;
  std::optional<std::string> navigation_zoom_direction;
  std::optional<double> navigation_zoom_speed;
  std::string shortcuts_keys;  // the key map's overrides, a JSON object as text
  std::optional<bool> agents_enabled;

  // ---- never stored ----
  bool read_only = false;  // save writes nothing

  // data folder (or ".") / "library.json".
  static std::filesystem::path path(const zorl::product::Product& product);

  // What loading found; never a failure. A file that exists but does not read is moved
  // aside before the defaults are used, so that no later save overwrites it.
  struct Loaded;
  static Loaded load(const zorl::product::Product& product);
  static Loaded load_from(const std::filesystem::path& file, const zorl::product::Product* log_to = nullptr);

  // Writes the whole library through an atomic replace; the error carries the
  // system's words. A read-only library succeeds without touching the disk.
  Status save(const zorl::product::Product& product) const;
  Status save_to(const std::filesystem::path& file) const;

  // ---- queries: the built-in entries afresh, then copies of the person's own ----
  std::vector<SavedStyle> all_styles() const;
  std::vector<FabricPreset> all_fabrics() const;
  std::vector<PatchTemplate> all_patches() const;
  // The built-in palettes with the person's corrections applied, then the own ones,
  // which are never corrected.
  std::vector<Palette> all_palettes() const;
  // The first palette named exactly `chart`, else the first palette; none when there
  // are no palettes at all.
  std::optional<Palette> preferred_chart() const;
  // Stores corrections: each replaces any stored one of the same palette and code and
  // goes to the end of the list.
  void fix_palette(std::vector<PaletteFix> fixes);

  friend bool operator==(const Library&, const Library&) = default;
};

// A library file that was there but did not read, and what became of it.
struct SetAside {
  std::filesystem::path file;                  // the library file
  std::string reason;                          // why it did not read
  std::optional<std::filesystem::path> moved_to;  // none: it could not be moved (why in `move_error`)
  std::string move_error;

  // One sentence for the person.
  std::string message() const;
};

struct Library::Loaded {
  Library library;
  // Set when the file existed but could not be used. When it could not be moved aside
  // either, the library is read-only for this run, so the file is never overwritten.
  std::optional<SetAside> set_aside;
};

// The library file's text: the record as it is written, and read from text (a key
// given twice, anything after the record, a wrong type or name anywhere is an error).
Result<std::string> library_to_text(const Library& library);
Result<Library> library_from_text(std::string_view text);

// An unreadable library file goes beside it as `zorl::product::set_aside` names it.

}  // namespace tavelo::production

ZORL_JSON_DECLARE_ROOT(tavelo::production::Library);
