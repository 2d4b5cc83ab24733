// The update configuration the library's tests install. The installed record is
// process-wide and can be installed only once, so every test file shares this one.
#pragma once

#include <optional>
#include <string_view>

#include "zorl/product/product.hpp"
#include "zorl/update/update.hpp"

namespace zorl::update::test_records {

constexpr product::Product product_named(std::string_view name, std::string_view version) {
  return {
      .support = "help@example.org",
      .name = name,
      .slug = "probe",
      .app_id = "org.example.probe",
      .env_prefix = "ZORLTEST_",
      .extensions = {},
      .version = version,
      .maker = "Example",
      .data = {},
      .accent = std::nullopt,
  };
}

inline constexpr product::Product alpha_product = product_named("Alpha", "2.4.1");

// Downloads live under this address; the feed tests build their entries' addresses on it.
inline const Config alpha{.product = alpha_product,
                          .helper = std::nullopt,
                          .installer = std::nullopt,
                          .defaults = {},
                          .keys = {},
                          .downloads = "https://dl.example.org/"};

// The service settings the library's tests install; like the configuration they are
// installed once per process, so every test file shares these.
inline const ServiceSettings alpha_services{.product = alpha_product,
                                            .connect_limit = 8,
                                            .bases = {"https://updates.example.org", "https://fallback.example.org"}};

}  // namespace zorl::update::test_records
