// Fuzz target of the PES reader.
#include "reader_fuzz.hpp"

TAVELO_READER_FUZZ(Pes)
