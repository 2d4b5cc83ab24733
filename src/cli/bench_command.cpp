/*
 * Turns the arguments into run options, runs the benchmark and stores the report before printing
 * it, so a report that cannot be written is an error and prints nothing.
 */
#include "cli/bench_command.hpp"

#include <filesystem>

#include <fmt/format.h>

#include "bench/bench.hpp"
#include "cli/cli.hpp"
#include "product/tavelo.hpp"

namespace tavelo {

Status bench_digitize(std::span<const std::string> args, std::FILE* out) {
  bench::RunOptions options;
  // The command table demands two words after the command, so both exist.
  options.cases_dir = args[1];
  options.out_dir = args[2];
  for (const std::string& r : arg_values(args, "--reference")) options.references.emplace_back(r);
  if (const auto baseline = arg_value(args, "--baseline")) options.baseline = *baseline;
  options.app_version = std::string(product().version);
  auto text = bench::run(options);
  if (!text) return std::unexpected(std::move(text.error()));
  const std::string report_path = (options.out_dir / "report.md").string();
  if (auto written = write_file(report_path, *text); !written) return written;
  fmt::print(out, "{}\n", *text);
  return {};
}

}  // namespace tavelo
