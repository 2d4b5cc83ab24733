// Tavelo's own look among the framework's themes: its Classic pair, which the
// application hands to the theme catalogue and to the look installation.
#pragma once

#include <string_view>
#include <vector>

#include "zorl/theme/documents.hpp"

namespace tavelo {

// The Classic theme the catalogue starts in, and its light partner.
inline constexpr std::string_view classic_dark_theme = "tavelo-denim";
inline constexpr std::string_view classic_light_theme = "tavelo-chambray";

// The two Classic sources ("tavelo-chambray", then "tavelo-denim"), embedded at build time
// from src/product/themes.
const std::vector<zorl::theme::files::Source>& classic_themes();

}  // namespace tavelo
