#include "app/state/patch_form.hpp"
