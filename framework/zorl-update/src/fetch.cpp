#include "zorl/update/fetch.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>

#include <curl/curl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sodium.h>

#include "space.hpp"
#include "zorl/update/legacy.hpp"

namespace zorl::update::fetch {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The connection cache, DNS cache and TLS sessions that an agent's calls share. Calls from
// the check and the download thread may run at once, so each shared kind has its lock.
struct Pool {
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

  Pool() {
    share = curl_share_init();
    if (share == nullptr) return;
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Pool::lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Pool::unlock);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  ~Pool() {
    if (share != nullptr) curl_share_cleanup(share);
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<Pool*>(self)->locks[static_cast<std::size_t>(data) % CURL_LOCK_DATA_LAST].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<Pool*>(self)->locks[static_cast<std::size_t>(data) % CURL_LOCK_DATA_LAST].unlock();
  }
};

namespace {

constexpr std::size_t plain_block = 64 * 1024;
constexpr std::size_t resumed_block = 256 * 1024;
constexpr std::size_t feed_cap = 256 * 1024;

// curl's global set-up is not thread-safe, and the first call may come from any thread.
void curl_ready() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long to_ms(std::chrono::nanoseconds limit) {
  // A limit below one millisecond would read as "no limit" to curl.
  return std::max<long>(1, static_cast<long>(std::chrono::ceil<std::chrono::milliseconds>(limit).count()));
}

std::string seconds_text(std::chrono::nanoseconds limit) {
  return fmt::format("{:g}", std::chrono::duration<double>(limit).count());
}

std::string os_text(int error) { return std::error_code(error, std::generic_category()).message(); }

std::string file_text(const fs::path& path, int error) { return fmt::format("{}: {}", path.string(), os_text(error)); }

// What a transfer's caller does with the answer. `head` sees the status once the response
// head has arrived; `block` sees each piece of the body. Either stops the transfer by
// answering false, having noted why.
struct Handlers {
  std::function<bool(long status)> head;
  std::function<bool(std::string_view block)> block;
};

struct Outcome {
  CURLcode code = CURLE_OK;
  std::string text;        // the client's failure text when `code` is not CURLE_OK
  bool head_seen = false;  // the response head arrived, so later failures are the body's
  bool stopped = false;    // a handler stopped the transfer
  bool cancelled = false;  // the cancel flag stopped it
};

struct Transfer {
  Transfer(const Agent& a, Handlers& h, const std::atomic<bool>* c) : agent(a), handlers(h), cancel(c) {}

  const Agent& agent;
  Handlers& handlers;
  const std::atomic<bool>* cancel;
  CURL* easy = nullptr;
  Clock::time_point start = Clock::now();
  Clock::time_point head_at{};
  Outcome outcome;
  std::string limit_text;  // set when the head or body limit ran out

  bool cancelled() {
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) outcome.cancelled = true;
    return outcome.cancelled;
  }

  bool end_of_head() {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // An interim answer (100 Continue) is followed by the real head.
    if (status >= 100 && status < 200) return true;
    outcome.head_seen = true;
    head_at = Clock::now();
    if (handlers.head && !handlers.head(status)) {
      outcome.stopped = true;
      return false;
    }
    return true;
  }

  static std::size_t on_header(char* data, std::size_t, std::size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    const std::string_view line(data, count);
    if ((line == "\r\n" || line == "\n") && !t.outcome.head_seen && !t.end_of_head()) return 0;
    return count;
  }

  static std::size_t on_body(char* data, std::size_t, std::size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    if (!t.outcome.head_seen && !t.end_of_head()) return CURL_WRITEFUNC_ERROR;
    if (t.cancelled()) return CURL_WRITEFUNC_ERROR;
    if (t.handlers.block && !t.handlers.block(std::string_view(data, count))) {
      t.outcome.stopped = true;
      return CURL_WRITEFUNC_ERROR;
    }
    return count;
  }

