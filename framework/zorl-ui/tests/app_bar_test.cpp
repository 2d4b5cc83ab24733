#include "zorl/ui/app_bar.hpp"

#include <gtest/gtest.h>

#include "zorl/gui/frame_driver.hpp"

namespace zorl::ui::app_bar {
namespace {

TEST(AppBarRect, NoneUntilABarWasNotedThenTheLastOne) {
  gui::FrameDriver driver{gui::HeadlessOptions{{800, 600}}};
  EXPECT_EQ(last_bar_rect(driver.ctx()), std::nullopt);
  note_bar_rect(driver.ctx(), Rect{{0, 0}, {800, 40}});
  note_bar_rect(driver.ctx(), Rect{{0, 0}, {640, 36}});
  EXPECT_EQ(last_bar_rect(driver.ctx()), (Rect{{0, 0}, {640, 36}}));
}

}  // namespace
}  // namespace zorl::ui::app_bar
