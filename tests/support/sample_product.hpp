// A product record for the framework's own tests, shaped like the application's, so the
// framework is tested without knowing which product uses it.
#pragma once

#include <string_view>

#include "zorl/product/product.hpp"

namespace test_support {

namespace detail {
inline constexpr std::string_view sample_extensions[] = {"tavel"};
inline constexpr std::string_view sample_home_vars[] = {"HOME"};

inline constexpr zorl::product::Product sample_product{
    .support = "support@brevant.example",
    .name = "Tavelo",
    .slug = "tavelo",
    .app_id = "com.brevant.tavelo",
    .env_prefix = "TAVELO_",
    .extensions = sample_extensions,
    .version = "0.11.0",
    .maker = "Brevant",
    .data =
        {
            .legacy = zorl::product::LegacyNames{"Tessivane", "tessivane"},
            .override_var = "TAVELO_DATA_DIR",
            .home_vars = sample_home_vars,
            .mac_folder = "Tavelo",
            .windows_folder = "Tavelo",
            .xdg_folder = "tavelo",
            .xdg_config = false,
            .fall_back = true,
        },
};
}  // namespace detail

constexpr const zorl::product::Product& sample_product() noexcept { return detail::sample_product; }

}  // namespace test_support
