#include "zorl/update/legacy.hpp"
