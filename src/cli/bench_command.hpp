// The digitizing benchmark as a command of the command line.
#pragma once

#include <cstdio>
#include <span>
#include <string>

#include "base/result.hpp"

namespace tavelo {

// "bench-digitize <cases-dir> <out-dir> [--reference PACKAGE ...] [--baseline DIR]": the
// arguments include the command word. Writes "report.md" into the output folder, then
// prints the report to `out`.
Status bench_digitize(std::span<const std::string> args, std::FILE* out);

}  // namespace tavelo
