/*
 * Fills in the updater's configuration from fixed values and build settings, and hands it to the
 * framework in one call.
 */
#include "update/config.hpp"

#include <tavelo_update_build.hpp>

#include "product/tavelo.hpp"

namespace tavelo::update {

namespace {

// CONFIG refers to this array, so it needs static lifetime and must stay defined above it.
const zorl::update::Key keys[] = {TAVELO_UPDATE_KEY_ENTRIES};

}  // namespace

const zorl::update::Config CONFIG{
    .product = tavelo::product(),
    .helper = std::nullopt,
    .installer = std::nullopt,
    .defaults = {.auto_check = true, .auto_download = false, .install_on_quit = false},
    .keys = keys,
    .downloads = build::downloads,
    .site_address = build::download_page,
    .folder = "Updates",
    .check_every = 86400,
    .channel_var = zorl::update::ChannelVar::product_default(),
    .relaunch_vars = zorl::update::RelaunchVars::defaults(),
    .bundle = std::nullopt,
    .trash_name = std::nullopt,
    .started_wait = 90,
    .clean_env = true,
    .resume = false,
    .record_pending = false,
    .skip_failed = true,
    .legacy = std::nullopt,
};

// The primary address comes first, the fallback second.
const zorl::update::ServiceSettings SERVICES{
    .product = tavelo::product(),
    .connect_limit = 8,
    .bases = {build::base, build::fallback_base},
};

// Call this before anything reads the update settings, because the constants take effect only
// through it.
void install() {
  zorl::update::install(CONFIG);
  zorl::update::install_services(SERVICES);
}

}  // namespace tavelo::update
