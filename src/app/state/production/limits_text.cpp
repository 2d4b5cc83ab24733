// The limits sheet's words are constants of the header; this unit keeps the module whole.
#include "app/state/production/limits_text.hpp"
