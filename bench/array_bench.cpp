// Arrays of copies: the sheet's sewing-order counts and its per-frame preview tests.
#include <benchmark/benchmark.h>