  // curl calls this about once a second while a transfer waits and more often while data
  // flows: the head and body limits and a cancel during a stall are looked at here.
  static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(self);
    if (t.cancelled()) return 1;
    const auto now = Clock::now();
    if (!t.outcome.head_seen && t.agent.head_limit && now - t.start > *t.agent.head_limit) {
      t.limit_text = fmt::format("the server didn't answer within {} seconds", seconds_text(*t.agent.head_limit));
      return 1;
    }
    if (t.outcome.head_seen && t.agent.body_limit && now - t.head_at > *t.agent.body_limit) {
      t.limit_text = fmt::format("the answer took longer than {} seconds", seconds_text(*t.agent.body_limit));
      return 1;
    }
    return 0;
  }
};

// One GET with the agent's settings. Redirects are not followed: a redirect is an answer
// like any other status.
Outcome perform(const Agent& agent, std::string_view address, const std::vector<std::string>& headers,
                std::size_t block_size, const std::atomic<bool>* cancel, Handlers& handlers) {
  curl_ready();
  Transfer t(agent, handlers, cancel);
  t.easy = curl_easy_init();
  if (t.easy == nullptr) {
    t.outcome.code = CURLE_FAILED_INIT;
    t.outcome.text = curl_easy_strerror(CURLE_FAILED_INIT);
    return t.outcome;
  }
  std::array<char, CURL_ERROR_SIZE> error{};
  curl_slist* list = nullptr;
  for (const auto& header : headers) list = curl_slist_append(list, header.c_str());
  const std::string url(address);

  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https,http");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error.data());
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, to_ms(agent.connect_limit));
  if (agent.overall_limit) curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, to_ms(*agent.overall_limit));
  if (agent.statuses_as_failures) curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
  if (!agent.user_agent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, agent.user_agent.c_str());
  // The system's store stays in use through its folder; the extra authority only adds.
  const std::string ca = agent.extra_ca.string();
  if (!ca.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, ca.c_str());
  if (agent.pool && agent.pool->share != nullptr) curl_easy_setopt(e, CURLOPT_SHARE, agent.pool->share);
  if (list != nullptr) curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, static_cast<long>(block_size));
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

  t.outcome.code = curl_easy_perform(e);
  if (t.outcome.code != CURLE_OK) {
    if (!t.limit_text.empty()) {
      t.outcome.text = t.limit_text;
    } else if (error[0] != '\0') {
      t.outcome.text = error.data();
    } else {
      t.outcome.text = curl_easy_strerror(t.outcome.code);
    }
  }
  // An empty body never reaches the body callback; its head still counts as seen.
  if (t.outcome.code == CURLE_OK && !t.outcome.head_seen) t.end_of_head();
  curl_slist_free_all(list);
  curl_easy_cleanup(e);
  return t.outcome;
}

std::string limit_exceeded_text() { return curl_easy_strerror(CURLE_FILESIZE_EXCEEDED); }

// An open file that is closed on every path.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }

  static core::Result<File> open(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return core::fail_with(file_text(path, errno));
    File file;
    file.fd_ = fd;
    return file;
  }
  File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Writes all of `data`; the OS's text on failure.
  std::optional<std::string> write_all(std::string_view data, const fs::path& path) const {
    while (!data.empty()) {
      const ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return file_text(path, errno);
      }
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return std::nullopt;
  }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// The legacy feed's client: made for each call with the client's defaults (so an error
// status is a failure), the system's TLS and 15 s for the whole request. It trusts the
// same extra authority as the source's agents.
std::optional<std::string> http_text(std::string_view address, const fs::path& extra_ca) {
  auto agent = with_system_tls(Agent{});
  agent.extra_ca = extra_ca;
  agent.connect_limit = std::chrono::seconds(services().connect_limit);
  agent.overall_limit = std::chrono::seconds(15);
  std::string body;
  bool ok = false;
  Handlers handlers{
      .head = [&](long status) { return ok = status >= 200 && status < 300; },
      .block =
          [&](std::string_view block) {
            if (body.size() + block.size() > legacy::max_feed_bytes) return false;
            body.append(block);
            return true;
          },
  };
  const auto outcome = perform(agent, address, {}, plain_block, nullptr, handlers);
  if (outcome.code != CURLE_OK || !ok) return std::nullopt;
  return body;
}

}  // namespace

