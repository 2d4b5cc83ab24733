/*
 * Chooses the update sheet's buttons from the updater's state and carries out the one pressed.
 * `footer` works from its two arguments alone and tags each button with an Action; `act` takes
 * that Action back and looks at the app afresh, since the updater may have moved on in between.
 * Choices that must outlast the run go into the library, which is saved at once with the result
 * ignored.
 */
#include "app/state/documents/updates.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "app/state/core/app.hpp"
#include "app/state/documents/export.hpp"
#include "zorl/product/time.hpp"

namespace tavelo::app {
namespace updates {

namespace u = zorl::update::updater;

namespace {
namespace update_detail {

// The closing false and {} fill `left` and `tooltip`, which `footer` sets afterwards where needed.
// The values go by position, so a field added in the middle of Button shifts them.
Button button(Action action, std::string label, bool primary, bool enabled = true) {
  return Button{action, std::move(label), primary, enabled, false, {}};
}

// A check the person asked for: it forgets a version that did not take, so that one is
// offered again.
void start_check(App& app) {
  const std::uint64_t now = zorl::product::time::unix_now();
  // The clock is unsigned and the updater takes a signed time; the clamp keeps a huge value from
  // turning negative in the cast.
  app.updater().check_now(static_cast<std::int64_t>(std::min<std::uint64_t>(now, INT64_MAX)));
}

// Without a product the site is empty, so `download_page` gives an empty address, `open_web_page`
// refuses it, and the person sees the toast.
std::string site_of(const App& app) { return app.product != nullptr ? support::web_site(*app.product) : std::string(); }

const char* const not_opened = "Couldn't open the download page.";

}  // namespace update_detail
}  // namespace

std::vector<Button> footer(const u::State& state, const Where& where) {
  using update_detail::button;
  std::vector<Button> out;
  if (std::holds_alternative<u::Available>(state)) {
    Button skip = button(Action::SkipVersion, "Skip this version", false);
    skip.left = true;
    skip.tooltip = std::string(skip_tooltip);
    out.push_back(std::move(skip));
    out.push_back(where.installs_itself ? button(Action::Install, "Install and relaunch", true)
                                        : button(Action::Download, "Download", true));
    out.push_back(button(Action::Later, "Later", false));
  } else if (std::holds_alternative<u::Downloading>(state)) {
    out.push_back(button(Action::CancelDownload, "Cancel", false));
  } else if (std::holds_alternative<u::Ready>(state)) {
    out.push_back(button(Action::Install, "Install and relaunch", true));
    out.push_back(button(Action::Later, "Later", false));
  } else if (std::holds_alternative<u::Failed>(state)) {
    // When this copy cannot be replaced, another try could not install anything, so the web page
    // is offered instead; with no site to name, the button is shown disabled.
    if (!where.replaceable) {
      Button page = button(Action::DownloadFrom, "Download from " + where.site, false, !where.site.empty());
      page.left = true;
      out.push_back(std::move(page));
    } else {
      out.push_back(button(Action::TryAgain, "Try again", true));
    }
    out.push_back(button(Action::Later, "Later", false));
  } else {
    // Every remaining state lands here, a running check included, which is why Check again can be
    // disabled.
    out.push_back(button(Action::Done, "Done", true));
    out.push_back(button(Action::CheckAgain, "Check again", false, !where.check_running));
  }
  return out;
}

bool check_running(const u::Updater& updater) {
  // Either sign is enough: a check's job can be pending while the state still shows something
  // else.
  return std::holds_alternative<u::Checking>(updater.state) ||
         (updater.job && std::holds_alternative<u::CheckJob>(*updater.job));
}

std::string download_page(std::string_view site) {
  if (site.empty()) return {};
  return fmt::format("https://{}/tavelo/download", site);
}

Status open_web_page(std::string_view url) {
  // The prefix match is case-sensitive, and an empty address fails it too. White space anywhere in
  // the address is refused.
  if (!url.starts_with("https://") || url.find_first_of(" \t\r\n") != std::string_view::npos) {
    return std::unexpected(zorl::core::Error(update_detail::not_opened));
  }
  // Only a plain https address gets this far, so it cannot be read as an option.
  if (!start_opener(std::string(url))) return std::unexpected(zorl::core::Error(update_detail::not_opened));
  return {};
}

void set_auto_check(App& app, bool on) {
  app.library.check_updates = on;
  // The library's copy is the one saved; the updater's copy is what the running program goes by,
  // so both are set together.
  app.updater().settings.auto_check = on;
  (void)app.store_library();
}

void act(App& app, Host& host, Action action, const Opener& open) {
  switch (action) {
    case Action::SkipVersion: {
      // The state may have changed since the button was drawn. If no version is on offer any more,
      // nothing is skipped and the sheet just closes.
      const auto* offer = std::get_if<u::Available>(&app.updater().state);
      if (offer != nullptr) {
        app.library.skipped_version = offer->manifest.version;
        (void)app.store_library();
        // `offer` points into the updater's state, so the library's own copy of the version is
        // passed on.
        app.updater().refresh(app.library.skipped_version);
      }
      app.close_sheet();
      return;
    }
    case Action::Install:
      app.install_update(host);
      return;
    case Action::Download:
    case Action::DownloadFrom: {
      const std::string page = download_page(update_detail::site_of(app));
      // Calling an empty std::function throws, so a missing opener counts as success and nothing
      // is opened.
      const Status opened = open ? open(page) : Status{};
      if (!opened) app.toast_err(opened.error().message);
      return;
    }
    case Action::CancelDownload: app.updater().cancel(); return;
    case Action::TryAgain:
    // The sheet stays open, so the new check shows in it.
    case Action::CheckAgain:
      update_detail::start_check(app);
      return;
    case Action::Done:
    case Action::Later:
      app.close_sheet();
      return;
  }
}

}  // namespace updates
}  // namespace tavelo::app
