#include "app/state/limits_text.hpp"
