/*
 * Turns the saved appearance preferences into a dark and a light token set and installs both in
 * the toolkit's context. A Look holds the preferences, Themes resolves them to tokens, and
 * put_pair writes the two sets to the context and remembers them for this thread, so that sync can
 * hand them over again. The functions in app do the same for the one set of themes an application
 * registers, and register_hooks has to run before the others there are used.
 */
#include "zorl/ui/look.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "zorl/core/numeric.hpp"
#include "zorl/look/fonts.hpp"
#include "zorl/look/install.hpp"
#include "zorl/look/themes.hpp"
#include "zorl/product/crash.hpp"
#include "zorl/theme/documents.hpp"
#include "zorl/ui/expr.hpp"
#include "zorl/ui/fields.hpp"
#include "zorl/ui/registry.hpp"

namespace zorl::ui::look {

namespace files = theme::files;

namespace {

// Indexed by the numeric value of Appearance, so the order must follow the enumerators.
constexpr std::array<std::string_view, 3> appearance_names{"System", "Light", "Dark"};
// Indexed by the value of ColorVision. These texts are what the preferences store, so a renamed
// one would no longer be recognised in saved values.
constexpr std::array<std::string_view, 4> vision_ids{"off", "protan", "deutan", "tritan"};

// Starts at 1, so the 0 of a default AccentCache is not handed out before the counter wraps.
std::atomic<std::uint64_t> next_serial{1};

// Holds the answer for one theme of one Themes object; the serial tells apart two sets that use
// the same theme id.
struct AccentCache {
  std::uint64_t serial = 0;
  std::string id;
  std::vector<theme_picker::AccentChoice> choices;
};
// These three are per thread and need no lock, but a pair installed on one thread is not seen by
// sync on another.
thread_local std::optional<AccentCache> accent_cache;
thread_local std::uint64_t accent_builds = 0;
thread_local std::optional<std::array<theme::Tokens, 2>> stored_pair;

}  // namespace

std::string_view appearance_name(Appearance appearance) { return appearance_names.at(static_cast<std::size_t>(appearance)); }

// The match is exact: "Light" is found, "light" gives nullopt.
std::optional<Appearance> appearance_named(std::string_view name) {
  for (std::size_t i = 0; i < appearance_names.size(); ++i) {
    if (appearance_names[i] == name) return static_cast<Appearance>(i);
  }
  return std::nullopt;
}

// ---- the appearance preferences ----

Look Look::of(const product::prefs::Values& values) {
  // Starts from the defaults of Look; a switch, theme or vision value that is absent or of the
  // wrong type leaves its default in place.
  Look out;
  const auto get = [&](std::string_view key) { return values.get(key); };
  if (const auto v = get("appearance.follow_system"); v && std::holds_alternative<bool>(*v)) out.follow_system = std::get<bool>(*v);
  for (auto [key, field] : {std::pair{"appearance.theme", &out.theme}, std::pair{"appearance.theme_day", &out.theme_day},
                            std::pair{"appearance.theme_night", &out.theme_night}}) {
    if (const auto v = get(key); v && std::holds_alternative<std::string>(*v)) *field = std::get<std::string>(*v);
  }
  // Whole and fractional numbers are both accepted, then held to 0 through 7: 12 gives 7 and -3
  // gives 0. A stored value of another type gives 0.
  if (const auto v = get("appearance.accent")) {
    std::int64_t index = 0;
    if (const auto* i = std::get_if<std::int64_t>(&*v)) index = *i;
    if (const auto* d = std::get_if<double>(&*v)) index = core::saturate_cast<std::int64_t>(*d);
    out.accent = static_cast<std::uint32_t>(std::clamp<std::int64_t>(index, 0, 7));
  }
  // An id that is not in the table leaves the default.
  if (const auto v = get("appearance.color_vision"); v && std::holds_alternative<std::string>(*v)) {
    for (std::size_t i = 0; i < vision_ids.size(); ++i) {
      if (vision_ids[i] == std::get<std::string>(*v)) out.color_vision = static_cast<theme::ColorVision>(i);
    }
  }
  return out;
}

Look Look::one(std::string_view theme, std::string_view theme_day, std::string_view theme_night) {
  Look out;
  out.theme = theme;
  out.theme_day = theme_day;
  out.theme_night = theme_night;
  return out;
}

// Writes the keys that Look::of reads, in types it accepts: the accent as a signed 64-bit integer,
// the vision as its id.
void Look::put(const product::prefs::Schema& schema, product::prefs::Values& values) const {
  // A refused value keeps the old one; the rest are still written.
  (void)values.set(schema, "appearance.follow_system", follow_system);
  (void)values.set(schema, "appearance.theme", theme);
  (void)values.set(schema, "appearance.theme_day", theme_day);
  (void)values.set(schema, "appearance.theme_night", theme_night);
  (void)values.set(schema, "appearance.accent", static_cast<std::int64_t>(accent));
  (void)values.set(schema, "appearance.color_vision", std::string(vision_ids.at(static_cast<std::size_t>(color_vision))));
}

// Reads the classic themes and resolves the two named ones into pair, dark at 0 and light at 1.
// The code after each check relies on product::fail not returning, since it uses the result
// straight away.
Themes Themes::create(std::string_view product_id, const std::vector<files::Source>& classic_sources,
                      std::string_view dark_id, std::string_view light_id, Tune tune) {
  Themes out;
  auto classic = files::read_builtin(classic_sources);
  if (!classic) product::fail(fmt::format("{}'s Classic themes read: {}", product_id, classic.error().message));
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string_view id = i == 0 ? dark_id : light_id;
    const auto it = std::find_if(classic->begin(), classic->end(), [&](const files::ThemeFile& f) { return f.id == id; });
    if (it == classic->end()) product::fail(fmt::format("{} has no Classic theme {}", product_id, id));
    const theme::Tokens tokens = files::resolve_for_tab(*it, {}, std::nullopt);
    out.pair[i] = tune ? tune(tokens) : tokens;
  }
  // Moved only after the loop, which still searches the list. The order matters: file() returns
  // the first match, so a classic theme comes before a mode or shared theme with the same id, and
  // choices keeps this order too.
  out.files = std::move(*classic);
  out.files.push_back(*files::mode_file("light"));
  out.files.push_back(*files::mode_file("dark"));
  auto shared = files::read_builtin(zorl::look::themes::shared());
  if (!shared) product::fail("the built-in themes read: " + shared.error().message);
  for (auto& f : *shared) out.files.push_back(std::move(f));
  for (const auto& f : out.files) out.choices.push_back(theme_picker::ThemeChoice::from_file(f, false));
  out.dark_id = dark_id;
  out.light_id = light_id;
  out.tune = tune;
  // A fresh number for each set created, which keeps accent_choices from answering with another
  // set's list.
  out.serial = next_serial.fetch_add(1);
  return out;
}

