#include <gtest/gtest.h>

#include "app/shell/production_sheets.hpp"
