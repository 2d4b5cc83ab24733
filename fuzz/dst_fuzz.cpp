// Fuzz target of the DST reader.
#include "reader_fuzz.hpp"

TAVELO_READER_FUZZ(Dst)
