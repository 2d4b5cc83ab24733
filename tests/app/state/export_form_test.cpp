#include <gtest/gtest.h>

#include "app/state/export_form.hpp"
