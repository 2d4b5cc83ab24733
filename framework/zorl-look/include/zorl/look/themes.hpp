// The built-in theme sources: the shared documents every product offers and each
// product's Classic pair, and their installation as the process's built-in sources.
#pragma once

#include <string_view>
#include <vector>

#include "zorl/theme/documents.hpp"

namespace zorl::look::themes {

// The 23 shared sources in their stored order (1-bit-dark first), not the display order.
const std::vector<theme::files::Source>& shared();

// The product's two Classic sources ("tavelo", "vellumor", "quorrin"; exact case), or none.
std::vector<theme::files::Source> classic(std::string_view key);

// Installs the shared sources followed by the product's Classic pair; the first
// installation in the process wins, and the answer says whether this list is the one in force.
bool install_with_classic(std::string_view key);

}  // namespace zorl::look::themes
