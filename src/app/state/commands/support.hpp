// The support archive a person sends with a problem report, and the application's side
// of the updater: putting a downloaded update in place and checking on request.
#pragma once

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
}  // namespace tavelo::app
