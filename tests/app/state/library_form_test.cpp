#include <gtest/gtest.h>

#include "app/state/library_form.hpp"
