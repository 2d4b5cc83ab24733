// The machine formats at the size of a large design: writing and reading every format on
// a stitch list of 1,000,000 records, and the four rows that matter most (write DST, read
// DST, DST to EXP, PES to DST on 1,000,008 records) beside the I/O floor they are judged
// against, in the same run.
//
// The I/O floor of a row is what a converter that changes nothing does in-process with
// the same bytes: read the file from the file system into a new buffer and write those
// bytes to a new file (the file lives in /dev/shm when there is one, so the disk does not
// enter the figure). The row's own bytes are the file it reads, or for a write the file it
// produces.
//
// Memory is counted by the global allocator below during one extra, untimed run of each
// row: "peak_bytes" is the most the row held at once, counting what it starts from (the
// stitch list of a write, the file bytes of a read); "limit_bytes" is the stitch list plus
// the files' bytes, so "peak_ratio" at or below 1 meets the goal.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "formats/formats.hpp"
#include "preview/preview.hpp"

namespace {

std::atomic<bool> counting{false};
std::atomic<long long> live{0};
std::atomic<long long> peak{0};

void* counted_alloc(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  if (counting.load(std::memory_order_relaxed)) {
    const long long now = live.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                          static_cast<long long>(malloc_usable_size(p));
    long long seen = peak.load();
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
  }
  return p;
}

void counted_free(void* p) noexcept {
  if (!p) return;
  if (counting.load(std::memory_order_relaxed)) live.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) { return counted_alloc(n); }
void* operator new[](std::size_t n) { return counted_alloc(n); }
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_free(p); }

namespace {

using tavelo::formats::Bytes;
using tavelo::formats::Format;
using tavelo::formats::Pattern;
using tavelo::pattern::Cmd;
using tavelo::pattern::Stitch;

tavelo::formats::WriteOptions fixed_options() {
  tavelo::formats::WriteOptions options;
  options.clock = [] { return std::chrono::system_clock::time_point{}; };
  return options;
}

Bytes must(tavelo::Result<Bytes> r) {
  if (!r) std::abort();
  return std::move(*r);
}

// A planned-looking design: short stitches, jump runs after trims, 200 colour blocks.
const Pattern& million() {
  static const Pattern p = [] {
    Pattern out;
    std::mt19937 rng(1);
    std::int32_t x = 0, y = 0;
    out.colours.push_back({{200, 30, 40}, "Red"});
    for (std::size_t i = 0; i < 1'000'000; ++i) {
      const auto r = static_cast<unsigned>(rng() % 1000);
      if (r < 10 && out.colours.size() < 200) {
        out.stitches.push_back({x, y, Cmd::Trim});
        out.stitches.push_back({x, y, Cmd::ColorChange});
        out.colours.push_back({{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                                static_cast<std::uint8_t>(rng())},
                               "Thread"});
        continue;
      }
      x = std::clamp(x + static_cast<std::int32_t>(rng() % 81) - 40, -1500, 1500);
      y = std::clamp(y + static_cast<std::int32_t>(rng() % 81) - 40, -1500, 1500);
      out.stitches.push_back({x, y, r < 30 ? Cmd::Jump : Cmd::Stitch});
    }
    out.stitches.push_back({x, y, Cmd::End});
    return out;
  }();
  return p;
}

void write_format(benchmark::State& state, Format format) {
  const Pattern& p = million();
  const auto options = fixed_options();
  for (auto _ : state) {
    auto bytes = tavelo::formats::write(format, p, "bench", options);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.stitches.size()));
}

void read_format(benchmark::State& state, Format format) {
  const Pattern& p = million();
  const auto bytes = tavelo::formats::write(format, p, "bench", fixed_options());
  if (!bytes) {
    state.SkipWithError(bytes.error().message.c_str());
    return;
  }
  for (auto _ : state) {
    auto back = tavelo::formats::read(format, *bytes);
    benchmark::DoNotOptimize(back);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.stitches.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes->size()));
}

#define FORMAT_BENCH(NAME)                                                            \
  BENCHMARK_CAPTURE(write_format, NAME, Format::NAME)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(read_format, NAME, Format::NAME)->Unit(benchmark::kMillisecond);

