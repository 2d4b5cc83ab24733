// Fuzz target of the EXP reader.
#include "reader_fuzz.hpp"

TAVELO_READER_FUZZ(Exp)
