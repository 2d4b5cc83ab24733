#include <gtest/gtest.h>

#include "app/state/threads_form.hpp"
