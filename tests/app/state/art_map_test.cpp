#include "app/state/art_map.hpp"

#include <gtest/gtest.h>