FORMAT_BENCH(Dst)
FORMAT_BENCH(Dsb)
FORMAT_BENCH(Exp)
FORMAT_BENCH(Pes)
FORMAT_BENCH(Pec)
FORMAT_BENCH(Jef)

// ---- the four rows against the I/O floor ----

constexpr std::size_t row_records = 1'000'008;

// 1,000,008 records as a design read from another program's PES: mostly stitches of up
// to 4 mm, jump runs behind trims, 100 colour blocks and five long travels that a DST
// record cannot carry in one move.
const Pattern& rows_pattern() {
  static const Pattern p = [] {
    Pattern out;
    std::mt19937 rng(7);
    std::int32_t x = 0, y = 0;
    auto add = [&](Cmd cmd) { out.stitches.push_back({x, y, cmd}); };
    auto step = [&](int reach) {
      x = std::clamp(x + static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(2 * reach + 1)) - reach, -1800, 1800);
      y = std::clamp(y + static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(2 * reach + 1)) - reach, -1300, 1300);
    };
    out.colours.push_back({{200, 30, 40}, "Red"});
    int long_moves = 0;
    while (out.stitches.size() + 1 < row_records) {
      const std::size_t left = row_records - 1 - out.stitches.size();
      const auto r = static_cast<unsigned>(rng() % 10000);
      if (r < 10 && left > 8 && out.colours.size() < 100) {
        add(Cmd::Trim);
        add(Cmd::ColorChange);
        out.colours.push_back({{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                                static_cast<std::uint8_t>(rng())},
                               "Thread " + std::to_string(out.colours.size() + 1)});
      } else if (r < 60 && left > 8) {
        add(Cmd::Trim);
        for (int k = 0; k < 2; ++k) {
          step(100);
          add(Cmd::Jump);
        }
      } else if (r < 62 && long_moves < 5 && left > 8) {
        x = x > 0 ? x - 1500 : x + 1500;
        add(Cmd::Jump);
        ++long_moves;
      } else {
        step(40);
        add(Cmd::Stitch);
      }
    }
    add(Cmd::End);
    return out;
  }();
  return p;
}

std::filesystem::path scratch(const char* name) {
  const std::filesystem::path shm = "/dev/shm";
  std::error_code ec;
  const auto dir = std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
  return dir / (std::string("tavelo-formats-bench-") + std::to_string(::getpid()) + "-" + name);
}

void put_file(const std::filesystem::path& path, const Bytes& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) std::abort();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

Bytes get_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) std::abort();
  const off_t size = ::lseek(fd, 0, SEEK_END);
  ::lseek(fd, 0, SEEK_SET);
  Bytes out(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return out;
}

struct RowFiles {
  Bytes dst, pes;
};

const RowFiles& row_files() {
  static const RowFiles f{must(tavelo::formats::write(Format::Dst, rows_pattern(), "rows", fixed_options())),
                          must(tavelo::formats::write(Format::Pes, rows_pattern(), "rows", fixed_options()))};
  return f;
}

// Runs `op` once with the allocator counting; `starts_with` is what the row holds before
// it allocates anything (its input), `limit` the goal.
template <class Op>
void count_memory(benchmark::State& state, std::size_t starts_with, std::size_t limit, Op&& op) {
  live = 0;
  peak = 0;
  counting = true;
  op();
  counting = false;
  const auto held = static_cast<double>(starts_with) + static_cast<double>(peak.load());
  state.counters["peak_bytes"] = held;
  state.counters["limit_bytes"] = static_cast<double>(limit);
  state.counters["peak_ratio"] = held / static_cast<double>(limit);
}

std::size_t list_bytes(const Pattern& p) { return p.stitches.size() * sizeof(Stitch); }