// The pointer leads into files, so it is good only while that vector stays alive and unchanged; an
// unknown id gives null.
const files::ThemeFile* Themes::file(std::string_view id) const {
  const auto it = std::find_if(files.begin(), files.end(), [&](const files::ThemeFile& f) { return f.id == id; });
  return it == files.end() ? nullptr : &*it;
}

// Accent 0 of the two classic themes comes ready from pair, which create has already tuned, so
// tune is not run on it again. An unknown id falls back to the dark classic theme, whatever the
// accent.
theme::Tokens Themes::tokens(std::string_view id, std::uint32_t accent) const {
  if (accent == 0 && id == dark_id) return pair[0];
  if (accent == 0 && id == light_id) return pair[1];
  const files::ThemeFile* f = file(id);
  if (f == nullptr) return pair[0];
  const theme::Tokens resolved = files::resolve_for_tab(*f, {{"accent", static_cast<float>(accent)}}, std::nullopt);
  return tune != nullptr ? tune(resolved) : resolved;
}

// When following the system, the night theme fills the dark slot and the day theme the light one.
// Otherwise the one chosen theme fills both, so it shows whichever slot is used. An unknown theme
// prefers Dark, in step with the dark tokens that tokens() falls back to.
Themes::Pair Themes::pair_for(const Look& look) const {
  if (look.follow_system) {
    return {tokens(look.theme_night, look.accent), tokens(look.theme_day, look.accent), gui::ThemePreference::System};
  }
  const theme::Tokens t = tokens(look.theme, look.accent);
  const files::ThemeFile* f = file(look.theme);
  return {t, t, f != nullptr && !f->dark() ? gui::ThemePreference::Light : gui::ThemePreference::Dark};
}

