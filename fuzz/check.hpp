// The fuzz targets' own assertion: a broken promise stops the run at the input that broke
// it, in every build (assert is compiled out where NDEBUG is set).
#pragma once

inline void check(bool ok) {
  if (!ok) __builtin_trap();
}
