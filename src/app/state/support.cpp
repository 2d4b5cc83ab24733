// The support archive and the update glue, on the updater this build has.
#include "app/state/support.hpp"

#include <fmt/format.h>

#include "app/state/app.hpp"
#include "product/tavelo.hpp"
#include "production/library.hpp"
#include "update/config.hpp"
#include "zorl/product/product.hpp"
#include "zorl/product/support.hpp"
#include "zorl/product/time.hpp"

namespace tavelo::app {

namespace support {

// Takes what follows the last '@' of the support text, so "a@b" gives "b". Without an '@' the
// result is empty, which ready_to_replace reads as having no site to mention.
std::string web_site(const zorl::product::Product& product) {
  const auto at = product.support.rfind('@');
  return std::string(at == std::string_view::npos ? std::string_view{} : product.support.substr(at + 1));
}

const zorl::update::Config& update_config() { return tavelo::update::CONFIG; }

// The install call has to come first, so that it has run by the time a caller gets the table.
const commands::Table& start() {
  tavelo::update::install();
  return commands::registry();
}

}  // namespace support

// ---- the offline updater ----

bool Updater::downloading_or_ready() const {
  namespace u = zorl::update::updater;
  return std::holds_alternative<u::Downloading>(core_.state) || std::holds_alternative<u::Ready>(core_.state);
}

// Only queues the request with its time and whether a person asked; no check runs here.
void Updater::check_with(std::uint64_t now, bool by_person) { checks.emplace_back(now, by_person); }

// Replaces nothing itself: it copies the version and path out of the Ready state, and gives none
// in any other state.
std::optional<Updater::Staged> Updater::install() {
  const auto* ready = std::get_if<zorl::update::updater::Ready>(&core_.state);
  if (ready == nullptr) return std::nullopt;
  return Staged{ready->manifest.version, ready->path};
}

// Hands the staged update back when this copy can replace itself. Otherwise it returns none,
// having set the file to reveal and the message to show.
std::optional<Updater::Staged> Updater::ready_to_replace(Staged staged, std::string_view name, std::string_view site) {
  if (replaces_itself) return staged;
  // The download stays where it is, for the person to put in place.
  core_.reveal = staged.file;
  // An empty site selects the shorter sentence, so the text can't end in "from" with nothing after
  // it.
  message = site.empty()
                ? fmt::format("{} {} can't replace this copy by itself: put it in place by hand.", name, staged.version)
                : fmt::format(
                      "{} {} can't replace this copy by itself: put it in place by hand, or get it "
                      "from {}.",
                      name, staged.version, site);
  return std::nullopt;
}

// ---- the App's side ----

void App::save_support_file() {
  if (product == nullptr) return;
  save_file("Zip archive", "zip", product->support_file_name(),
            [](App& app, Host&, std::optional<std::filesystem::path> path) {
              // No path means nothing is written and no toast appears.
              if (path) app.write_support_file(*path);
            });
}

void App::write_support_file(const std::filesystem::path& path) {
  // Checked here as well as in save_support_file, since this can be called with a path directly.
  if (product == nullptr) return;
  zorl::product::support::SupportOptions options;
  options.about = true;
  options.log = true;
  options.crashes = true;
  zorl::product::support::SupportFile archive = product->support_file_with(options);
  archive.about_line(fmt::format("Open designs: {}", tab_count()));
  // A library that cannot be read is left out; the archive is still worth sending.
  archive.file("settings/library.json", production::Library::path(*product));
  const auto written = archive.write(path);
  if (!written) {
    toast_err(zorl::product::support::failed_words(written.error()));
    return;
  }
  toast(zorl::product::support::saved_words(path));
}

void App::install_update(Host& window) {
  auto staged = updater.install();
  if (!staged) return;
  const std::string name = product != nullptr ? std::string(product->name) : std::string("Tavelo");
  const std::string site = product != nullptr ? support::web_site(*product) : std::string();
  // Assigned in both cases, so a none result also clears an earlier hand-over; the window then
  // stays open with the message set.
  updater.hand_over = updater.ready_to_replace(std::move(*staged), name, site);
  // The quit asks about unsaved work as for any close; the helper starts on exit.
  if (updater.hand_over) window.send_close();
}

void App::check_for_updates_now() {
  // With a download under way or ready, both the message and the queue are left alone, so a new
  // check can't disturb it. The sheet opens either way.
  if (!updater.downloading_or_ready()) {
    updater.message.reset();
    updater.check_with(zorl::product::time::unix_now(), true);
  }
  open_sheet(SheetKind::Updates);
}

}  // namespace tavelo::app
