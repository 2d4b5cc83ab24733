#include "app/state/auto_state.hpp"

#include <gtest/gtest.h>
