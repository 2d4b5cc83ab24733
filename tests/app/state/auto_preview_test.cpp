#include "app/state/auto_preview.hpp"

#include <gtest/gtest.h>
