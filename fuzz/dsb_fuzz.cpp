// Fuzz target of the DSB reader.
#include "reader_fuzz.hpp"

TAVELO_READER_FUZZ(Dsb)
