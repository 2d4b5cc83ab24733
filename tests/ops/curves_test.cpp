#include "ops/curves.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace {}
