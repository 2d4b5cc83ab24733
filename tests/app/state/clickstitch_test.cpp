#include "app/state/clickstitch.hpp"

#include <gtest/gtest.h>
