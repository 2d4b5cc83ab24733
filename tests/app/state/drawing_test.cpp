#include "app/state/drawing.hpp"

#include <gtest/gtest.h>

#include "app/state/app.hpp"
#include "state_support.hpp"

namespace {}  // namespace
