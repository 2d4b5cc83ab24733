#include "app/panels/panels.hpp"

namespace tavelo::app::panels {

void player(zorl::gui::Region& row, App& app, std::size_t n) {
  (void)row;
  (void)app;
  (void)n;
}

}  // namespace tavelo::app::panels
