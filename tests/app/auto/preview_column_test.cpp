#include "app/auto/auto.hpp"

#include <gtest/gtest.h>
