// The command table's registry over the state. It is compiled once, in command_table.cpp,
// rather than in every unit that runs or lists a command; the units that name it include
// this header instead of the registry's own, so none instantiates it again.
#pragma once

#include "app/state/core/app.hpp"
#include "zorl/commands/registry.hpp"

extern template class zorl::commands::registry::Registry<tavelo::app::App>;
