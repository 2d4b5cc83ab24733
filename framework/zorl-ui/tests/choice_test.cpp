#include "zorl/ui/choice.hpp"
#include <gtest/gtest.h>
