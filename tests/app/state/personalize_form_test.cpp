#include <gtest/gtest.h>

#include "app/state/personalize_form.hpp"