std::vector<std::string> server_bases() {
  const auto& settings = services();
  if (const auto value = settings.product.env(server_override_var)) {
    if (!detail::trim_space(*value).empty()) {
      std::string base = *value;
      while (base.ends_with('/')) base.pop_back();
      return {std::move(base)};
    }
  }
  return {settings.bases.begin(), settings.bases.end()};
}

Agent http_agent(std::chrono::nanoseconds limit) {
  const auto& settings = services();
  Agent agent;
  agent.connect_limit = std::chrono::seconds(settings.connect_limit);
  agent.overall_limit = limit;
  agent.statuses_as_failures = false;
  agent.user_agent = fmt::format("{}/{} (Linux)", settings.product.name, settings.product.version);
  agent.pool = std::make_shared<Pool>();
  return with_system_tls(std::move(agent));
}

Agent stall_agent() {
  Agent agent;
  agent.connect_limit = std::chrono::seconds(20);
  agent.head_limit = std::chrono::seconds(30);
  agent.body_limit = std::chrono::seconds(1800);
  agent.statuses_as_failures = false;
  agent.user_agent = fmt::format("{} (Linux)", cfg().product.name);
  agent.pool = std::make_shared<Pool>();
  return with_system_tls(std::move(agent));
}

Agent with_system_tls(Agent settings) {
  // On Linux the client's own TLS is the system's OpenSSL with the system's certificate
  // store, so choosing it changes no option; certificates and host names are checked.
  settings.system_tls = true;
  return settings;
}

Https::Https(std::vector<std::string> bases, Agent feed_agent, Agent download_agent, bool resumable)
    : bases_(std::move(bases)),
      feed_agent_(std::move(feed_agent)),
      download_agent_(std::move(download_agent)),
      resumable_(resumable) {}

Https Https::create() { return with_bases(server_bases()); }

Https Https::with_bases(std::vector<std::string> bases) {
  const bool resume = cfg().resume;
  return Https(std::move(bases), http_agent(std::chrono::seconds(20)),
               resume ? stall_agent() : http_agent(std::chrono::seconds(900)), resume);
}

core::Result<core::json::Value> Https::feed(std::string_view channel, std::string_view platform) const {
  if (bases_.empty()) return core::fail_with("no server is set");
  std::optional<std::string> first;
  for (const auto& base : bases_) {
    const std::string address = fmt::format("{}/v1/updates?channel={}&platform={}", base, channel, platform);
    std::string body;
    bool too_long = false;
    long status = 0;
    Handlers handlers{
        .head =
            [&](long code) {
              status = code;
              return true;
            },
        .block =
            [&](std::string_view block) {
              if (body.size() + block.size() > feed_cap) {
                too_long = true;
                return false;
              }
              body.append(block);
              return true;
            },
    };
    const auto outcome = perform(feed_agent_, address, {}, plain_block, nullptr, handlers);
    std::string failure;
    if (too_long) {
      failure = fmt::format("the answer is longer than {} bytes", feed_cap);
    } else if (outcome.code != CURLE_OK) {
      failure = outcome.text;
    } else if (auto document = core::json::parse(body); !document) {
      // The body is read before the status, so a refusal that is not JSON reports that.
      failure = document.error().message;
    } else if (status == 200) {
      return std::move(*document);
    } else {
      failure = fmt::format("it answered {}", status);
    }
    if (!first) first = std::move(failure);
  }
  return core::fail_with(std::move(*first));
}

