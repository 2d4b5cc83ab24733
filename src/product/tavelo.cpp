/*
 * Builds the product record as a compile-time constant and hands it out by reference. Every caller
 * sees the same object for the whole run, and no start-up order has to be kept for it.
 */
#include "product/tavelo.hpp"

#include <string_view>

#ifndef TAVELO_VERSION
#error "TAVELO_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace tavelo {

namespace {

// Named arrays at namespace scope last as long as the program, so the record below can refer to
// them at any time.
constexpr std::string_view extensions[] = {"tavel"};
constexpr std::string_view home_vars[] = {"HOME"};

constexpr zorl::product::Product tavelo_product{
    .support = "support@brevant.example",
    .name = "Tavelo",
    .slug = "tavelo",
    .app_id = "com.brevant.tavelo",
    .env_prefix = "TAVELO_",
    .extensions = extensions,
    .version = TAVELO_VERSION,
    .maker = "Brevant",
    .data =
        {
            .legacy = zorl::product::LegacyNames{"Tessivane", "tessivane"},
            .override_var = "TAVELO_DATA_DIR",
            .home_vars = home_vars,
            .mac_folder = "Tavelo",
            .windows_folder = "Tavelo",
            .xdg_folder = "tavelo",
            .xdg_config = false,
            .fall_back = true,
        },
    .accent = zorl::product::AccentPair{{0xd9, 0xa4, 0x41}, {0x8a, 0x5a, 0x0a}},
};

}  // namespace

const zorl::product::Product& product() noexcept { return tavelo_product; }

}  // namespace tavelo
