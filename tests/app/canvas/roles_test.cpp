#include "app/canvas/roles.hpp"

#include <gtest/gtest.h>

namespace tavelo::app::canvas {
namespace {
TEST(Roles, Placeholder) {}
}  // namespace
}  // namespace tavelo::app::canvas
