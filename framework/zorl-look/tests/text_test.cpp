#include "zorl/look/text.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "look_frames.hpp"
#include "zorl/look/fonts.hpp"

namespace zorl::look::text {
namespace {

const Cache& cache(gui::Context& ctx) { return ctx.memory().temp<Cache>(cache_id()); }

TEST(CapInkRise, MeasuredOnTheCapitalH) {
  gui::HeadlessHost host;
  gui::Context& ctx = host.ctx();
  testing::frame(host, 1, [&](gui::Region&) { fonts::install(ctx); });
  float rise = 0, other = 0;
  testing::settled(host, 1, [&](gui::Region&) {
    rise = cap_ink_rise(ctx, {14, ""});
    other = cap_ink_rise(ctx, {28, ""});
  });
  // Plex's row keeps more room above the capitals (accents) than below the baseline, so
  // their ink centre sits below the row's middle, by less than a tenth of the size.
  EXPECT_GT(rise, 0.0f);
  EXPECT_LT(rise, 1.4f);
  EXPECT_NEAR(other, 2 * rise, 0.6f) << rise;  // the rise scales with the size
  // What draws no "H" has no rise: no size, or no rows to measure.
  float none = 1, nan = 1;
  testing::frame(host, 1, [&](gui::Region&) {
    none = cap_ink_rise(ctx, {0, ""});
    nan = cap_ink_rise(ctx, {NAN, ""});
  });
  EXPECT_EQ(none, 0.0f);
  EXPECT_EQ(nan, 0.0f);
}

TEST(CapInkRise, GalleysOfOneRowOnly) {
  gui::HeadlessHost host;
  gui::Context& ctx = host.ctx();
  testing::frame(host, 1, [&](gui::Region&) { fonts::install(ctx); });
  float one = 0, two = 1, empty = 1, direct = 0;
  testing::settled(host, 1, [&](gui::Region&) {
    one = galley_cap_ink_rise(ctx, *gui::layout(ctx, "Hoop", gui::TextFormat{{14, "ui-bold"}}));
    direct = cap_ink_rise(ctx, {14, "ui-bold"});
    two = galley_cap_ink_rise(ctx, *gui::layout(ctx, "Hoop\nsize", gui::TextFormat{{14, "ui-bold"}}));
    empty = galley_cap_ink_rise(ctx, gui::Galley{});
  });
  EXPECT_EQ(one, direct);
  EXPECT_NE(one, 0.0f);
  EXPECT_EQ(two, 0.0f);
  EXPECT_EQ(empty, 0.0f);
}

// The pass the fonts changed in measures afresh and stores nothing; the next one stores
// under the new generation, and later calls answer what is stored.
TEST(CapInkRise, CacheAroundAFontChange) {
  gui::HeadlessHost host;
  gui::Context& ctx = host.ctx();
  for (int i = 0; i < 6; ++i) testing::frame(host, 1, [&](gui::Region&) { fonts::install(ctx); });
  ASSERT_EQ(ctx.pass(), 6u);
  EXPECT_EQ(cache(ctx).generation, 6u);  // one per `apply`
  testing::frame(host, 1, [&](gui::Region&) {
    fonts_changed(ctx, ctx.pass());
    EXPECT_EQ(ctx.pass(), 7u);
    cap_ink_rise(ctx, {14, ""});
    cap_ink_rise(ctx, {14, ""});
  });
  EXPECT_EQ(cache(ctx).generation, 7u);
  EXPECT_EQ(cache(ctx).font_change_pass, 7u);
  EXPECT_TRUE(cache(ctx).stored.empty());
  float measured = 0, again = 0;
  testing::frame(host, 1, [&](gui::Region&) {
    measured = cap_ink_rise(ctx, {14, ""});
    ASSERT_EQ(cache(ctx).stored.size(), 1u);
    ctx.memory().temp<float>(cache(ctx).stored[0]) = 123.0f;
    again = cap_ink_rise(ctx, {14, ""});
  });
  EXPECT_NE(measured, 123.0f);
  EXPECT_EQ(again, 123.0f);
  // Each density and each size is an entry of its own.
  testing::frame(host, 2, [&](gui::Region&) { cap_ink_rise(ctx, {14, ""}); });
  testing::frame(host, 1, [&](gui::Region&) {
    EXPECT_EQ(cap_ink_rise(ctx, {14, ""}), 123.0f);
    cap_ink_rise(ctx, {15, ""});
  });
  EXPECT_EQ(cache(ctx).stored.size(), 3u);
  // The next change drops them and measures anew.
  const gui::WidgetId old = cache(ctx).stored[0];
  testing::frame(host, 1, [&](gui::Region&) { fonts_changed(ctx, ctx.pass()); });
  EXPECT_EQ(ctx.memory().find_temp<float>(old), nullptr);
  testing::frame(host, 1, [&](gui::Region&) { EXPECT_EQ(cap_ink_rise(ctx, {14, ""}), measured); });
}

}  // namespace
}  // namespace zorl::look::text