// Only the last theme asked for is kept, so switching between two ids rebuilds the list each time.
// An unknown id caches an empty list. The caller gets a copy, which a later call cannot change.
std::vector<theme_picker::AccentChoice> Themes::accent_choices(std::string_view id) const {
  if (accent_cache && accent_cache->serial == serial && accent_cache->id == id) return accent_cache->choices;
  const files::ThemeFile* f = file(id);
  // Counts only the misses, on this thread.
  ++accent_builds;
  accent_cache = AccentCache{serial, std::string(id), f != nullptr ? theme_picker::AccentChoice::for_theme(*f)
                                                                   : std::vector<theme_picker::AccentChoice>{}};
  return accent_cache->choices;
}

std::uint64_t Themes::accent_choice_builds() { return accent_builds; }

// ---- the toolkit's styles ----

void style(Style& s, const theme::Tokens& t) {
  // Replaces the whole table, so a text style not listed here is dropped.
  s.text_styles = {{gui::TextStyle::Small, {t.size_04, ""}},
                   {gui::TextStyle::Body, {t.size_07, ""}},
                   {gui::TextStyle::Button, {t.size_07, ""}},
                   {gui::TextStyle::Heading, {t.size_10, std::string(zorl::look::fonts::semibold_key)}},
                   {gui::TextStyle::Monospace, {t.size_06, std::string(zorl::look::fonts::monospace_family)}}};
  s.spacing.item_spacing = {t.space_05, t.space_04};
  s.spacing.button_padding = {t.space_06, t.space_03};
  s.spacing.interact_size = {t.space_10 + t.space_07, t.size_16};
  // Margins are whole points of a signed byte: clamped, the fraction dropped.
  const auto margin = [](float v) { return static_cast<float>(core::saturate_cast<std::int8_t>(v)); };
  // With the clamp a spacing of 300 becomes 127, and 6.8 becomes 6.
  s.spacing.window_margin = {margin(t.space_07), margin(t.space_07)};
  s.spacing.menu_margin = {margin(t.space_04), margin(t.space_04)};
  s.spacing.slider_width = t.metric_05 / 2 + t.space_09 + t.space_01;
  // The combo box width (space_05 + metric_05 / 2) and the slider's trailing fill have no
  // setting in the toolkit's style yet; they join when the combo box and slider do.
  s.visuals.striped = false;
}

gui::FontDefinitions fonts() {
  gui::FontDefinitions d = zorl::look::fonts::definitions();
  const auto mono = d.families.find(zorl::look::fonts::monospace_family);
  // A copy of the monospace list, so moving it into "keys" leaves the monospace family its fonts.
  // Without that family the list is empty and "keys" is not set.
  std::vector<std::string> keys = mono != d.families.end() ? mono->second : std::vector<std::string>{};
  if (!keys.empty()) d.families.insert_or_assign("keys", std::move(keys));  // the toolkit refuses a family of no fonts
  return d;
}

// apply_pair goes first, because style_fn then edits the styles as they stand in the context. A
// null style_fn leaves them as apply_pair made them.
void put_pair(gui::Context& ctx, const theme::Tokens& dark, const theme::Tokens& light, app::StyleFn style_fn) {
  gui::apply_pair(ctx, dark, light);
  if (style_fn != nullptr) {
    for (const auto& [which, tokens] : {std::pair{gui::Theme::Dark, &dark}, std::pair{gui::Theme::Light, &light}}) {
      // Edited as a copy and set back, once for each theme with that theme's own tokens.
      Style s = *ctx.style_of(which);
      style_fn(s, *tokens);
      ctx.set_style_of(which, std::move(s));
    }
  }
  // Remembered so that sync repeats this pair and does not return to the classic one.
  stored_pair = std::array<theme::Tokens, 2>{dark, light};
}

