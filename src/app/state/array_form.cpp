#include "app/state/array_form.hpp"

#include "app/state/app.hpp"

namespace tavelo::app {

void App::open_array_sheet() {}

bool App::array_preview_overlaps() const { return false; }

void App::show_array_preview() {}

void App::fit_array() {}

OrderCounts App::array_counts(design::ArrayOrder) const { return {}; }

void App::poll_array_counts(Host&) {}

}  // namespace tavelo::app
