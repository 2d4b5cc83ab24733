// The preferences binding: Tavelo's schema, the library's preferences as values and back,
// the look, and the window's frame as the state drives it.
#include "app/state/core/prefs.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fmt/format.h>
#include <mutex>

#include "app/state/core/app.hpp"
#include "zorl/product/crash.hpp"
#include "zorl/product/prefs_pages.hpp"
#include "zorl/product/product.hpp"
#include "zorl/product/time.hpp"
#include "app/state/core/command_registry.hpp"
#include "zorl/update/updater.hpp"

namespace tavelo::app {

namespace {
namespace prefs_detail {

namespace zp = zorl::product::prefs;
using prefs::Schema;
using prefs::Value;
using prefs::Values;
using production::Appearance;
using production::Library;

// The six ids that make up one `Look`. They are handled as a group: a change to one of them makes
// `apply` store the whole look again and `apply_prefs_live` show it again.
constexpr std::array<std::string_view, 6> look_ids = {"appearance.follow_system", "appearance.theme",
                                                      "appearance.theme_day",     "appearance.theme_night",
                                                      "appearance.accent",        "appearance.color_vision"};
// Indexed by the number of a `ColorVision`, and cast back from the index: "deutan" stands at 2, so
// it is read as the value 2. The order must follow the enum, with "off" first, because `look_of`
// skips index 0.
constexpr std::array<std::string_view, 4> vision_texts = {"off", "protan", "deutan", "tritan"};

// Paired by index with `canvas_switches`: `values_of` reads and `apply` writes switch i under id
// i. Reordering one list alone still compiles, but would keep one switch's setting under another's
// id.
constexpr std::array<std::string_view, 8> canvas_ids = {"canvas.snap_grid", "canvas.snap_points", "canvas.snap_objects",
                                                        "canvas.snap_hoop", "canvas.snap_guides", "canvas.snap_art",
                                                        "canvas.distances", "canvas.show_guides"};

// The library's eight canvas switches in the order of `canvas_ids`.
std::array<production::On*, 8> canvas_switches(Library& l) {
  // The pointers lead into `l` itself, so `apply` changes the library through them; they are good
  // only as long as that library is.
  return {&l.snap_grid,   &l.snap_points, &l.snap_objects, &l.snap_hoop,
          &l.snap_guides, &l.snap_art,    &l.distances,    &l.show_guides};
}
std::array<const production::On*, 8> canvas_switches(const Library& l) {
  return {&l.snap_grid,   &l.snap_points, &l.snap_objects, &l.snap_hoop,
          &l.snap_guides, &l.snap_art,    &l.distances,    &l.show_guides};
}

bool holds(std::span<const std::string> ids, std::string_view id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool holds_any(std::span<const std::string> ids, std::span<const std::string_view> wanted) {
  return std::any_of(wanted.begin(), wanted.end(), [&](std::string_view w) { return holds(ids, w); });
}

// The lock and the slot are made on first use, inside functions, so themes can be registered
// whatever order the program's globals are set up in.
std::mutex& catalogue_lock() {
  static std::mutex lock;
  return lock;
}
// To be touched only while `catalogue_lock` is held, as `register_themes` and `themes` do.
std::optional<prefs::Catalogue>& catalogue_slot() {
  static std::optional<prefs::Catalogue> slot;
  return slot;
}

zp::Field make_field(std::string id, std::string page, std::string section, std::string label, zp::FieldKind kind,
                     zp::Def def, std::vector<std::string> words, std::string help, std::uint8_t display) {
  zp::Field f;
  f.id = std::move(id);
  f.page = std::move(page);
  f.section = std::move(section);
  f.label = std::move(label);
  f.kind = std::move(kind);
  f.default_value = std::move(def);
  f.words = std::move(words);
  f.help = std::move(help);
  // The window reads this number as the field's control; its meaning is the window's.
  f.control = static_cast<zp::Control>(display);
  return f;
}

// A switch made here is on by default and belongs to the canvas page; the callers choose only its
// id, section and texts.
zp::Field canvas_switch(std::string id, std::string section, std::string label, std::string help) {
  return make_field(std::move(id), "canvas", std::move(section), std::move(label), zp::kind::Bool{},
                    zp::Def::boolean(true), {}, std::move(help), 0);
}

// Starts from the fields the products share, takes out or remakes those that differ here, then
// adds Tavelo's own pages and fields. An id added here also needs its line in `values_of` and in
// `apply`, or its value never travels between the window and the library.
std::shared_ptr<const Schema> build_schema() {
  zp::SharedDefaults defaults;
  defaults.theme = "tavelo-denim";
  defaults.night_theme = "tavelo-denim";
  defaults.day_theme = "tavelo-chambray";
  Schema s = zp::shared(defaults);

  // Neither `values_of` nor `apply` carries these two ids, so the window offers no control for
  // them; "updates.auto_check" stays.
  s.remove_field("updates.auto_download");
  s.remove_field("updates.install_on_quit");
  s.set_help(
      "navigation.wheel",
      "What turning the mouse wheel does on the canvas. The wheel with \u2318 (Ctrl), or a pinch, always zooms.");
  // The schema hands out its fields as const, so each one is changed in a copy, and the copies go
  // back together after the last lookup. A field the shared schema doesn't have is passed over,
  // not made.
  std::vector<zp::Field> remade;
  if (const zp::Field* f = s.field("appearance.follow_system")) {
    zp::Field copy = *f;
    // `look_in` takes its starting value from this default when the values hold none.
    copy.default_value = zp::Def::boolean(true);
    remade.push_back(std::move(copy));
  }
  if (const zp::Field* f = s.field("layout.system_title_bar")) {
    zp::Field copy = *f;
    // The same default as `values_of` uses for a library that has no title bar setting; the two
    // must agree.
    copy.default_value = zp::Def::boolean(false);
    remade.push_back(std::move(copy));
  }
  if (const zp::Field* f = s.field("appearance.ui_scale")) {
    zp::Field copy = *f;
    // In percent, while the window's zoom is a factor: 130 here is a zoom of 1.3. `values_of`
    // rounds to the same step and limits to the same range, so change both together.
    copy.kind = zp::kind::Number{.decimals = 0, .min = 80, .max = 160, .step = 10, .unit = " %"};
    copy.help =
        "Everything bigger or smaller, as View \u25b8 Interface size makes it (\u2318= and \u2318\u2212). It changes "
        "when you let go.";
    remade.push_back(std::move(copy));
  }
  s.add_fields(std::move(remade));

  s.add_page(zp::Page{"designs",
                      "Designs",
                      "prefs_general",
                      "The units lengths are in, the thread chart new threads come from, and where X and Y place.",
                      {"units", "millimetres", "millimeters", "inches", "mm", "metric", "thread chart", "palette",
                       "madeira", "brother", "janome", "position", "anchor"},
                      2});
  s.add_page(zp::Page{"canvas",
                      "Canvas",
                      "grid",
                      "What moving and drawing snap to, and what shows while you move things.",
                      {"snap", "snapping", "grid", "points", "guides", "hoop", "artwork", "distances", "gaps", "align"},
                      2});

  // Comes before the next call, which words the help of one of the agents fields.
  zp::add_agents(s);
  s.set_help("agents.enabled",
             "Agents on this computer (an AI assistant, a script) may list and run Tavelo's commands, read the design, "
             "its objects and the hoop, and take screenshots, over a local channel only you can open.");

  // The choice ids are what `values_of` writes and `apply` reads back, so a renamed id must change
  // there too. The anchor ids count the nine points row by row from the top left: the centre is
  // row 1, column 1, so 1 × 3 + 1 = 4, the default.
  s.add_fields({
      make_field("designs.units", "designs", "Lengths", "Units",
                 zp::kind::Choice{{{"mm", "Millimetres"}, {"inches", "Inches"}}}, zp::Def::choice("mm"),
                 {"millimetres", "inches", "mm", "in", "metric", "imperial"},
                 "The units every length is shown and typed in: the options bar, the panels, the dialogs and the "
                 "worksheet.",
                 2),
      make_field("designs.chart", "designs", "Threads", "Thread chart", zp::kind::Text{200}, zp::Def::text(""),
                 {"palette", "madeira", "brother", "janome", "thread numbers", "brand"},
                 "The chart new threads take their numbers and names from (setup's choice). Design \u25b8 Library adds "
                 "charts of your own.",
                 6),
      make_field("designs.xy_reference", "designs", "Position", "X and Y place",
                 zp::kind::Choice{{{"0", "Top left"},
                                   {"1", "Top"},
                                   {"2", "Top right"},
                                   {"3", "Left"},
                                   {"4", "Centre"},
                                   {"5", "Right"},
                                   {"6", "Bottom left"},
                                   {"7", "Bottom"},
                                   {"8", "Bottom right"}}},
                 zp::Def::choice("4"), {"anchor", "reference point", "origin", "x", "y"},
                 "Which point of the selection's box the options bar's X and Y fields place (the anchor beside them "
                 "sets it too).",
                 3),
      canvas_switch("canvas.snap_grid", "Snap to", "Grid",
                    "Corners snap to a grid that gets finer as you zoom in, down to 0.1 mm (View \u25b8 Snap to)."),
      canvas_switch("canvas.snap_points", "Snap to", "Points", "Points snap to other shapes' points."),
      canvas_switch("canvas.snap_objects", "Snap to", "Objects",
                    "What moves lines up with other objects' edges and centres."),
      canvas_switch("canvas.snap_hoop", "Snap to", "Hoop",
                    "What moves lines up with the hoop's centre lines and edges."),
      canvas_switch("canvas.snap_guides", "Snap to", "Guides", "What moves lines up with the guides, while they show."),
      canvas_switch("canvas.snap_art", "Snap to", "Artwork edges", "Drawing over artwork, points snap to its edges."),
      canvas_switch("canvas.distances", "While moving", "Distances while moving",
                    "The gaps to the neighbours and the hoop's edge while something moves (View \u25b8 Workspace)."),
      canvas_switch("canvas.show_guides", "Guides", "Show guides",
                    "The guide lines on the canvas (View \u25b8 Guides)."),
  });
  // Shared as const: `schema` hands this one object to all its callers, so nobody may change it
  // once it is built.
  return std::make_shared<const Schema>(std::move(s));
}

// "+"? then decimal digits, capped at 8; anything else (or nothing) is the centre.
std::uint8_t anchor_of(const std::optional<Value>& value) {
  // A missing value and a value that isn't text both end as a null pointer here, and so as the
  // centre.
  const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
  if (text == nullptr) return 4;
  std::string_view digits = *text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return 4;
  unsigned number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 4;
    // Held at 9 after each digit, so a text of any length can't overflow: "12" goes 1, then 12 cut
    // to 9, and leaves as 8. The loop still reads on to the end, so "12x" is the centre and not 8.
    number = std::min(number * 10u + static_cast<unsigned>(c - '0'), 9u);
  }
  return static_cast<std::uint8_t>(std::min(number, 8u));
}

// Null both for an id that was never set and for one the catalogue doesn't hold, so a library
// naming an unknown theme falls back to the defaults its caller has already put in place.
const prefs::Catalogue::Theme* registered(const prefs::Catalogue& c, const std::optional<std::string>& id) {
  return id ? c.find(*id) : nullptr;
}

}  // namespace prefs_detail
}  // namespace

namespace prefs {

using namespace prefs_detail;

// Sets the three themes only; the accent, the system switch and the colour vision keep the
// defaults of `Look` until the caller fills them in.
Look Look::one(std::string_view theme, std::string_view day, std::string_view night) {
  Look look;
  look.theme = std::string(theme);
  look.theme_day = std::string(day);
  look.theme_night = std::string(night);
  return look;
}

// The pointer leads into this catalogue's own list and is null when no theme has the id.
const Catalogue::Theme* Catalogue::find(std::string_view id) const {
  const auto it = std::find_if(themes.begin(), themes.end(), [&](const Theme& t) { return t.id == id; });
  return it == themes.end() ? nullptr : &*it;
}

void register_themes(Catalogue catalogue) {
  std::lock_guard guard(catalogue_lock());
  // The first catalogue stays and later ones are ignored. References from `themes` and pointers
  // from `find` rely on that, since they are used after the lock is let go.
  if (!catalogue_slot()) catalogue_slot() = std::move(catalogue);
}

const Catalogue& themes() {
  std::lock_guard guard(catalogue_lock());
  // Registration must come before the first look is worked out: `look_of` and `store_look` both
  // start here.
  if (!catalogue_slot()) {
    zorl::product::fail("zorl_ui::look::app: no app's themes registered (zorl_ui::look::app::register)");
  }
  return *catalogue_slot();
}

std::shared_ptr<const Schema> schema() {
  // Built at the first call, once even when several threads ask together, and kept until the
  // program ends.
  static const std::shared_ptr<const Schema> built = build_schema();
  return built;
}

std::vector<std::string>& charts() {
  // One list for each thread, so it needs no lock. `App::preferences` refills it before it shows
  // the window; on a thread where nobody has filled it, it is empty.
  thread_local std::vector<std::string> names;
  return names;
}

Look look_of(const Library& library) {
  const Catalogue& c = themes();
  const Appearance appearance = library.appearance;
  // With the system's appearance the base is the dark default, as it is in `store_look`. The two
  // must choose alike, because a theme equal to the base is stored as none and comes back as this
  // base.
  const std::string& base = appearance == Appearance::Light ? c.light_default : c.dark_default;
  Look look = Look::one(base, c.light_default, c.dark_default);
  if (const auto* theme = registered(c, library.appearance_theme)) {
    // With a fixed appearance a stored theme counts only if its darkness matches: a dark theme
    // under Light is passed over and the light default stays. Under System either kind is taken.
    const bool fits = appearance == Appearance::System || (theme->dark == (appearance == Appearance::Dark));
    if (fits) look.theme = theme->id;
  }
  // The day and night themes are taken whenever they are registered, whether dark or light.
  if (const auto* day = registered(c, library.appearance_theme_day)) look.theme_day = day->id;
  if (const auto* night = registered(c, library.appearance_theme_night)) look.theme_night = night->id;
  if (library.appearance_accent)
    look.accent = static_cast<std::uint32_t>(std::clamp<std::int64_t>(*library.appearance_accent, 0, 7));
  look.follow_system = appearance == Appearance::System;
  look.color_vision = ColorVision::Off;
  if (library.appearance_color_vision) {
    // Starts at 1 because Off is already set; a text not in the list leaves it Off.
    for (std::size_t i = 1; i < vision_texts.size(); ++i) {
      if (*library.appearance_color_vision == vision_texts[i]) look.color_vision = static_cast<ColorVision>(i);
    }
  }
  return look;
}

// The way back from `look_of`: works out the appearance from the look, then stores only what
// differs from the defaults.
void store_look(Library& library, const Look& look) {
  const Catalogue& c = themes();
  const Catalogue::Theme* theme = c.find(look.theme);
  if (look.follow_system) {
    library.appearance = Appearance::System;
  } else if (theme != nullptr && !theme->dark) {
    library.appearance = Appearance::Light;
  } else {
    library.appearance = Appearance::Dark;
  }
  const std::string& base = library.appearance == Appearance::Light ? c.light_default : c.dark_default;
  // A choice equal to its default is stored as none, so that library follows the catalogue if its
  // default is another one later.
  const auto unless = [](const std::string& value, const std::string& fallback) {
    return value == fallback ? std::nullopt : std::optional<std::string>(value);
  };
  library.appearance_theme = unless(look.theme, base);
  library.appearance_theme_day = unless(look.theme_day, c.light_default);
  library.appearance_theme_night = unless(look.theme_night, c.dark_default);
  // Accent 0 is what a look without a stored accent has, so it is stored as none.
  library.appearance_accent = look.accent == 0 ? std::nullopt
                                               : std::optional<std::int64_t>(static_cast<std::int64_t>(look.accent));
  library.appearance_color_vision = look.color_vision == ColorVision::Off
                                        ? std::nullopt
                                        : std::optional<std::string>(
                                              vision_texts[static_cast<std::size_t>(look.color_vision)]);
}

// Fills a look with the schema's defaults first and lays the values over them, so a value that is
// missing or of another type leaves its default standing.
Look look_in(const Values& values) {
  const Schema& s = *schema();
  const auto text_default = [&](std::string_view id) {
    const zp::Field* f = s.field(id);
    const auto* t = f != nullptr ? std::get_if<zp::Def::Text>(&f->default_value.data) : nullptr;
    // A field that is missing, or whose default isn't text, gives an empty id.
    return t != nullptr ? t->value : std::string();
  };
  Look look;
  look.follow_system = true;
  if (const zp::Field* f = s.field("appearance.follow_system")) {
    if (const bool* b = std::get_if<bool>(&f->default_value.data)) look.follow_system = *b;
  }
  look.theme = text_default("appearance.theme");
  look.theme_day = text_default("appearance.theme_day");
  look.theme_night = text_default("appearance.theme_night");
  if (const auto v = values.get("appearance.follow_system"); v && std::holds_alternative<bool>(*v)) {
    look.follow_system = std::get<bool>(*v);
  }
  // Each id is paired with the address of the member it fills, so the three themes go through one
  // type check.
  for (auto [id, slot] : {std::pair{"appearance.theme", &look.theme}, std::pair{"appearance.theme_day", &look.theme_day},
                          std::pair{"appearance.theme_night", &look.theme_night}}) {
    if (const auto v = values.get(id); v && std::holds_alternative<std::string>(*v)) *slot = std::get<std::string>(*v);
  }
  if (values.get("appearance.accent")) {
    look.accent = static_cast<std::uint32_t>(std::clamp<std::int64_t>(values.whole("appearance.accent"), 0, 7));
  }
  if (const auto v = values.get("appearance.color_vision"); v && std::holds_alternative<std::string>(*v)) {
    // Starts at 0, unlike the loop in `look_of`, so that "off" is matched as a value of its own.
    for (std::size_t i = 0; i < vision_texts.size(); ++i) {
      if (std::get<std::string>(*v) == vision_texts[i]) look.color_vision = static_cast<ColorVision>(i);
    }
  }
  return look;
}

// Writes all six look ids, so that `look_in` reads the same look back from the values.
void put_look(const Look& look, Values& values) {
  const Schema& s = *schema();
  (void)values.set(s, "appearance.follow_system", look.follow_system);
  (void)values.set(s, "appearance.theme", look.theme);
  (void)values.set(s, "appearance.theme_day", look.theme_day);
  (void)values.set(s, "appearance.theme_night", look.theme_night);
  (void)values.set(s, "appearance.accent", static_cast<std::int64_t>(look.accent));
  (void)values.set(s, "appearance.color_vision", std::string(vision_texts[static_cast<std::size_t>(look.color_vision)]));
}

// Begins with the defaults, so ids not set below still have a value. The zoom is no part of the
// library and comes in beside it: 1.26 becomes 126, then 12.6 rounded to 13, then 130, while a
// zoom of 2 is held at 160.
Values values_of(const Library& library, float zoom) {
  const Schema& s = *schema();
  Values values = s.defaults();
  // Goes through `look_of`, so the window is given the themes actually in force, not the unset or
  // unknown ids the library may hold.
  put_look(look_of(library), values);
  // round(zoom × 10) × 10; fmax and fmin let a zoom that is not a number land on 80.
  const double scale = std::round(static_cast<double>(zoom) * 100.0 / 10.0) * 10.0;
  (void)values.set(s, "appearance.ui_scale", std::fmin(std::fmax(scale, 80.0), 160.0));

  (void)values.set(s, "layout.system_title_bar", library.layout_system_title_bar.value_or(false));
  (void)values.set(s, "navigation.wheel", library.navigation_wheel.value_or("zoom"));
  (void)values.set(s, "navigation.zoom_direction", library.navigation_zoom_direction.value_or("up_in"));
  (void)values.set(s, "navigation.zoom_speed", library.navigation_zoom_speed.value_or(1.0));
  (void)values.set(s, "updates.auto_check", library.check_updates.value);
  (void)values.set(s, "shortcuts.keys", library.shortcuts_keys);
  (void)values.set(s, "agents.enabled", library.agents_enabled.value_or(false));
  (void)values.set(s, "designs.units", std::string(library.units == production::Units::Inches ? "inches" : "mm"));
  (void)values.set(s, "designs.chart", library.chart);
  // Held to 8 so that the anchor is a single digit and one of the choices "0" to "8".
  const unsigned anchor = std::min<unsigned>(library.xy_reference.value, 8u);
  (void)values.set(s, "designs.xy_reference", std::string(1, static_cast<char>('0' + anchor)));
  const auto switches = canvas_switches(library);
  for (std::size_t i = 0; i < canvas_ids.size(); ++i) (void)values.set(s, canvas_ids[i], switches[i]->value);
  return values;
}

// Writes only the preferences named in `changed`. The others keep what the library holds, and one
// that was never set stays unset instead of being fixed at today's default.
void apply(Library& library, const Values& values, std::span<const std::string> changed) {
  // The look is stored whole even when one id changed, since the appearance and the themes are
  // worked out from each other. The values must therefore hold all six ids, as those from
  // `values_of` do.
  if (holds_any(changed, look_ids)) store_look(library, look_in(values));
  const auto has = [&](std::string_view id) { return holds(changed, id); };
  // None for a value that is missing or of another type, which puts an optional preference back to
  // unset.
  const auto switch_of = [&](std::string_view id) -> std::optional<bool> {
    const auto v = values.get(id);
    if (!v || !std::holds_alternative<bool>(*v)) return std::nullopt;
    return std::get<bool>(*v);
  };
  const auto text_of = [&](std::string_view id) -> std::optional<std::string> {
    const auto v = values.get(id);
    if (!v || !std::holds_alternative<std::string>(*v)) return std::nullopt;
    return std::get<std::string>(*v);
  };
  if (has("layout.system_title_bar")) library.layout_system_title_bar = switch_of("layout.system_title_bar");
  if (has("agents.enabled")) library.agents_enabled = switch_of("agents.enabled");
  if (has("navigation.wheel")) library.navigation_wheel = text_of("navigation.wheel");
  if (has("navigation.zoom_direction")) library.navigation_zoom_direction = text_of("navigation.zoom_direction");
  if (has("navigation.zoom_speed")) {
    library.navigation_zoom_speed = values.get("navigation.zoom_speed")
                                        ? std::optional<double>(values.number("navigation.zoom_speed"))
                                        : std::nullopt;
  }
  if (has("updates.auto_check")) library.check_updates = values.boolean("updates.auto_check");
  if (has("shortcuts.keys")) library.shortcuts_keys = values.text("shortcuts.keys");
  if (has("designs.units")) {
    // Any text but "inches" means millimetres.
    library.units = values.text("designs.units") == "inches" ? production::Units::Inches
                                                             : production::Units::Millimetres;
  }
  if (has("designs.chart")) library.chart = values.text("designs.chart");
  if (has("designs.xy_reference")) library.xy_reference.value = anchor_of(values.get("designs.xy_reference"));
  const auto switches = canvas_switches(library);
  for (std::size_t i = 0; i < canvas_ids.size(); ++i) {
    if (has(canvas_ids[i])) switches[i]->value = values.boolean(canvas_ids[i]);
  }
}

zorl::canvas::nav::Navigation navigation(const Library& library) {
  // Holds only what the library has set, without the schema's defaults; a default-made
  // `Navigation` is handed over beside it.
  Values values;
  if (library.navigation_wheel) values.values.emplace("navigation.wheel", *library.navigation_wheel);
  if (library.navigation_zoom_direction) {
    values.values.emplace("navigation.zoom_direction", *library.navigation_zoom_direction);
  }
  if (library.navigation_zoom_speed) values.values.emplace("navigation.zoom_speed", *library.navigation_zoom_speed);
  return zorl::canvas::nav::Navigation::from_values(values, zorl::canvas::nav::Navigation{});
}

// Copies the preferences one by one instead of the whole library, so that Cancel keeps whatever
// else in it changed while the window was open. A new preference needs its line here, or Cancel
// won't bring it back.
void copy_prefs(const Library& from, Library& to) {
  to.units = from.units;
  to.chart = from.chart;
  to.appearance = from.appearance;
  to.check_updates = from.check_updates;
  to.xy_reference = from.xy_reference;
  to.snap_grid = from.snap_grid;
  to.snap_points = from.snap_points;
  to.snap_objects = from.snap_objects;
  to.snap_hoop = from.snap_hoop;
  to.snap_guides = from.snap_guides;
  to.snap_art = from.snap_art;
  to.distances = from.distances;
  to.show_guides = from.show_guides;
  to.appearance_theme = from.appearance_theme;
  to.appearance_theme_day = from.appearance_theme_day;
  to.appearance_theme_night = from.appearance_theme_night;
  to.appearance_accent = from.appearance_accent;
  to.appearance_color_vision = from.appearance_color_vision;
  to.layout_system_title_bar = from.layout_system_title_bar;
  to.navigation_wheel = from.navigation_wheel;
  to.navigation_zoom_direction = from.navigation_zoom_direction;
  to.navigation_zoom_speed = from.navigation_zoom_speed;
  to.shortcuts_keys = from.shortcuts_keys;
  to.agents_enabled = from.agents_enabled;
}

std::uint8_t native_appearance(const Library& library) {
  switch (library.appearance) {
    case Appearance::System: return 0;
    case Appearance::Light: return 1;
    case Appearance::Dark: return 2;
  }
  // Reached only by a value outside the three named ones, which is then treated as System.
  return 0;
}

}  // namespace prefs

// ---- the App's side ----

void App::open_preferences(Host& window, std::optional<std::string_view> page) {
  // The snapshot is taken only when the window was closed. Taking it again for an open one would
  // make the edits so far part of what Cancel returns to.
  if (!prefs.open) {
    prefs_before = library;
    prefs_zoom = window.zoom();
    prefs_values = prefs::values_of(library, prefs_zoom);
    prefs.opening = true;
  }
  prefs.open = true;
  // Open already, the window moves to the page and keeps its snapshot.
  if (page) prefs.page = std::string(*page);
  open_sheet(SheetKind::Preferences);
}

// Runs one frame of the window: lends it what it shows, puts its changes into the library and into
// effect at once, then deals with its buttons. As edits are live before any button is pressed, OK
// only drops the snapshot and saves, and Cancel is the one that has to do work.
void App::preferences(Host& window, prefs::Window& shown) {
  // When the window was closed elsewhere, its sheet goes too, and nothing is shown or saved.
  if (!prefs.open) {
    if (sheet == SheetKind::Preferences) close_sheet();
    return;
  }
  // An open window without a snapshot takes one now, before this frame's edits, so that Cancel has
  // something to return to.
  if (!prefs_before) {
    prefs_before = library;
    prefs_zoom = window.zoom();
    prefs_values = prefs::values_of(library, prefs_zoom);
  }
  // The charts as the panels keep them: reading the built-in ones again took each frame
  // the window was open about 10 ms.
  auto& names = prefs::charts();
  names.clear();
  for (const auto& palette : properties::thread_charts(*this)) names.push_back(palette.name);

  typing = window.focused().has_value();
  prefs::Lend lend;
  lend.schema = prefs::schema();
  lend.name = product != nullptr ? std::string(product->name) : std::string("Tavelo");
  lend.site = product != nullptr ? support::web_site(*product) : std::string();
  lend.files = "designs";
  lend.updater = &updater();
  lend.auto_check = library.check_updates.value;
  // The resolved theme, not the stored id, which may be unset or not in the catalogue.
  lend.theme = prefs::look_of(library).theme;
  lend.agents = bridge.get();
  const prefs::Frame frame = shown.show(prefs, prefs_values, lend);

  if (!frame.changed.empty()) {
    // Must come before `apply_prefs_live`, which reads the new settings from the library and is
    // told only which ids changed.
    prefs::apply(library, prefs_values, frame.changed);
    std::optional<double> scale;
    // Passed on its own because the library has no member for the interface size; it lives in the
    // window's zoom.
    if (prefs_values.get("appearance.ui_scale")) scale = prefs_values.number("appearance.ui_scale");
    apply_prefs_live(window, frame.changed, scale);
  }
  switch (frame.outcome) {
    case prefs::Outcome::Ok:
      prefs_before.reset();
      save_library();
      break;
    case prefs::Outcome::Cancelled:
      // Takes the snapshot out as it reads it, so it is restored once; without one, nothing is put
      // back.
      if (auto before = std::exchange(prefs_before, std::nullopt)) {
        prefs::copy_prefs(*before, library);
        std::vector<std::string> every;
        // Names every field instead of tracking what was edited, so each live effect is brought
        // back in line with the restored library.
        for (const auto& field : prefs::schema()->fields) every.push_back(field.id);
        // The zoom from when the snapshot was taken, as a percentage: 1.3 is passed as 130.
        apply_prefs_live(window, every, static_cast<double>(prefs_zoom) * 100.0);
      }
      // Saved on Cancel as well: the library held the edits while the window was open, and another
      // save in that time could have written them.
      save_library();
      break;
    case prefs::Outcome::Applied:
      // The applied state becomes the new snapshot, so a later Cancel goes back to here and not to
      // when the window opened.
      prefs_before = library;
      prefs_zoom = window.zoom();
      save_library();
      break;
    // Neither saves nor touches the snapshot, so after a restore Cancel still goes back to it.
    case prefs::Outcome::Restored:
    case prefs::Outcome::Nothing: break;
  }
  // Asking for an update check closes the window the way OK does: the edits are kept and saved,
  // and the check starts only after that.
  if (frame.action == prefs::PageAction::CheckForUpdates) {
    prefs.open = false;
    prefs_before.reset();
    close_sheet();
    save_library();
    check_for_updates_now();
  }
  // The sheet is compared first, so that one opened meanwhile by something else isn't closed in
  // its place.
  if (!prefs.open && sheet == SheetKind::Preferences) close_sheet();
}

// Carries changed preferences into the running window. The library must hold the new settings
// already; the interface size comes as a percentage in `ui_scale`, and without it the zoom is left
// alone.
void App::apply_prefs_live(Host& window, std::span<const std::string> changed, std::optional<double> ui_scale) {
  using namespace prefs_detail;
  if (holds_any(changed, look_ids) && show_look) show_look(prefs::look_of(library));
  if (holds(changed, "appearance.ui_scale") && ui_scale && std::isfinite(*ui_scale)) {
    const double wanted = *ui_scale / 100.0;
    // The zoom is a float and 1.3 has no exact value, so an exact comparison with the double would
    // nearly always differ and set the same zoom again. A difference of up to 0.001 counts as
    // equal.
    if (std::fabs(static_cast<double>(window.zoom()) - wanted) > 0.001) window.set_zoom(static_cast<float>(wanted));
  }
  static constexpr std::array<std::string_view, 3> navigation_ids = {"navigation.wheel", "navigation.zoom_direction",
                                                                     "navigation.zoom_speed"};
  // Built anew from the library even when one of the three ids changed, so the others can't be
  // lost.
  if (holds_any(changed, navigation_ids)) navigation = prefs::navigation(library);
  if (holds(changed, "layout.system_title_bar")) {
    window_frame = window_frame_of(library);
    window.set_decorations(window_frame == 2);
  }
  if (holds(changed, "shortcuts.keys")) {
    // As at start: the defaults, then the saved chords; refused entries keep their defaults.
    zorl::commands::keymap::Keymap fresh = key_rows != nullptr ? key_rows->keymap() : zorl::commands::keymap::Keymap{};
    (void)fresh.load(library.shortcuts_keys);
    // The old map is replaced, not loaded over, so a chord that is no longer in the saved text
    // goes back to its default.
    keymap = std::move(fresh);
  }
}

void App::set_appearance(Host&, production::Appearance appearance) {
  prefs::Look look = prefs::look_of(library);
  look.follow_system = appearance == production::Appearance::System;
  // Without the system's appearance `store_look` reads light or dark from the theme, so the theme
  // has to change with it: keeping a dark one here would store Dark again. System leaves the theme
  // as it is.
  if (appearance == production::Appearance::Light) look.theme = look.theme_day;
  if (appearance == production::Appearance::Dark) look.theme = look.theme_night;
  prefs::store_look(library, look);
  // The look is worked out again from the library, so what shows is what a later start would read
  // from the same settings.
  if (show_look) show_look(prefs::look_of(library));
  if (const Status saved = store_library(); !saved) {
    toast_err(fmt::format("Couldn't save the appearance: {}", saved.error().message));
  }
}

void App::save_library() {
  // A failed save is told in a toast and undoes nothing: the preferences stay in force in the
  // running app.
  if (const Status saved = store_library(); !saved) {
    toast_err(fmt::format("Couldn't save the preferences: {}", saved.error().message));
  }
}

bool App::save_library_edit() {
  const Status saved = store_library();
  if (!saved) toast_err(fmt::format("Couldn't save the library: {}", saved.error().message));
  // Answers whether the save worked, so the caller can act on a failure the user has already been
  // told of.
  return saved.has_value();
}

}  // namespace tavelo::app
