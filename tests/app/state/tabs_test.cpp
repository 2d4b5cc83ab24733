#include <gtest/gtest.h>

#include "app/state/app.hpp"
#include "app/state/fake_host.hpp"
