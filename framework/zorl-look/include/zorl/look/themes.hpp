// The built-in theme sources: the shared documents every product offers, and their
// installation with the Classic pair the product hands in as the process's built-in sources.
#pragma once

#include <vector>

#include "zorl/theme/documents.hpp"

namespace zorl::look::themes {

// The 23 shared sources in their stored order (1-bit-dark first), not the display order.
const std::vector<theme::files::Source>& shared();

// Installs the shared sources followed by the product's Classic pair; the first
// installation in the process wins, and the answer says whether this list is the one in force.
bool install_with_classic(const std::vector<theme::files::Source>& classic);

}  // namespace zorl::look::themes
