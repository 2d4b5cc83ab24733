#include <gtest/gtest.h>

#include "app/state/patch_form.hpp"
