// A 100 MiB release downloaded from the local HTTPS test server, plainly and resumed from
// nothing, beside curl fetching the same file from the same server in the same run. The
// Python server is the same for both, so the figures compare the clients.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "zorl/update/fetch.hpp"
#include "zorl/update/update.hpp"

// Times three clients fetching one file over HTTPS from a single local server process. Each
// benchmark first calls ready(), which installs the updater's settings and, through server(),
// makes the file and starts the server on the first call. The server's port and certificate path
// then feed the two zorl clients and the curl command line alike. All three write to the same
// destination path, so what one run leaves there is still present when the next begins.
extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace fetch = zorl::update::fetch;

constexpr std::size_t file_bytes = 100u << 20;

constexpr zorl::product::Product bench_product{
    .support = "help@example.org",
    .name = "Bench",
    .slug = "bench",
    .app_id = "org.example.bench",
    .env_prefix = "BENCH_",
    .extensions = {},
    .version = "1.0.0",
    .maker = "Example",
    .data = {},
    .accent = std::nullopt,
};
const zorl::update::Config bench_config{.product = bench_product,
                                        .helper = std::nullopt,
                                        .installer = std::nullopt,
                                        .defaults = {},
                                        .keys = {},
                                        .downloads = "https://127.0.0.1/"};
const zorl::update::ServiceSettings bench_services{.product = bench_product, .connect_limit = 8, .bases = {}};

// The test server with a 100 MiB file, started once for the run; it stops when its
// standard input closes at exit.
struct Server {
  fs::path folder;
  // Stays 0 unless the server announces its port, and ready() reads 0 as a failed start.
  int port = 0;
  pid_t pid = -1;
  int input = -1;

  Server() {
    ::setenv("no_proxy", "127.0.0.1", 1);
    folder = fs::temp_directory_path() / ("update-download-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder / "files");
    // The fixed seed gives the same bytes on every run, and pseudo-random words leave nothing for
    // compression to shrink.
    std::mt19937_64 gen(7);
    // 131072 words of 8 bytes make 1 MiB, so 100 writes come to exactly file_bytes with no partial
    // block.
    std::vector<std::uint64_t> block(1 << 17);
    std::ofstream out(folder / "files" / "release.bin", std::ios::binary);
    for (std::size_t written = 0; written < file_bytes; written += block.size() * 8) {
      for (auto& word : block) word = gen();
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
    // Closed before the spawn so that buffered bytes are on file when the server starts; the
    // stream itself lives until the constructor returns.
    out.close();

    int in[2];
    int from[2];
    // Close-on-exec keeps the parent's pipe ends out of child processes. If the server inherited
    // the write end of its own standard input, closing it here would never give it end of file.
    // The copies made by adddup2 on 0 and 1 do stay open.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(from, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from[1], 1);
    std::vector<std::string> args = {
        "python3",    std::string(TAVELO_SOURCE_DIR) + "/framework/zorl-update/tests/fetch_server.py",
        "--folder",   folder.string(),
        "--lifetime", "600"};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must stay unchanged until the spawn
    // returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    // The parent then drops the child's two ends. With from[1] still open here, a server that died
    // early would give no end of file, and the poll below would run to its timeout.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(from[1]);
    input = in[1];
    std::string line;
    pollfd p{from[0], POLLIN, 0};
    // The 30 seconds apply to each wait, not to the whole start. A line may come in pieces, so
    // reading goes on until a newline, end of file, an error or a timeout.
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 30000) > 0) {
      char buffer[64];
      const ssize_t n = ::read(from[0], buffer, sizeof buffer);
      if (n <= 0) break;
      line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(from[0]);
    // For "port 8443" the digits start at offset 5, and atoi stops at the newline.
    if (line.starts_with("port ")) port = std::atoi(line.c_str() + 5);
  }
  ~Server() {
    ::close(input);
    // With a pid of -1, kill would signal every process this user may signal.
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  std::string url() const { return "https://127.0.0.1:" + std::to_string(port) + "/dl/range/release.bin"; }
  fs::path ca() const { return folder / "ca.pem"; }
  fs::path destination() const { return folder / "download.part"; }
};

// Built on the first call and destroyed at normal exit, which stops the server and removes the
// folder.
Server& server() {
  static Server s;
  return s;
}

fetch::Agent trusting(fetch::Agent agent) {
  agent.extra_ca = server().ca();
  return agent;
}

// On false the caller must return before its timing loop, as the state is already marked as
// failed.
bool ready(benchmark::State& state) {
  zorl::update::install(bench_config);
  zorl::update::install_services(bench_services);
  if (server().port == 0) state.SkipWithError("the test server did not start");
  return server().port != 0;
}

void BM_PlainDownload(benchmark::State& state) {
  if (!ready(state)) return;
  const fetch::Https https({}, trusting(fetch::http_agent(std::chrono::seconds(20))),
                           trusting(fetch::http_agent(std::chrono::seconds(900))), false);
  std::atomic<bool> cancel{false};
  for (auto _ : state) {
    // Fresh for each download, since the check below wants the exact byte count of this one.
    std::atomic<std::uint64_t> progress{0};
    const auto done = https.download(server().url(), server().destination(), file_bytes, progress, cancel);
    if (!done || progress.load() != file_bytes) state.SkipWithError("the download failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file_bytes));
}
// Wall time is what counts: the server, and curl in its benchmark, work in other processes whose
// CPU time this one's would leave out.
BENCHMARK(BM_PlainDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ResumedDownload(benchmark::State& state) {
  if (!ready(state)) return;
  const auto agent = trusting(fetch::stall_agent());
  std::atomic<bool> cancel{false};
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    // A file left by the previous pass would be there to resume from, so it is removed with the
    // clock paused. The error code keeps a missing file from throwing.
    fs::remove(server().destination(), ec);
    state.ResumeTiming();
    const auto done = fetch::get_resuming(agent, server().url(), server().destination(), file_bytes, cancel, nullptr);
    if (!done) state.SkipWithError(done.error().words().c_str());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file_bytes));
}
BENCHMARK(BM_ResumedDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_Curl(benchmark::State& state) {
  if (!ready(state)) return;
  // With -f an HTTP error gives a non-zero exit, so an error page is not timed as a download; -o
  // overwrites the earlier file.
  const std::string command = "curl -s -f --cacert '" + server().ca().string() + "' -o '" +
                              server().destination().string() + "' " + server().url();
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file_bytes));
}
BENCHMARK(BM_Curl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