// Reads the file and writes a copy, as a converter that changes nothing would.
void io_floor(benchmark::State& state, const Bytes& bytes) {
  const auto source = scratch("source"), copy = scratch("copy");
  put_file(source, bytes);
  for (auto _ : state) {
    Bytes in = get_file(source);
    put_file(copy, in);
    benchmark::DoNotOptimize(in);
  }
  std::filesystem::remove(source);
  std::filesystem::remove(copy);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void BM_FloorDst(benchmark::State& state) { io_floor(state, row_files().dst); }
void BM_FloorPes(benchmark::State& state) { io_floor(state, row_files().pes); }

void BM_WriteDst(benchmark::State& state) {
  const Pattern& p = rows_pattern();
  const auto options = fixed_options();
  const auto run = [&] { return must(tavelo::formats::write(Format::Dst, p, "rows", options)); };
  count_memory(state, list_bytes(p), list_bytes(p) + row_files().dst.size(), run);
  for (auto _ : state) benchmark::DoNotOptimize(run());
}

void BM_ReadDst(benchmark::State& state) {
  const Bytes& dst = row_files().dst;
  const auto run = [&] { return tavelo::formats::read(Format::Dst, dst); };
  const std::size_t list = list_bytes(*run());
  count_memory(state, dst.size(), list + dst.size(), run);
  for (auto _ : state) benchmark::DoNotOptimize(run());
}

void BM_DstToExp(benchmark::State& state) {
  const Bytes& dst = row_files().dst;
  const auto options = fixed_options();
  const auto run = [&] { return must(tavelo::formats::write(Format::Exp, *tavelo::formats::read(Format::Dst, dst), "", options)); };
  const std::size_t list = list_bytes(*tavelo::formats::read(Format::Dst, dst));
  count_memory(state, dst.size(), list + dst.size() + run().size(), run);
  for (auto _ : state) benchmark::DoNotOptimize(run());
}

void BM_PesToDst(benchmark::State& state) {
  const Bytes& pes = row_files().pes;
  const auto options = fixed_options();
  const auto run = [&] { return must(tavelo::formats::write(Format::Dst, *tavelo::formats::read(Format::Pes, pes), "", options)); };
  const std::size_t list = list_bytes(*tavelo::formats::read(Format::Pes, pes));
  count_memory(state, pes.size(), list + pes.size() + run().size(), run);
  for (auto _ : state) benchmark::DoNotOptimize(run());
}

// ---- a stitch list of 1,000,000 colour changes ----

// One named thread and 1,000,000 colour changes, the blocks beyond the first in the six
// fallback colours, as completing the colour table gives them: six distinct colours in
// all. No file is read with that many (readers refuse it); a stitch list can still hold it.
const Pattern& many_changes() {
  static const Pattern p = [] {
    constexpr std::uint32_t changes = 1'000'000;
    Pattern out;
    out.colours.push_back({{0x0B, 0x2F, 0x84}, "Blue"});
    out.stitches.assign(changes, Stitch{0, 0, Cmd::ColorChange});
    out.stitches.push_back({0, 0, Cmd::End});
    tavelo::formats::complete_colours(out, 0);
    return out;
  }();
  return p;
}

void export_many_changes(benchmark::State& state, Format format) {
  const Pattern& p = many_changes();
  const auto options = fixed_options();
  for (auto _ : state) benchmark::DoNotOptimize(must(tavelo::formats::write(format, p, "", options)));
}

// ---- hostile files: small generated files whose cost must stay linear ----

// A PEC of `n` stitches that each cross the whole 204.7 mm field diagonally, the largest
// move one PEC record carries, previewed at the 12 px/mm of a PNG output: every stitch's
// box is the whole 2528 x 2528 picture.
Bytes long_diagonals(std::size_t n) {
  Pattern p;
  p.colours.push_back({{200, 30, 40}, "Red"});
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t v = i % 2 == 0 ? 2047 : 0;
    p.stitches.push_back({v, i % 4 < 2 ? v : 2047 - v, Cmd::Stitch});
  }
  p.stitches.push_back({p.stitches.back().x, p.stitches.back().y, Cmd::End});
  return must(tavelo::formats::write(Format::Pec, p, "diagonals", fixed_options()));
}