core::Status Https::download(std::string_view address, const fs::path& destination, std::uint64_t size,
                             std::atomic<std::uint64_t>& progress, const std::atomic<bool>& cancel) const {
  if (resumable_) {
    auto done = get_resuming(download_agent_, address, destination, size, cancel,
                             [&](std::uint64_t total) { progress.store(total, std::memory_order_relaxed); });
    if (!done) return core::fail_with(done.error().words());
    return {};
  }

  File file;
  std::optional<std::string> failure;
  std::uint64_t received = 0;
  const std::uint64_t cap = size == UINT64_MAX ? size : size + 1;
  Handlers handlers{
      .head =
          [&](long status) {
            if (status != 200) {
              failure = fmt::format("the download answered {}", status);
              return false;
            }
            auto opened = File::open(destination, O_WRONLY | O_CREAT | O_TRUNC);
            if (!opened) {
              failure = opened.error().message;
              return false;
            }
            file = std::move(*opened);
            return true;
          },
      .block =
          [&](std::string_view block) {
            if (block.size() > cap - received) {
              failure = limit_exceeded_text();
              return false;
            }
            received += block.size();
            if (auto text = file.write_all(block, destination)) {
              failure = std::move(text);
              return false;
            }
            progress.fetch_add(block.size(), std::memory_order_relaxed);
            return true;
          },
  };
  const auto outcome = perform(download_agent_, address, {}, plain_block, &cancel, handlers);
  file.close();
  if (outcome.cancelled) return core::fail_with("cancelled");
  if (failure) return core::fail_with(std::move(*failure));
  if (outcome.code != CURLE_OK) return core::fail_with(outcome.text);
  return {};
}

std::optional<std::string> Https::legacy(std::string_view address) const {
  return legacy::fetch(address, [this](std::string_view at) { return http_text(at, feed_agent_.extra_ca); });
}

core::Result<core::json::Value> Nowhere::feed(std::string_view, std::string_view) const {
  return core::fail_with(words(cfg(), "this copy of {name} doesn't go online"));
}

core::Status Nowhere::download(std::string_view, const fs::path&, std::uint64_t, std::atomic<std::uint64_t>&,
                               const std::atomic<bool>&) const {
  return core::fail_with(words(cfg(), "this copy of {name} doesn't go online"));
}

std::optional<std::string> Nowhere::legacy(std::string_view) const { return std::nullopt; }

std::string Fail::words() const {
  struct Words {
    std::string operator()(const fail::Network& f) const { return f.text; }
    std::string operator()(const fail::Status& f) const { return fmt::format("the download answered {}", f.code); }
    std::string operator()(const fail::RangeRefused&) const { return "the download didn't match the server's file"; }
    std::string operator()(const fail::File& f) const { return f.text; }
    std::string operator()(const fail::TooBig&) const { return "the download is bigger than its release says"; }
    std::string operator()(const fail::Write& f) const { return f.text; }
    std::string operator()(const fail::Short& f) const {
      return fmt::format("the download stopped at {} of {} bytes; it carries on from there next time", f.received,
                         f.expected);
    }
    std::string operator()(const fail::Cancelled&) const { return "cancelled"; }
  };
  return std::visit(Words{}, kind);
}

std::expected<void, Fail> get_resuming(const Agent& agent, std::string_view address, const fs::path& destination,
                                       std::uint64_t size, const std::atomic<bool>& cancel, const Progress& progress) {
  std::error_code ec;
  std::uint64_t have = fs::file_size(destination, ec);
  if (ec || have > size) have = 0;

  std::vector<std::string> headers;
  if (have > 0) headers.push_back(fmt::format("Range: bytes={}-", have));

  File file;
  std::uint64_t total = 0;
  std::optional<Fail> failure;
  Handlers handlers{
      .head =
          [&](long status) {
            int flags = 0;
            if (status == 200) {
              flags = O_WRONLY | O_CREAT | O_TRUNC;
              total = 0;
            } else if (status == 206 && have > 0) {
              flags = O_WRONLY | O_CREAT | O_APPEND;
              total = have;
            } else if (status == 416) {
              fs::remove(destination, ec);
              failure = Fail{fail::RangeRefused{}};
              return false;
            } else {
              failure = Fail{fail::Status{status}};
              return false;
            }
            auto opened = File::open(destination, flags);
            if (!opened) {
              failure = Fail{fail::File{opened.error().message}};
              return false;
            }
            file = std::move(*opened);
            return true;
          },
      .block =
          [&](std::string_view block) {
            total += block.size();
            if (total > size) {
              file.close();
              fs::remove(destination, ec);
              failure = Fail{fail::TooBig{}};
              return false;
            }
            if (auto text = file.write_all(block, destination)) {
              failure = Fail{fail::Write{std::move(*text)}};
              return false;
            }
            if (progress) progress(total);
            return true;
          },
  };
  const auto outcome = perform(agent, address, headers, resumed_block, &cancel, handlers);
  file.close();
  if (outcome.cancelled) return std::unexpected(Fail{fail::Cancelled{}});
  if (failure) return std::unexpected(std::move(*failure));
  if (!outcome.head_seen) return std::unexpected(Fail{fail::Network{outcome.text}});
  // A failure while the body was read ends it as if it were complete: the length decides.
  if (total == size) return {};
  return std::unexpected(Fail{fail::Short{total, size}});
}