const std::optional<std::array<theme::Tokens, 2>>& installed_pair() { return stored_pair; }

// Uses the pair last installed on this thread, or the classic pair of themes if there is none yet.
// It belongs at the end of a frame, as it also clears the published handles.
void sync(gui::Context& ctx, const Themes& themes) {
  const auto& [dark, light] = stored_pair ? *stored_pair : themes.pair;
  gui::sync_pair(ctx, dark, light);
  // Last, so the tables hold the finished frame's names until the next frame draws: the
  // raw-input hook runs before this and still finds them.
  registry::clear_handles();
}

// Makes the classic pair the installed one, so a later sync keeps it even if it is given other
// themes.
void install_classic(gui::Context& ctx, const Themes& themes, app::StyleFn style_fn) {
  zorl::look::fonts::apply(ctx, fonts());
  put_pair(ctx, themes.pair[0], themes.pair[1], style_fn);
  sync(ctx, themes);
}

// The full zorl::look name is needed, since a plain look:: in this namespace would mean
// zorl::ui::look.
void install_product(gui::Context& ctx, const product::Product& product, const std::vector<files::Source>& classic,
                     const zorl::look::icons::IconSet& icons) {
  zorl::look::install_product(ctx, product, classic);
  zorl::look::icons::install(ctx, icons);
  fields::install_expressions(ctx, std::make_shared<const expr::Language>());
}

namespace app {
namespace {

// The flag is separate from the once_flag so that hooks() can test for registration without
// registering anything.
std::once_flag once;
Hooks stored;
std::atomic<bool> registered{false};

}  // namespace

// The first call wins and later ones are ignored. The release store pairs with the acquire load in
// hooks(), so a thread that sees the flag set also sees stored filled in.
void register_hooks(ThemesFn themes, StyleFn style) {
  std::call_once(once, [&] {
    stored = {themes, style};
    registered.store(true, std::memory_order_release);
  });
}

const Hooks& hooks() {
  if (!registered.load(std::memory_order_acquire)) {
    product::fail("zorl_ui::look::app: no app's themes registered (zorl_ui::look::app::register)");
  }
  return stored;
}

// The pointer lasts no longer than the files of the registered themes.
const files::ThemeFile* theme_file(std::string_view id) { return hooks().themes().file(id); }

// For System the single theme is the dark one, but pair_for then goes by the day and night ids,
// which are the classic light and dark.
Look classic_look(Appearance appearance) {
  const Themes& t = hooks().themes();
  Look look = Look::one(appearance == Appearance::Light ? t.light_id : t.dark_id, t.light_id, t.dark_id);
  look.follow_system = appearance == Appearance::System;
  return look;
}

// Following the system outranks the named theme. An unknown theme counts as Dark, as it does in
// pair_for.
Appearance appearance_of(const Look& look) {
  const Themes& t = hooks().themes();
  if (look.follow_system) return Appearance::System;
  const files::ThemeFile* f = t.file(look.theme);
  return f != nullptr && !f->dark() ? Appearance::Light : Appearance::Dark;
}

const std::vector<theme_picker::ThemeChoice>& theme_choices() { return hooks().themes().choices; }

std::vector<theme_picker::AccentChoice> accent_choices(std::string_view id) { return hooks().themes().accent_choices(id); }

// The colour vision is set before pair_for resolves any tokens, and the preference last, when both
// styles are in place.
void apply_look(gui::Context& ctx, const Look& look) {
  const Hooks& h = hooks();
  theme::set_vision(look.color_vision);
  const Themes::Pair p = h.themes().pair_for(look);
  put_pair(ctx, p.dark, p.light, h.style);
  ctx.set_theme_preference(p.preference);
}

// Replaces the whole look, not just the theme: classic_look leaves accent and colour vision at
// their defaults.
void set_appearance(gui::Context& ctx, Appearance appearance) { apply_look(ctx, classic_look(appearance)); }

void sync(gui::Context& ctx) { look::sync(ctx, hooks().themes()); }

}  // namespace app

}  // namespace zorl::ui::look
