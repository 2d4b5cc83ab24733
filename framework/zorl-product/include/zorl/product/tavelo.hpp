// Tavelo's own product record: the one constant every part of the program passes
// where a `Product` is wanted.
#pragma once

#include <string_view>

#include "zorl/product/product.hpp"

namespace zorl::product {

namespace detail {
inline constexpr std::string_view tavelo_extensions[] = {"tavel"};
inline constexpr std::string_view tavelo_home_vars[] = {"HOME"};

inline constexpr Product tavelo_product{
    .support = "support@brevant.example",
    .name = "Tavelo",
    .slug = "tavelo",
    .app_id = "com.brevant.tavelo",
    .env_prefix = "TAVELO_",
    .extensions = tavelo_extensions,
    .version = "0.11.0",
    .maker = "Brevant",
    .data =
        {
            .legacy = LegacyNames{"Tessivane", "tessivane"},
            .override_var = "TAVELO_DATA_DIR",
            .home_vars = tavelo_home_vars,
            .mac_folder = "Tavelo",
            .windows_folder = "Tavelo",
            .xdg_folder = "tavelo",
            .xdg_config = false,
            .fall_back = true,
        },
};
}  // namespace detail

constexpr const Product& tavelo() noexcept { return detail::tavelo_product; }

}  // namespace zorl::product
