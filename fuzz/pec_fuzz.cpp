// Fuzz target of the PEC reader.
#include "reader_fuzz.hpp"

TAVELO_READER_FUZZ(Pec)
