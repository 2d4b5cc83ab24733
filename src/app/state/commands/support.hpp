// The support archive a person sends with a problem report, and the application's side
// of the updater: putting a downloaded update in place and checking on request.
#pragma once

#include <filesystem>
#include <string>

#include "app/state/commands/command_table.hpp"
#include "app/state/core/app.hpp"
#include "zorl/update/update.hpp"

namespace tavelo::app {
namespace support {

// Tavelo's update configuration (`tavelo::update::CONFIG`), for `zorl::update::install`
// (installing this same record again does nothing). This build has no update helper, so
// no release replaces the running copy by itself.
const zorl::update::Config& update_config();

// What every run sets up before its mode, in this order: the update configuration and the
// service settings, then the command table. The program entry calls it right after the
// crash log, before any window or updater exists; tests that start the App as a run does
// call it too, so both follow one order.
const commands::Table& start();

}  // namespace support

// Asks where to save the support archive and writes it there.
void save_support_file(App& app);
void write_support_file(App& app, const std::filesystem::path& path);
// The updater's share of a frame: the start noted once, finished results taken, the
// automatic check, the download's repaints, an install asked for earlier, and the
// updates sheet when the updater asks for it.
void updater_frame(App& app, Host& window);
// The product's display name, as the updater's messages name it.
std::string product_name(const App& app);

}  // namespace tavelo::app
