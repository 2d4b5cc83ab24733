// The developer commands of the command line: the digitizing benchmark and the try-out
// of the vision services.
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

// "vision <image> [--mask out.png]": which services exist, the texts found, the mask.
Status vision_command(std::span<const std::string> args, std::FILE* out);

}  // namespace tavelo
