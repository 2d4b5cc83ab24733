#include <gtest/gtest.h>

#include "zorl/ui/theme_picker.hpp"
