#include "app/state/auto_column.hpp"

#include <gtest/gtest.h>
