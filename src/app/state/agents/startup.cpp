// Start-up: what runs before the window opens, the window's creation callback, the
// session id, and the files handed to the window before or between frames.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <fmt/format.h>

#include "app/state/agents/agents.hpp"
#include "app/state/agents/agents_bridge.hpp"
#include "app/state/core/app.hpp"
#include "app/state/commands/command_table.hpp"
#include "app/state/documents/artwork.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/sheet_forms.hpp"
#include "app/state/production/library_form.hpp"
#include "app/state/documents/recovery.hpp"
#include "app/state/documents/start_files.hpp"
#include "app/state/properties/properties_lettering.hpp"
#include "app/state/agents/workflow.hpp"
#include "app/state/agents/staging.hpp"
#include "app/state/documents/files.hpp"
#include "app/state/documents/session_steps.hpp"
#include "formats/formats.hpp"
#include "lettering/discovery.hpp"
#include "product/tavelo.hpp"
#include "production/fabric_defaults.hpp"
#include "update/config.hpp"
#include "lettering/lettering.hpp"
#include "production/production.hpp"
#include "zorl/update/updater.hpp"

namespace tavelo::app {

namespace {
namespace startup_detail {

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

std::atomic<std::uint64_t> g_session_counter{0};

// Set by the program's window entry only.
std::atomic<bool> g_updates_online{false};

// Files handed over before or between frames. The program entry queues the command
// line's files before the window exists, and other threads may hand files over later,
// so the queue is guarded and the waker asks the window for a frame to take them.
struct HandOver {
  std::mutex lock;
  std::vector<std::filesystem::path> files;
  Waker wake;
};

HandOver& hand_over() {
  static HandOver queue;
  return queue;
}

// Screen staging: `TAVELO_SNAPSHOT` set to valid text, the empty text included.
bool staging() { return staging::on(staging::process_env(tavelo::product())); }

// What follows the last dot of the file name, in lower case; none for a name without a
// dot, one whose only dot leads, "..", or text that is not valid Unicode.
std::string extension_of(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (name == "..") return {};
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) {
    if (static_cast<unsigned char>(c) >= 0x80) return {};
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

bool is_artwork(std::string_view ext) {
  for (const std::string_view known : {"jpeg", "webp", "png", "jpg", "bmp", "gif", "svg"}) {
    if (ext == known) return true;
  }
  return false;
}

}  // namespace startup_detail
}  // namespace

std::string make_session_id(std::int64_t unix_millis) {
  const std::uint64_t count = startup_detail::g_session_counter.fetch_add(1, std::memory_order_relaxed);
  const std::int64_t millis = unix_millis < 0 ? 0 : unix_millis;
  return fmt::format("{:013}{:03}", millis, count % 1000);
}

std::string make_session_id() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return make_session_id(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void before_launch(std::span<const std::filesystem::path> paths) {
  tabs::open_later(std::vector<std::filesystem::path>(paths.begin(), paths.end()));
  // Any value counts, also one the product's lookup would refuse as text.
  const auto& product = tavelo::product();
  const bool set = std::getenv(product.env_name("WORKFLOW").c_str()) != nullptr ||
                   std::getenv(product.env_name("SNAPSHOT").c_str()) != nullptr;
  if (set) a_script_drives_this_run();
}

void updates_go_online_this_run(bool on) { startup_detail::g_updates_online.store(on); }

bool updates_go_online() { return startup_detail::g_updates_online.load(); }

production::Library load_library() {
  production::Library::Loaded loaded = production::Library::load(tavelo::product());
  if (loaded.set_aside) note_library_set_aside(*loaded.set_aside);
  return std::move(loaded.library);
}

std::uint8_t window_frame() { return window_frame_of(load_library()); }

namespace tabs {

void open_later(std::vector<std::filesystem::path> paths) {
  auto& queue = startup_detail::hand_over();
  Waker wake;
  {
    std::lock_guard guard(queue.lock);
    for (auto& path : paths) queue.files.push_back(std::move(path));
    wake = queue.wake;
  }
  if (wake) wake();
}

std::vector<std::filesystem::path> take_handed_over() {
  auto& queue = startup_detail::hand_over();
  std::lock_guard guard(queue.lock);
  return std::exchange(queue.files, {});
}

void wake_for_files(Waker waker) {
  auto& queue = startup_detail::hand_over();
  std::lock_guard guard(queue.lock);
  queue.wake = std::move(waker);
}

}  // namespace tabs

App App::create(Host& window) {
  App app = with_library(window, load_library());
  commands::attach(app);
  // A script named by the environment drives the window from its first frame; a script
  // that can't be read or parsed ends the process here.
  if (auto port = window.workflow_port()) app.workflow().start(tavelo::product(), std::move(port));
  tabs::wake_for_files(window.waker());
  // The window's agent bridge; it listens only once the preference or the environment
  // asks for it.
  app.bridge = agents::bridge(tavelo::product());
  // The online updater, in a run of the program's window that no script or screen
  // staging drives (those runs are tests of the window). Making it opens no connection:
  // only a check does, from the frame.
  if (updates_go_online() && !a_script_drives() && !startup_detail::staging()) {
    app.updater() = Updater::create();
    app.updater().wake = window.waker();
    app.updater().tidy();
    app.updater_live = true;
  }
  // Screen staging starts clean and leaves the person's session and recovery copies alone.
  if (startup_detail::staging()) return app;

  session_lock(app) = SessionLock::take(recovery::data_folder(app), app.session_id);
  copy_writer(app) = std::make_shared<CopyWriter>(app);
  recovery::watch_termination(window.waker());

  restore_session(app, window);
  collect_recoveries(app);
  if (!sheet_forms(app).recovered.empty()) {
    app.open_sheet(SheetKind::Recover);
  } else if (!app.library.setup_done) {
    app.open_sheet(SheetKind::Setup);
  }
  return app;
}

void tell_set_aside(App& app) {
  std::vector<SetAsideFile> files = take_set_aside();
  if (!files.empty()) app.toast_err(set_aside_notice(files));
}

void handle_drops(App& app, Host& window) {
  for (auto& path : window.take_dropped_files()) app.dropped_files.push_back(std::move(path));
  for (auto& path : tabs::take_handed_over()) app.dropped_files.push_back(std::move(path));
}

void open_queue(App& app, Host& window) {
  using startup_detail::extension_of;
  // A picture still being read opens its sheet when it is in; the files after it wait.
  while (app.sheet == SheetKind::None && !app.front.artwork_opening && !app.dropped_files.empty()) {
    std::filesystem::path path = std::move(app.dropped_files.front());
    app.dropped_files.erase(app.dropped_files.begin());
    const std::string ext = extension_of(path);
    if (startup_detail::is_artwork(ext)) {
      open_chosen_artwork(app, path, window);
    } else if (ext == "tavel" || ext == "qdx") {
      open_project(app, path, window);
    } else if (ext == "csv") {
      // A thread chart waits in the library sheet's import, read as "Choose a CSV file…" reads it.
      library_form::open_dropped_csv(app, path);
    } else {
      // A run of machine files dropped together is one import, which may ask how to
      // place them.
      std::vector<std::filesystem::path> batch{std::move(path)};
      while (!app.dropped_files.empty()) {
        const auto format = formats::from_ext(extension_of(app.dropped_files.front()));
        if (!format || *format == formats::Format::Svg) break;
        batch.push_back(std::move(app.dropped_files.front()));
        app.dropped_files.erase(app.dropped_files.begin());
      }
      import_embroidery_files(app, std::move(batch));
    }
  }
}

void App::command(std::string_view id) {
  if (run_command) run_command(*this, id);
}

// The state from a loaded library, as every way of starting one begins.
App App::with_library(Host& window, production::Library loaded) {
  App app;
  app.host = &window;
  app.product = &tavelo::product();
  app.data_dir = app.product->data_dir();
  app.library = std::move(loaded);

  // The look is installed by the shell, which owns the toolkit; what the state keeps of
  // the preferences is read here.
  app.window_frame = window_frame_of(app.library);
  app.navigation = startup_detail::navigation_of(app.library);

  // The saved chords over the defaults; entries the key map refuses keep their defaults.
  (void)app.keymap.load(app.library.shortcuts_keys);
  window.set_keyboard_zoom(false);

  if (auto machines = production::machines(); !machines.empty()) app.machine() = std::move(machines.front());

  const auto palettes = app.library.all_palettes();
  for (std::size_t i = 0; i < palettes.size(); ++i) {
    if (palettes[i].name == app.library.chart) {
      sheet_forms(app).setup.palette = i;
      break;
    }
  }
  sheet_forms(app).personalize.names = "Anna\nBen\nClara\nDavid";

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
  app.updater() = Updater::offline();
  return app;
}

}  // namespace tavelo::app