// A damaged PES: 84 stitches whose moves are random up to the 2047 a record carries,
// wandering over 600 mm square, so that the picture nears its 8000-pixel cap and each
// stitch's box is millions of its pixels.
Bytes damaged_pes() {
  Pattern p;
  std::mt19937 rng(84);
  std::int32_t x = 3000, y = 3000;
  p.colours.push_back({{30, 90, 200}, "Blue"});
  for (int i = 0; i < 84; ++i) {
    x = std::clamp(x + static_cast<std::int32_t>(rng() % 4095) - 2047, 0, 6000);
    y = std::clamp(y + static_cast<std::int32_t>(rng() % 4095) - 2047, 0, 6000);
    p.stitches.push_back({x, y, Cmd::Stitch});
  }
  p.stitches.push_back({x, y, Cmd::End});
  return must(tavelo::formats::write(Format::Pes, p, "damaged", fixed_options()));
}

void preview_file(benchmark::State& state, Format format, const Bytes& file) {
  const auto read = tavelo::formats::read(format, file);
  if (!read) {
    state.SkipWithError(read.error().message.c_str());
    return;
  }
  const auto run = [&] { return tavelo::preview::render(*read, 12.0f, {236, 232, 224}); };
  const auto image = run();
  count_memory(state, file.size(), image.rgba.size(), run);
  state.counters["pixels"] = static_cast<double>(image.width) * image.height;
  state.counters["file_bytes"] = static_cast<double>(file.size());
  for (auto _ : state) benchmark::DoNotOptimize(run());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(read->stitches.size()));
}

void BM_PreviewLongDiagonals(benchmark::State& state) {
  preview_file(state, Format::Pec, long_diagonals(static_cast<std::size_t>(state.range(0))));
}
void BM_PreviewDamagedPes(benchmark::State& state) { preview_file(state, Format::Pes, damaged_pes()); }

// Files of nothing but `n` colour changes: EXP's 80 01 00 00 and a PEC block of FE B0 01.
Bytes exp_changes(std::size_t n) {
  Bytes f;
  f.reserve(4 * n);
  for (std::size_t i = 0; i < n; ++i) f.insert(f.end(), {0x80, 0x01, 0x00, 0x00});
  return f;
}
Bytes pec_changes(std::size_t n) {
  Bytes f{'#', 'P', 'E', 'C', '0', '0', '0', '1'};
  f.resize(8 + 528, ' ');
  f[8 + 48] = 0;   // one colour
  f[8 + 49] = 5;   // Red
  f.reserve(f.size() + 3 * n + 1);
  for (std::size_t i = 0; i < n; ++i) f.insert(f.end(), {0xFE, 0xB0, 0x01});
  f.push_back(0xFF);
  return f;
}

// Reading such a file and writing it as DST, as `convert` does: the held memory against
// three times the file, the stitch list a file of colour changes reads into.
void convert_changes(benchmark::State& state, Format format, const Bytes& file) {
  const auto run = [&] {
    const auto read = tavelo::formats::read(format, file);
    if (!read) return Bytes{};
    return must(tavelo::formats::write(Format::Dst, *read, "", fixed_options()));
  };
  const auto read = tavelo::formats::read(format, file);
  state.counters["refused"] = read ? 0 : 1;
  count_memory(state, file.size(), 3 * file.size(), run);
  state.counters["file_bytes"] = static_cast<double>(file.size());
  for (auto _ : state) benchmark::DoNotOptimize(run());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
}

void BM_ConvertExpChanges(benchmark::State& state) {
  convert_changes(state, Format::Exp, exp_changes(static_cast<std::size_t>(state.range(0))));
}
void BM_ConvertPecChanges(benchmark::State& state) {
  convert_changes(state, Format::Pec, pec_changes(static_cast<std::size_t>(state.range(0))));
}

BENCHMARK(BM_PreviewLongDiagonals)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewDamagedPes)->Unit(benchmark::kMillisecond);
// 2,000,000 changes: an 8 MB EXP and a 6 MB PEC; 60,000: the most a real design could have many times over.
BENCHMARK(BM_ConvertExpChanges)->Arg(60'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertPecChanges)->Arg(60'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(export_many_changes, Jef, Format::Jef)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(export_many_changes, Dst, Format::Dst)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(export_many_changes, Exp, Format::Exp)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FloorDst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DstToExp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorPes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PesToDst)->Unit(benchmark::kMillisecond);

}  // namespace
