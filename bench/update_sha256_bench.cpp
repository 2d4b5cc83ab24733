// The SHA-256 of a downloaded release, as the staging step checks it: a 100 MiB file read
// in 256 KiB blocks and hashed with libsodium, beside sha256sum on the same file in the
// same run (the aim is within 1.5 times its time).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "zorl/update/fetch.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t file_bytes = 100u << 20;

// One random file for the whole run, removed at exit.
const fs::path& sample_file() {
  static const fs::path path = [] {
    const fs::path p = fs::temp_directory_path() / ("update-sha256-bench-" + std::to_string(::getpid()) + ".bin");
    std::mt19937_64 gen(42);
    std::vector<std::uint64_t> block(1 << 17);
    std::ofstream out(p, std::ios::binary);
    for (std::size_t written = 0; written < file_bytes; written += block.size() * sizeof(std::uint64_t)) {
      for (auto& word : block) word = gen();
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
    std::atexit([] {
      std::error_code ec;
      fs::remove(sample_file(), ec);
    });
    return p;
  }();
  return path;
}

void BM_Sha256File(benchmark::State& state) {
  const auto& path = sample_file();
  for (auto _ : state) {
    auto digest = zorl::update::fetch::sha256_file(path);
    if (!digest) state.SkipWithError(digest.error().message.c_str());
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file_bytes));
}
BENCHMARK(BM_Sha256File)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The outside tool on the same file, started as a process each time (a few milliseconds
// of the figure).
void BM_Sha256sum(benchmark::State& state) {
  const std::string command = "sha256sum '" + sample_file().string() + "'";
  for (auto _ : state) {
    FILE* pipe = ::popen(command.c_str(), "r");
    char line[256] = {};
    const bool read = pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr;
    if (pipe == nullptr || ::pclose(pipe) != 0 || !read) state.SkipWithError("sha256sum failed");
    benchmark::DoNotOptimize(line);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file_bytes));
}
BENCHMARK(BM_Sha256sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
