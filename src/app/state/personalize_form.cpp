#include "app/state/personalize_form.hpp"
