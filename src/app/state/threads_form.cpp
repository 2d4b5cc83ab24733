#include "app/state/threads_form.hpp"
