/*
 * Installs the shared theme sources, followed by the caller's classic ones, as the built-in
 * themes.
 */
#include "zorl/look/themes.hpp"

namespace zorl::look::themes {

bool install_with_classic(const std::vector<theme::files::Source>& classic) {
  std::vector<theme::files::Source> all = shared();
  all.insert(all.end(), classic.begin(), classic.end());
  return theme::files::install_builtin(all);
}

}  // namespace zorl::look::themes
