// What the software-update sheet offers for the updater's state, and what its buttons
// do. The sheet keeps nothing of its own: it reads the updater every frame, so a check
// or a download shows live while it is open and closing it stops neither.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "zorl/update/updater.hpp"

namespace tavelo::app {

class App;
class Host;

namespace updates {

enum class Action : std::uint8_t {
  SkipVersion,
  Install,       // "Install and relaunch"
  Download,      // opens the download page in place of installing
  DownloadFrom,  // the same from the failed state, naming the site
  CancelDownload,
  TryAgain,
  CheckAgain,
  Done,
  Later,
};

struct Button {
  Action action = Action::Done;
  std::string label;
  bool primary = false;
  bool enabled = true;
  bool left = false;  // at the footer's left edge; the others go from the right
  std::string tooltip;
  friend bool operator==(const Button&, const Button&) = default;
};

// What the footer depends on besides the state: whether the configuration installs a
// release itself, whether the update helper can replace this copy, whether a check runs
// now, and the web site's name.
struct Where {
  bool installs_itself = false;
  bool replaceable = false;
  bool check_running = false;
  std::string site;
};

// The footer's buttons: the left-edge ones first, then the rest in their order from the
// right (the first primary is the one Return drives).
std::vector<Button> footer(const zorl::update::updater::State& state, const Where& where);

// A check is under way: the state says so or the updater waits for a check's answer.
bool check_running(const zorl::update::updater::Updater& updater);

inline constexpr std::string_view auto_check_label = "Check for updates automatically";
inline constexpr std::string_view auto_check_note =
    "When Tavelo opens and once a day; it installs one only when you say so.";
// What a check sends: the request's user agent, "Tavelo/<version> (Linux)" (or "Tavelo
// (Linux)" for a resumed download), names exactly these two things.
inline constexpr std::string_view sends_note =
    "A check asks the update server for its list of releases. The request carries this "
    "application's version and the name of your system (Linux), and nothing about you or your designs.";
inline constexpr std::string_view skip_tooltip = "Not offered again; a newer version will be";

// The product's download page, on its web site; empty when there is no site.
std::string download_page(std::string_view site);

// Opens a web address in the person's browser.
using Opener = std::function<Status(std::string_view url)>;
// The desktop's opener (xdg-open) with the address as its one argument, never a shell.
// Only https addresses are handed over, so no text can be read as one of its options.
Status open_web_page(std::string_view url);

// The automatic checks switched; the library is saved at once, a failure not reported.
void set_auto_check(App& app, bool on);

// A button used: acts on the updater and the sheet as the button says.
void act(App& app, Host& host, Action action, const Opener& open);

}  // namespace updates
}  // namespace tavelo::app
