// The state's records: tools by name, toasts, sheets and the moves of a state.
#include "app/state/core/app.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "formats/formats.hpp"
#include "lettering/lettering.hpp"
#include "ops/snapping.hpp"
#include "production/fabric_defaults.hpp"
#include "production/production.hpp"
#include "zorl/product/product.hpp"
#include "zorl/update/updater.hpp"

namespace tavelo::app {

namespace {
namespace app_detail {

// Indexed by the value of `Tool`, so the order must follow the enum: Satin is 4, Width 5, Pan 11.
// `tool_name` and `tool_from_name` both read this one table, which keeps the two directions in
// step.
constexpr std::array<std::string_view, 12> tool_names = {"Select", "Points", "Stitches", "Run",  "Satin",   "Width",
                                                         "Fill",   "Shape",  "Text",     "Angle", "Measure", "Pan"};

}  // namespace app_detail
}  // namespace

std::string_view tool_name(Tool tool) {
  const auto index = static_cast<std::size_t>(tool);
  // A value outside the enum, such as 12 cast from a stored byte, gives an empty name instead of a
  // read past the table.
  return index < app_detail::tool_names.size() ? app_detail::tool_names[index] : std::string_view{};
}

std::optional<Tool> tool_from_name(std::string_view name) {
  for (std::size_t i = 0; i < app_detail::tool_names.size(); ++i) {
    // The match is exact and case-sensitive: "Run" gives `Tool::Run`, "run" gives none.
    if (app_detail::tool_names[i] == name) return static_cast<Tool>(i);
  }
  return std::nullopt;
}

// ---- toasts ----

ToastAction::ToastAction() = default;
ToastAction::ToastAction(const ToastAction&) = default;
ToastAction::ToastAction(ToastAction&&) noexcept = default;
ToastAction& ToastAction::operator=(const ToastAction&) = default;
ToastAction& ToastAction::operator=(ToastAction&&) noexcept = default;
ToastAction::~ToastAction() = default;
bool operator==(const ToastAction& a, const ToastAction& b) { return a.what == b.what; }

Drag::Drag(const Drag&) = default;
Drag::Drag(Drag&&) noexcept = default;
Drag& Drag::operator=(const Drag&) = default;
Drag& Drag::operator=(Drag&&) noexcept = default;
Drag::~Drag() = default;

// `blocks` must not be null, since the box is measured from the list it points to.
SettledBox::SettledBox(const design::BlockCache& blocks) : box(geom::BBox::of(*blocks)), of(blocks) {}

bool SettledBox::measures(const design::EmbObject& o) const {
  // Two `owner_before` tests that both fail mean the same control block, so identity is compared
  // without locking, even after the list has expired. The null test comes first because an empty
  // handle would otherwise match a default-made box.
  return o.cached_blocks != nullptr && !of.owner_before(o.cached_blocks) && !o.cached_blocks.owner_before(of);
}

const std::vector<design::EmbObject>* Drag::saved() const {
  return std::visit(
      [](const auto& w) -> const std::vector<design::EmbObject>* {
        // Picks out the kinds by member name at compile time. `WidthStop` and `WidthBrush` call
        // their copies `before`, so they answer null here. The pointer leads into `what` and lasts
        // only while this drag keeps its kind.
        if constexpr (requires { w.saved_objects; }) {
          return &w.saved_objects;
        } else {
          return nullptr;
        }
      },
      what);
}

double canvas::toast_life(bool has_action, bool error) {
  // The action is tested first, so an error toast with a button lives 9 s, not 6.
  if (has_action) return 9.0;
  return error ? 6.0 : 3.6;
}

double Toast::duration() const { return canvas::toast_life(action.has_value(), error); }

double Toast::fraction_left(double now) const {
  const double left = 1.0 - (now - shown) / duration();
  // Tested before the clamp, which would let a NaN through. For a plain toast shown at 10.0, a
  // `now` of 11.8 gives 1 - 1.8 / 3.6 = 0.5.
  if (!std::isfinite(left)) return 1.0;
  return std::clamp(left, 0.0, 1.0);
}

void App::toast(std::string text) { toasts.push_back(Toast{std::move(text), std::nullopt, -1.0, false}); }

void App::toast_err(std::string text) { toasts.push_back(Toast{std::move(text), std::nullopt, -1.0, true}); }

void App::open_sheet(SheetKind kind) {
  sheet = kind;
  // `close_sheet` resets only `sheet`, so this still tells of a sheet opened and closed again
  // within the frame.
  sheet_opened_at = kind;
}

// ---- new objects ----

void App::sync_new_params() {
  Style style = Style::Run;
  switch (tool) {
    case Tool::Run: style = line_style; break;
    case Tool::Satin: style = Style::Satin; break;
    case Tool::Fill: style = fill_style; break;
    case Tool::Shape: style = shape_outline ? line_style : fill_style; break;
    case Tool::Text: style = Style::SatinFill; break;
    // The other tools make no style of their own, so the settings stay as they were.
    default: return;
  }
  if (style == new_params_style) return;
  // The old style's settings are put away before `new_params` is overwritten. Going from Run to
  // Satin and back therefore brings the edited Run settings back.
  params_by_style.insert_or_assign(new_params_style, new_params);
  if (const auto kept = params_by_style.find(style); kept != params_by_style.end()) {
    new_params = kept->second;
  } else {
    Params params = Params::for_style(style);
    const auto& info = front.design.info;
    // A weight of 0 counts as unset and becomes 40.
    const std::uint32_t weight = info.thread_weight == 0 ? 40u : info.thread_weight;
    // Only a style met for the first time is fitted to the front design's fabric; kept settings
    // return unchanged.
    production::fabric_defaults(params, style, info.fabric, weight);
    new_params = std::move(params);
  }
  new_params_style = style;
}

// ---- the state ----

std::string support::web_site(const zorl::product::Product& product) {
  const auto at = product.support.rfind('@');
  // Without an "@" the answer is empty. The test is needed because `npos + 1` wraps to 0 and would
  // return the whole text.
  return std::string(at == std::string_view::npos ? std::string_view{} : product.support.substr(at + 1));
}

std::string App::web_host() const { return product != nullptr ? support::web_site(*product) : std::string(); }

const std::vector<production::Palette>& properties::thread_charts(App& app) {
  std::optional<App::ChartCache>& cache = app.chart_cache;
  // The sources are compared by value with the copies kept beside the result, so an edit needs no
  // separate invalidation. The returned reference holds until a later call rebuilds the cache.
  if (!cache || cache->own != app.library.palettes || cache->fixes != app.library.palette_fixes) {
    cache = App::ChartCache{app.library.palettes, app.library.palette_fixes, app.library.all_palettes()};
  }
  return cache->all;
}

std::uint8_t window_frame_of(const production::Library& library) {
  // A preference that was never stored counts as off.
  return library.layout_system_title_bar.value_or(false) ? 2 : 1;
}

production::Machine& App::machine() { return slots.get<production::Machine>(); }
const production::Machine& App::machine() const { return slots.get<production::Machine>(); }
formats::Format& App::export_format() { return slots.get<formats::Format>(); }
formats::Format App::export_format() const { return slots.get<formats::Format>(); }
formats::WriteOptions& App::write_options() { return slots.get<formats::WriteOptions>(); }
const formats::WriteOptions& App::write_options() const { return slots.get<formats::WriteOptions>(); }

// A new window exports to DST: the type's value 0, which its slot starts at.
static_assert(formats::Format{} == formats::Format::Dst);

// The export records are made with the state, on the window's thread, so that a reader
// never makes one. The state starts with the offline updater.
App::App() : digitizer(engine_digitize), updater_(std::make_unique<Updater>()) {
  machine();
  export_format();
  write_options();
}
App::App(App&&) = default;
App& App::operator=(App&&) noexcept = default;
// Defaulted here because `Updater` is only forward-declared in the header, and a `unique_ptr`
// needs the complete type to destroy it.
App::~App() = default;

}  // namespace tavelo::app
