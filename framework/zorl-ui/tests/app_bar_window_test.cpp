#include <gtest/gtest.h>

#include "window_support.hpp"
#include "zorl/ui/app_bar.hpp"
