#include "zorl/update/fetch.hpp"
