// A script-driven window asks to paint while hidden every frame; any other asks nothing.
#include "zorl/workflow_gui/painting.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "zorl/gui/frame_driver.hpp"
#include "zorl/workflow/flags.hpp"

namespace zorl::workflow {
namespace {

bool paints_while_hidden(const gui::FrameResult& frame) {
  return std::ranges::any_of(frame.output.viewport_commands, [](const gui::ViewportCommand& c) {
    return std::holds_alternative<gui::viewport::PaintWhileHidden>(c);
  });
}

// The mark is the process's and never cleared, so one test sees both sides of it.
TEST(KeepPainting, OnlyOnceAScriptDrivesTheRunAndThenEveryFrame) {
  gui::FrameDriver d;
  const auto ui = [&](gui::Region& r) { keep_painting(r.ctx()); };
  for (const gui::FrameResult& f : d.frames(2, ui)) EXPECT_FALSE(paints_while_hidden(f));
  a_script_drives_this_run();
  // Without a script loaded (a screenshot staging run) too.
  EXPECT_FALSE(RUNNING);
  for (const gui::FrameResult& f : d.frames(3, ui)) EXPECT_TRUE(paints_while_hidden(f));
  // A frame whose logic does not ask does not paint hidden: the request is per frame.
  EXPECT_FALSE(paints_while_hidden(d.frame([](gui::Region&) {})));
}

}  // namespace
}  // namespace zorl::workflow
