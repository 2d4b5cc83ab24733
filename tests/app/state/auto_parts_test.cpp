#include "app/state/auto_parts.hpp"

#include <gtest/gtest.h>
