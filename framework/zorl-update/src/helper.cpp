#include "zorl/update/helper.hpp"
