// Fuzz target of the JEF reader.
#include "reader_fuzz.hpp"

TAVELO_READER_FUZZ(Jef)
