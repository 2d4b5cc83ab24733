#include "zorl/update/updater.hpp"
