// The binding between the library, where every preference is stored, and the framework's
// preferences window, which edits preference values over a schema: Tavelo's schema, the
// tables from the library to values and back, the look held in both, and the port
// through which the state drives the window without drawing it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "production/library.hpp"
#include "zorl/canvas/navigation.hpp"
#include "zorl/product/prefs.hpp"

namespace zorl::update::updater {
class Updater;
}

namespace tavelo::app {
class AgentBridge;
namespace prefs {

using zorl::product::prefs::Schema;
using zorl::product::prefs::Value;
using zorl::product::prefs::Values;

// ---- the look ----

// In the order of the stored texts "off", "protan", "deutan", "tritan".
enum class ColorVision : std::uint8_t { Off, Protan, Deutan, Tritan };

// The appearance preferences: the six "appearance." values other than the scale.
struct Look {
  std::string theme;
  std::string theme_day;
  std::string theme_night;
  std::uint32_t accent = 0;  // 0 to 7; 0: none
  bool follow_system = false;
  ColorVision color_vision = ColorVision::Off;

  static Look one(std::string_view theme, std::string_view day, std::string_view night);
  friend bool operator==(const Look&, const Look&) = default;
};

// The themes the look layer knows, as far as the binding needs them: their ids and
// whether each is dark, with the defaults for light and dark.
struct Catalogue {
  struct Theme {
    std::string id;
    bool dark = false;
  };
  std::vector<Theme> themes;
  std::string light_default;
  std::string dark_default;

  const Theme* find(std::string_view id) const;
};

// The window registers the product's catalogue at start; the first registration of the
// process wins. Reading it before any registration is a programming error.
void register_themes(Catalogue catalogue);
const Catalogue& themes();

// ---- the schema and the tables ----

// Tavelo's schema: the framework's pages changed as Tavelo wants them, its own pages
// "designs" and "canvas", the agents page and Tavelo's fields. Built once.
std::shared_ptr<const Schema> schema();

// The preference values of a library; `zoom` is the interface zoom factor, which the
// library does not keep.
Values values_of(const production::Library& library, float zoom);
// Writes the preferences named in `changed` from `values` into the library.
void apply(production::Library& library, const Values& values, std::span<const std::string> changed);

Look look_of(const production::Library& library);
void store_look(production::Library& library, const Look& look);
// The look held in preference values; a missing or mistyped value gives the field's
// default, the accent is held to 0 … 7.
Look look_in(const Values& values);
// Writes the six look values through the schema; a refused one keeps its old value.
void put_look(const Look& look, Values& values);

zorl::canvas::nav::Navigation navigation(const production::Library& library);
// Copies every preference of `from` into `to`, leaving palettes, styles and the rest.
void copy_prefs(const production::Library& from, production::Library& to);
// 0 system, 1 light, 2 dark.
std::uint8_t native_appearance(const production::Library& library);

// The names of every thread chart, refreshed each frame the window shows; the chart
// field's drawer offers them. One list per thread.
std::vector<std::string>& charts();

// ---- the window as the state drives it ----

// What the state keeps of the window between frames.
struct WindowState {
  bool open = false;
  std::string page;      // the page to show; the window writes back the page it shows
  bool opening = false;  // opened since the window last looked: it starts afresh
};

// The footer's answer this frame; a Restore of page defaults changes values only.
enum class Outcome : std::uint8_t { Nothing, Ok, Cancelled, Applied, Restored };
// A button on one of the window's own pages.
enum class PageAction : std::uint8_t { ImportTheme, CheckForUpdates };

// What the state lends the window for one frame.
struct Lend {
  std::shared_ptr<const Schema> schema;
  std::string name;   // the product's display name
  std::string site;   // its web host
  std::string files;  // the noun for the person's files
  const zorl::update::updater::Updater* updater = nullptr;
  bool auto_check = true;            // the library's "updates.auto_check"
  std::optional<std::string> theme;  // whose accents the appearance page offers
  const AgentBridge* agents = nullptr;  // the window's agent bridge, whose facts the Agents page shows
};

// One frame's answer.
struct Frame {
  std::vector<std::string> changed;  // ids whose value changed, each once
  Outcome outcome = Outcome::Nothing;
  std::optional<PageAction> action;
};

// The window: the shell draws the framework's; tests give a fake. It edits `values` in
// place, keeps `state.open` and `state.page` up to date and clears `state.opening`.
class Window {
 public:
  virtual ~Window() = default;
  virtual Frame show(WindowState& state, Values& values, const Lend& lend) = 0;
};

}  // namespace prefs
}  // namespace tavelo::app
