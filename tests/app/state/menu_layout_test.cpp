#include <gtest/gtest.h>

#include "app/state/app.hpp"
