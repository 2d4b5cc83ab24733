#include "app/state/auto_jobs.hpp"

#include <gtest/gtest.h>
