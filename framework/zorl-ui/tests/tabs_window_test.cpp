#include "zorl/ui/tabs.hpp"
