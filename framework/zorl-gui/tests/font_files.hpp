// The test fonts: the built-in lettering font's family, which the set-up script fetches.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "zorl/gui/text.hpp"

namespace zorl::gui::testing {

inline std::shared_ptr<const std::vector<std::uint8_t>> font_bytes(const std::string& file) {
  std::ifstream in(std::filesystem::path(TAVELO_TEST_FONTS) / file, std::ios::binary);
  return std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>());
}

}  // namespace zorl::gui::testing
