// The support archive, and the update glue the commands and the updates sheet share.
#include "app/state/commands/support.hpp"

#include <cstdint>
#include <limits>
#include <variant>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/imports.hpp"
#include "app/state/documents/quitting.hpp"
#include "product/tavelo.hpp"
#include "production/library.hpp"
#include "update/config.hpp"
#include "zorl/product/product.hpp"
#include "zorl/product/support.hpp"
#include "zorl/product/time.hpp"
#include "zorl/update/helper.hpp"
#include "zorl/update/updater.hpp"

namespace tavelo::app {

namespace {
namespace support_detail {

// The clock in whole Unix seconds, as the updater counts them.
std::int64_t seconds_now() {
  const std::uint64_t now = zorl::product::time::unix_now();
  return now > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
             ? std::numeric_limits<std::int64_t>::max()
             : static_cast<std::int64_t>(now);
}

}  // namespace support_detail
}  // namespace

namespace support {

const zorl::update::Config& update_config() { return tavelo::update::CONFIG; }

const commands::Table& start() {
  tavelo::update::install();
  return commands::registry();
}

}  // namespace support

// ---- the App's side ----

void save_support_file(App& app) {
  if (app.product == nullptr) return;
  save_file(app, "Zip archive", "zip", app.product->support_file_name(),
            [](App& a, Host&, std::optional<std::filesystem::path> path) {
              if (path) write_support_file(a, *path);
            });
}

void write_support_file(App& app, const std::filesystem::path& path) {
  if (app.product == nullptr) return;
  zorl::product::support::SupportOptions options;
  options.about = true;
  options.log = true;
  options.crashes = true;
  zorl::product::support::SupportFile archive = app.product->support_file_with(options);
  archive.about_line(fmt::format("Open designs: {}", app.tab_count()));
  // A library that cannot be read is left out; the archive is still worth sending.
  archive.file("settings/library.json", production::Library::path(*app.product));
  const auto written = archive.write(path);
  if (!written) {
    app.toast_err(zorl::product::support::failed_words(written.error()));
    return;
  }
  app.toast(zorl::product::support::saved_words(path));
}

std::string product_name(const App& app) { return app.product != nullptr ? std::string(app.product->name) : "Tavelo"; }


void App::install_update(Host& window) {
  const auto staged = updater().install();
  if (!staged) return;
  // The quit asks about unsaved work as for any close; the hand-over happens at exit.
  if (updater().quit_to_install(*staged, product_name(*this), web_host())) request_quit(*this, window);
}

void App::check_for_updates_now() {
  namespace u = zorl::update::updater;
  const bool busy = std::holds_alternative<u::Downloading>(updater().state) ||
                    std::holds_alternative<u::Ready>(updater().state);
  if (!busy) updater().check_now(support_detail::seconds_now());
  open_sheet(SheetKind::Updates);
}

void updater_frame(App& app, Host& window) {
  namespace u = zorl::update::updater;
  if (app.updater_live && !app.update_start_noted) {
    zorl::update::helper::note_started();
    app.update_start_noted = true;
  }
  if (app.updater().poll(app.library.skipped_version)) window.request_repaint();
  // Only this step starts checks by itself, and only for the online updater with the
  // person's automatic checks on: with them off, nothing here touches the network.
  if (app.updater_live && app.library.check_updates.value) {
    const std::int64_t now = support_detail::seconds_now();
    if (app.updater().check_wanted(now)) app.updater().check_with(now, false);
  }
  if (std::holds_alternative<u::Downloading>(app.updater().state)) window.request_repaint_after(0.2);
  if (const auto staged = app.updater().ready_to_install(true)) {
    if (app.updater().quit_to_install(*staged, product_name(app), app.web_host())) request_quit(app, window);
  }
  if (app.updater().show_sheet && app.sheet == SheetKind::None) {
    app.updater().show_sheet = false;
    app.open_sheet(SheetKind::Updates);
  }
}

}  // namespace tavelo::app
