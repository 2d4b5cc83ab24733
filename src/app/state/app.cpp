// The state's records and how a state comes to life from a library.
#include "app/state/app.hpp"
#include "app/state/paint_pieces.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "lettering/discovery.hpp"
#include "product/tavelo.hpp"
#include "update/config.hpp"
#include "production/fabric_defaults.hpp"

namespace tavelo::app {

namespace {
namespace app_detail {

constexpr std::array<std::string_view, 12> tool_names = {"Select", "Points", "Stitches", "Run",  "Satin",   "Width",
                                                         "Fill",   "Shape",  "Text",     "Angle", "Measure", "Pan"};

// The navigation preferences as the canvas reads them; a value never stored or not
// understood keeps the usual behaviour.
zorl::canvas::nav::Navigation navigation_of(const production::Library& library) {
  using zorl::canvas::nav::Navigation;
  Navigation nav;
  if (library.navigation_wheel == "pan") nav.wheel_pans = true;
  if (library.navigation_zoom_direction == "up_out") nav.zoom_up_in = false;
  if (library.navigation_zoom_speed && std::isfinite(*library.navigation_zoom_speed) &&
      *library.navigation_zoom_speed > 0.0) {
    nav.zoom_speed = std::clamp(*library.navigation_zoom_speed, Navigation::min_zoom_speed, Navigation::max_zoom_speed);
  }
  return nav;
}

}  // namespace app_detail
}  // namespace

std::string_view tool_name(Tool tool) {
  const auto index = static_cast<std::size_t>(tool);
  return index < app_detail::tool_names.size() ? app_detail::tool_names[index] : std::string_view{};
}

std::optional<Tool> tool_from_name(std::string_view name) {
  for (std::size_t i = 0; i < app_detail::tool_names.size(); ++i) {
    if (app_detail::tool_names[i] == name) return static_cast<Tool>(i);
  }
  return std::nullopt;
}

// ---- toasts ----

const std::vector<design::EmbObject>* Drag::saved() const {
  return std::visit(
      [](const auto& w) -> const std::vector<design::EmbObject>* {
        if constexpr (requires { w.saved_objects; }) {
          return &w.saved_objects;
        } else {
          return nullptr;
        }
      },
      what);
}

double Toast::duration() const { return canvas::toast_life(action.has_value(), error); }

double Toast::fraction_left(double now) const {
  const double left = 1.0 - (now - shown) / duration();
  if (!std::isfinite(left)) return 1.0;
  return std::clamp(left, 0.0, 1.0);
}

void App::toast(std::string text) { toasts.push_back(Toast{std::move(text), std::nullopt, -1.0, false}); }

void App::toast_err(std::string text) { toasts.push_back(Toast{std::move(text), std::nullopt, -1.0, true}); }

void App::open_sheet(SheetKind kind) {
  sheet = kind;
  sheet_opened_at = kind;
}

void App::centre_objects(std::span<const ObjectId> ids) {
  Design& design = front.design;
  geom::BBox box;
  for (const ObjectId id : ids) {
    const design::EmbObject* object = design.get(id);
    if (object == nullptr) continue;
    const geom::BBox own = design::object_bbox(*object);
    if (own.is_empty()) continue;
    box.include(own.min);
    box.include(own.max);
  }
  if (box.is_empty()) return;
  const geom::Pt centre = box.center();
  const double cx = std::round(centre.x * 10.0) / 10.0;
  const double cy = std::round(centre.y * 10.0) / 10.0;
  // Design coordinates are millimetres from the hoop's centre.
  const double dx = 0.0 - cx;
  const double dy = 0.0 - cy;
  for (const ObjectId id : ids) {
    design::EmbObject* object = design.get(id);
    if (object == nullptr) continue;
    object->translate(dx, dy);
  }
  front.history.changed = true;
  front.edited = true;
  front.replan = true;
  toast("Centred in the hoop");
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
    default: return;
  }
  if (style == new_params_style) return;
  params_by_style.insert_or_assign(new_params_style, new_params);
  if (const auto kept = params_by_style.find(style); kept != params_by_style.end()) {
    new_params = kept->second;
  } else {
    Params params = Params::for_style(style);
    const auto& info = front.design.info;
    const std::uint32_t weight = info.thread_weight == 0 ? 40u : info.thread_weight;
    production::fabric_defaults(params, style, info.fabric, weight);
    new_params = std::move(params);
  }
  new_params_style = style;
}

// ---- the state ----

std::uint8_t window_frame_of(const production::Library& library) {
  return library.layout_system_title_bar.value_or(false) ? 2 : 1;
}

App::App(App&&) = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

App App::with_library(Host& window, production::Library loaded) {
  App app;
  app.host = &window;
  app.product = &tavelo::product();
  app.data_dir = app.product->data_dir();
  app.library = std::move(loaded);

  // The look is installed by the shell, which owns the toolkit; what the state keeps of
  // the preferences is read here.
  app.window_frame = window_frame_of(app.library);
  app.navigation = app_detail::navigation_of(app.library);

  // The saved chords over the defaults; entries the key map refuses keep their defaults.
  (void)app.keymap.load(app.library.shortcuts_keys);
  window.set_keyboard_zoom(false);

  if (auto machines = production::machines(); !machines.empty()) app.machine = std::move(machines.front());

  const auto palettes = app.library.all_palettes();
  for (std::size_t i = 0; i < palettes.size(); ++i) {
    if (palettes[i].name == app.library.chart) {
      app.forms.setup.palette = i;
      break;
    }
  }
  app.forms.personalize.names = "Anna\nBen\nClara\nDavid";

  app.new_spec = design::paths::ShapeSpec{design::paths::ShapeKind::Star, 6, 5, 0.4, false};
  app.front = Doc::blank(Design::make_default(), 1);
  app.next_doc_id = 2;

  app.fonts = std::make_unique<lettering::FontCache>();
  properties::set_system_fonts(app, lettering::system_fonts());
  for (const auto& folder : lettering::bundled_fonts()) app.shipped_fonts.push_back(folder.string());

  app.auto_settings = autodigitize::AutoOpts{};
  app.new_params = Params::for_style(Style::Run);
  app.new_params_style = Style::Run;
  app.params_by_style.clear();

  app.session_id = make_session_id();
  // The state reads the update configuration, so a state built outside the program's
  // entry (a test, a tool) installs the same records first; installing again does nothing.
  tavelo::update::install();
  app.updater = Updater::offline();
  return app;
}

}  // namespace tavelo::app
