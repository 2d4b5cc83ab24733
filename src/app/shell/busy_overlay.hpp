// The busy card: while the front document runs a job, a small card in the middle of the
// window with the job's name, its progress and "Cancel". It floats in the foreground area
// "job", takes no keyboard focus and leaves every click outside it to what lies below.
#pragma once

#include "app/state/core/app.hpp"
#include "zorl/gui/context.hpp"

namespace tavelo::app::shell {

void job_overlay(zorl::gui::Context& ctx, App& app);

}  // namespace tavelo::app::shell
