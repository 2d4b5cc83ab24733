/*
 * Lets the workflow library's script runner drive an App and question its state. A script's
 * `expect` words go through `parse_check` into a `Check`, which `check` later tests against the
 * front document; success carries the text that was found, failure the reason. `Scripted` is only
 * a thin view of the App, made anew by each `Slot::drive_in`, so whatever must last between calls
 * lives in the App or in its `Slot`. The library reaches the running script through `WORKFLOW`,
 * which leads back to that same slot.
 */
#include "app/state/agents/workflow.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/state/core/app.hpp"
#include "app/state/commands/command_table.hpp"
#include "zorl/workflow/driver.hpp"
#include "zorl/workflow/text.hpp"
#include "lettering/lettering.hpp"

namespace tavelo::app {
namespace workflow {

namespace {
namespace workflow_detail {

using zorl::workflow::text::fixed;
using zorl::workflow::text::shortest;

// A font name with this prefix carries, after it, the key of the stitch font in the cache.
constexpr std::string_view stitched_prefix = "stitched:";

// Null for an empty selection; callers also treat a null from the lookup as nothing selected.
const design::EmbObject* first_selected(const App& app) {
  if (app.front.selection.empty()) return nullptr;
  return app.front.design.get(app.front.selection.front());
}

// (a − w) brought into (−180, 180]: the remainder keeps the sign of a − w, so one turn
// either way is enough.
double difference(double a, double w) {
  // 350 against 10 leaves 340 and becomes -20; -170 against 170 leaves -340 and becomes 20.
  double d = std::fmod(a - w, 360.0);
  if (d <= -180.0) d += 360.0;
  if (d > 180.0) d -= 360.0;
  return d;
}

// Compares directions, not lines: 180 against 0 differs by 180 and fails.
std::expected<std::string, std::string> check_angle(const App& app, double wanted) {
  const design::EmbObject* o = first_selected(app);
  if (o == nullptr) return std::unexpected(std::string("nothing is selected"));
  const double a = o->params.angle;
  // A direction that is not a number never matches.
  const double d = difference(a, wanted);
  // The tolerance of half a degree also holds across the turn: 359.8 against 0 differs by -0.2 and
  // matches.
  if (std::fabs(d) <= 0.5) return fixed(a, 1) + "°";
  return std::unexpected(fmt::format("the stitch direction is {}°, not {}°", fixed(a, 1), shortest(wanted)));
}

std::expected<std::string, std::string> check_stitches(App& app, std::uint64_t over) {
  // The rebuild comes before the count, which reads the plan it leaves; this is why the check
  // needs an App it may change.
  app.rebuild();
  std::uint64_t count = 0;
  // Other commands in the plan are passed over, so the count can be below the size of the list.
  for (const pattern::Stitch& s : app.front.plan.stitches)
    if (s.cmd == pattern::Cmd::Stitch) ++count;
  // Strictly over: 500 stitches fail against 500, 501 pass.
  if (count > over) return std::to_string(count);
  return std::unexpected(fmt::format("{} stitches, not over {}", count, over));
}

// Compares only the beginning of the sewing order: with objects A, B, C the names A, B pass and
// give "A, B", while A, C fail and report "A, B".
std::expected<std::string, std::string> check_order(const App& app, std::span<const std::string> names) {
  const std::vector<design::EmbObject>& objects = app.front.design.objects;
  std::string seen;
  for (std::size_t i = 0; i < objects.size() && i < names.size(); ++i) {
    if (i > 0) seen += ", ";
    seen += objects[i].name;
  }
  // Fewer objects than names is a failure at once, which also keeps the loop below inside
  // `objects`.
  bool same = objects.size() >= names.size();
  for (std::size_t i = 0; same && i < names.size(); ++i) same = objects[i].name == names[i];
  if (same) return seen;
  return std::unexpected(fmt::format("the design sews {} first", seen.empty() ? std::string("nothing") : seen));
}

}  // namespace workflow_detail
}  // namespace

// Three outcomes: a check of this application, an error for one of its words used wrongly, or an
// empty optional, which claims nothing and leaves the words to the library.
zorl::workflow::CheckParse<Check> Scripted::parse_check(std::span<const std::string> words) {
  using zorl::workflow::text::read_float;
  using zorl::workflow::text::read_unsigned;
  if (words.empty()) return std::optional<Check>{};
  if (words[0] == "angle") {
    // Words after the degrees are the script's own notes and are passed over.
    const std::optional<double> degrees = words.size() > 1 ? read_float(words[1]) : std::nullopt;
    if (!degrees) return std::unexpected(std::string("expect angle wants degrees"));
    return std::optional<Check>{Check{Check::Angle{*degrees}}};
  }
  // "stitches" with another second word is the library's own count check.
  if (words[0] == "stitches" && words.size() > 1 && words[1] == ">") {
    if (words.size() < 3) return std::unexpected(std::string("expect stitches > wants a number"));
    const std::optional<std::uint64_t> over = read_unsigned(words[2]);
    if (!over) return std::unexpected(fmt::format("{}: expected a number", words[2]));
    return std::optional<Check>{Check{Check::Stitches{*over}}};
  }
  if (words[0] == "order") {
    if (words.size() < 2) return std::unexpected(std::string("expect order wants object names"));
    // The names are copied, as the check is tested after the caller's words may be gone.
    return std::optional<Check>{Check{Check::Order{{words.begin() + 1, words.end()}}}};
  }
  return std::optional<Check>{};
}

std::expected<zorl::core::json::Value, std::string> Scripted::run_command(std::string_view id,
                                                                          const zorl::core::json::Value& params,
                                                                          std::uint8_t kind) {
  using zorl::commands::registry::Origin;
  // The command may change what the script's line handed over; it works on its own copy.
  const zorl::core::json::Value copy = params;
  // Kind 0 runs as if it came from the window; every other value counts as told.
  const Origin origin = kind == 0 ? Origin::Window : Origin::Told;
  auto reply = commands::registry().run_inner(*app_, id, copy, origin);
  if (!reply) return std::unexpected(reply.error().text());
  return std::move(reply->get());
}

// None when nothing is selected or the first selected object is no text. Lettering without a font
// of its own answers with the built-in font's name.
std::optional<std::string> Scripted::font() const {
  const design::EmbObject* o = workflow_detail::first_selected(*app_);
  if (o == nullptr) return std::nullopt;
  const auto* text = std::get_if<design::Text>(&o->shape);
  if (text == nullptr) return std::nullopt;
  const std::optional<std::string>& font = text->lettering().font;
  if (!font) return std::string(design::builtin_font);
  if (font->starts_with(workflow_detail::stitched_prefix) && app_->fonts) {
    // Only a font the cache already holds: a check never reads a folder.
    const std::string_view folder = std::string_view(*font).substr(workflow_detail::stitched_prefix.size());
    const auto& held = app_->fonts->stitch_font_table();
    // An entry may be held without a font; then, as for a folder not in the cache, the stored name
    // is returned with its prefix.
    if (const auto it = held.find(folder); it != held.end() && it->second) return it->second->name;
  }
  return *font;
}

std::optional<std::string> Scripted::tool() const { return std::string(tool_name(app_->tool)); }

std::expected<std::string, std::string> Scripted::check(const Check& check) {
  if (const auto* angle = std::get_if<Check::Angle>(&check.what))
    return workflow_detail::check_angle(*app_, angle->degrees);
  if (const auto* order = std::get_if<Check::Order>(&check.what)) return workflow_detail::check_order(*app_, order->names);
  // Takes whatever is left as a stitch count: a further kind of check needs its own branch above,
  // or `std::get` throws here.
  return workflow_detail::check_stitches(*app_, std::get<Check::Stitches>(check.what).over);
}

std::optional<std::string> Scripted::front() const { return app_->front.tab_name(); }

std::vector<std::string> Scripted::toasts() const {
  std::vector<std::string> out;
  out.reserve(app_->toasts.size());
  for (const Toast& t : app_->toasts) out.push_back(t.text);
  return out;
}

// Maps a design point to the screen around the middle of the canvas. With the middle at (400,
// 300), no pan, zoom 2 and the camera centred on (10, 10), the point (20, 20) lands on (420, 320),
// or on (420, 280) when y is flipped.
std::optional<zorl::workflow::ScreenPos> Scripted::screen_at(zorl::workflow::Point at) const {
  const Rect& r = app_->canvas_rect;
  // An empty canvas rectangle has no usable middle, so there is no position to give.
  if (r.is_empty()) return std::nullopt;
  const zorl::canvas::Camera2d& camera = app_->front.camera;
  const double cx = (static_cast<double>(r.min_x) + static_cast<double>(r.max_x)) / 2.0;
  const double cy = (static_cast<double>(r.min_y) + static_cast<double>(r.max_y)) / 2.0;
  const double s = camera.flip_y ? -1.0 : 1.0;
  const double x = cx + camera.pan.x + camera.zoom * (at.x - camera.centre.x);
  const double y = cy + camera.pan.y + camera.zoom * s * (at.y - camera.centre.y);
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  return zorl::workflow::ScreenPos{static_cast<float>(x), static_cast<float>(y)};
}

std::size_t Scripted::object_count() const { return app_->front.design.objects.size(); }

std::size_t Scripted::selected_count() const { return app_->front.selection.size(); }

bool Scripted::unsaved() const { return app_->front.edited; }

// The front document is kept apart from `others`, hence the one added.
std::size_t Scripted::open_documents() const { return app_->others.size() + 1; }

std::optional<zorl::workflow::Workflow<Scripted>>& Scripted::WORKFLOW(Scripted& app) {
  return app.app_->workflow().get();
}

// ---- the slot ----

Slot::Slot() : held_(std::make_unique<std::optional<zorl::workflow::Workflow<Scripted>>>()) {}
Slot::~Slot() = default;
// A moved-from slot stays usable and empty.
Slot::Slot(Slot&& other) noexcept : Slot() { held_.swap(other.held_); }
// The two slots trade contents, so the script held here before passes to `other` instead of ending
// at once.
Slot& Slot::operator=(Slot&& other) noexcept {
  held_.swap(other.held_);
  return *this;
}

bool Slot::has_value() const { return held_->has_value(); }

// Dereferenced without a test: the constructors here allocate the optional and moves only swap it,
// so the pointer stays set even when no script runs.
std::optional<zorl::workflow::Workflow<Scripted>>& Slot::get() { return *held_; }

void Slot::start(const zorl::product::Product& product, std::unique_ptr<zorl::workflow::port::Port> port) {
  *held_ = zorl::workflow::from_env<Scripted>(product, std::move(port));
}

void Slot::drive_in(App& app, zorl::workflow::port::Frame& frame) {
  Scripted scripted{app};
  zorl::workflow::drive_in(scripted, frame);
}

void Slot::on_exit() {
  if (*held_) (*held_)->on_exit();
}

// Stops the build here when a method the library's concept asks for is missing or no longer fits.
static_assert(zorl::workflow::App<Scripted>);

}  // namespace workflow
}  // namespace tavelo::app

namespace tavelo::app {

// The slot of the running script, kept in the window's slots.
workflow::Slot& App::workflow() { return slots.get<workflow::Slot>(); }
const workflow::Slot& App::workflow() const { return slots.get<workflow::Slot>(); }

void workflow::on_exit(App& app) { app.workflow().on_exit(); }

}  // namespace tavelo::app
