#include "app/state/export_form.hpp"