core::Status check_sized(const fs::path& path, std::uint64_t size, std::string_view sha256) {
  std::error_code ec;
  const auto length = fs::file_size(path, ec);
  if (ec) return core::fail_with(fmt::format("{}: {}", path.string(), ec.message()));
  if (length != size) {
    return core::fail_with(fmt::format("the download is {} bytes, not the {} its {} says", length, size, "release"));
  }
  auto digest = sha256_file(path);
  if (!digest) return std::unexpected(std::move(digest.error()));
  if (*digest != sha256) return core::fail_with(fmt::format("the download doesn't match its {}'s checksum", "release"));
  return {};
}

core::Result<std::string> sha256_file(const fs::path& path) {
  if (sodium_init() < 0) return core::fail_with("the checksum library could not start");
  auto opened = File::open(path, O_RDONLY);
  if (!opened) return std::unexpected(std::move(opened.error()));
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::vector<unsigned char> block(resumed_block);
  while (true) {
    const ssize_t n = ::read(opened->fd(), block.data(), block.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return core::fail_with(file_text(path, errno));
    }
    if (n == 0) break;
    crypto_hash_sha256_update(&state, block.data(), static_cast<unsigned long long>(n));
  }
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state, digest.data());
  static constexpr std::string_view hex = "0123456789abcdef";
  std::string text;
  text.reserve(2 * digest.size());
  for (const unsigned char byte : digest) {
    text.push_back(hex[byte >> 4]);
    text.push_back(hex[byte & 0x0f]);
  }
  return text;
}

void prune_in(const fs::path& folder, std::string_view keep) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return;
    const auto& entry = *it;
    std::error_code status_ec;
    // Links are followed to decide, but the entry itself is removed: a link to a folder
    // elsewhere goes and what it points to stays.
    if (!entry.is_directory(status_ec) || status_ec) continue;
    const std::string name = entry.path().filename().string();
    if (name == keep || name == "packs") continue;
    std::error_code remove_ec;
    fs::remove_all(entry.path(), remove_ec);
  }
}

core::Result<fs::path> fetch_and_stage(const Config& config, const Source& source, const manifest::Manifest& release,
                                       const fs::path& folder, std::atomic<std::uint64_t>& progress,
                                       const std::atomic<bool>& cancel) {
  if (!release.url.starts_with(config.downloads)) {
    return core::fail_with(words(config, "the release isn't on {site}"));
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return core::fail_with(fmt::format("{}: {}", folder.string(), ec.message()));
  if (config.resume) prune_in(folder.parent_path(), release.version);

  const auto slash = release.url.rfind('/');
  const std::string name = slash == std::string::npos ? release.url : release.url.substr(slash + 1);
  const fs::path partial = folder / (name + ".part");
  const fs::path final_path = folder / name;

  if (check_sized(final_path, release.size, release.sha256)) {
    progress.store(release.size, std::memory_order_relaxed);
    return final_path;
  }
  if (auto done = source.download(release.url, partial, release.size, progress, cancel); !done) {
    return std::unexpected(std::move(done.error()));
  }
  if (auto checked = check_sized(partial, release.size, release.sha256); !checked) {
    if (config.resume) fs::remove(partial, ec);
    return std::unexpected(std::move(checked.error()));
  }
  fs::rename(partial, final_path, ec);
  if (ec) return core::fail_with(fmt::format("{}: {}", final_path.string(), ec.message()));
  return final_path;
}

}  // namespace zorl::update::fetch
