#include "zorl/control_bridge/bridge.hpp"

#include <gtest/gtest.h>

namespace {
TEST(AgoB, Placeholder) { EXPECT_EQ(zorl::control_bridge::ago(0), "now"); }
}  // namespace
