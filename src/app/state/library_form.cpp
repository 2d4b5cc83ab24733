#include "app/state/library_form.hpp"
