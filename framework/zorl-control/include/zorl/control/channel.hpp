// The channels between the control server's threads and the window: a queue with many
// senders and one receiver, bounded or not. The receiver learns when every sender is gone,
// a sender learns when the receiver is gone; a capacity-1 channel whose one sender is
// dropped unanswered is how a request says "no reply".
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace zorl::control::channel {

enum class Sent { Sent, Full, Closed };

// What a timed receive gives: a value, nothing yet, or nothing ever.
enum class Wait { Value, Timeout, Closed };

template <class T>
struct State {
  std::mutex lock;
  std::condition_variable ready;
  std::deque<T> items;
  std::size_t capacity = 0;  // 0: unbounded
  std::size_t senders = 0;
  bool receiver = true;
};

template <class T>
class Sender {
 public:
  Sender() = default;
  explicit Sender(std::shared_ptr<State<T>> s) : s_(std::move(s)) { attach(); }
  Sender(const Sender& o) : s_(o.s_) { attach(); }
  Sender(Sender&& o) noexcept : s_(std::move(o.s_)) {}
  Sender& operator=(Sender o) noexcept {
    std::swap(s_, o.s_);
    return *this;
  }
  ~Sender() { reset(); }

  // Queues without waiting; Full only for a bounded channel.
  Sent try_send(T value) {
    if (!s_) return Sent::Closed;
    {
      std::lock_guard g(s_->lock);
      if (!s_->receiver) return Sent::Closed;
      if (s_->capacity != 0 && s_->items.size() >= s_->capacity) return Sent::Full;
      s_->items.push_back(std::move(value));
    }
    s_->ready.notify_one();
    return Sent::Sent;
  }

  // Letting go of the last sender closes the channel for the receiver.
  void reset() {
    if (!s_) return;
    bool last;
    {
      std::lock_guard g(s_->lock);
      last = --s_->senders == 0;
    }
    if (last) s_->ready.notify_all();
    s_.reset();
  }

  explicit operator bool() const { return s_ != nullptr; }

 private:
  void attach() {
    if (!s_) return;
    std::lock_guard g(s_->lock);
    ++s_->senders;
  }
  std::shared_ptr<State<T>> s_;
};

template <class T>
class Receiver {
 public:
  Receiver() = default;
  explicit Receiver(std::shared_ptr<State<T>> s) : s_(std::move(s)) {}
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& o) noexcept {
    close();
    s_ = std::move(o.s_);
    return *this;
  }
  ~Receiver() { close(); }

  std::optional<T> try_recv() {
    if (!s_) return std::nullopt;
    std::lock_guard g(s_->lock);
    return take();
  }

  // Waits for a value; nothing once the channel is closed and empty.
  std::optional<T> recv() {
    if (!s_) return std::nullopt;
    std::unique_lock g(s_->lock);
    s_->ready.wait(g, [&] { return !s_->items.empty() || s_->senders == 0; });
    return take();
  }

  // Waits at most `timeout`; `out` holds the value when Value is returned.
  template <class Rep, class Period>
  Wait recv_for(std::chrono::duration<Rep, Period> timeout, std::optional<T>& out) {
    if (!s_) return Wait::Closed;
    std::unique_lock g(s_->lock);
    s_->ready.wait_for(g, timeout, [&] { return !s_->items.empty() || s_->senders == 0; });
    out = take();
    if (out) return Wait::Value;
    return s_->senders == 0 ? Wait::Closed : Wait::Timeout;
  }

  void close() {
    if (!s_) return;
    std::deque<T> left;  // destroyed outside the lock: a value may own another channel's sender
    {
      std::lock_guard g(s_->lock);
      s_->receiver = false;
      left.swap(s_->items);
    }
    s_.reset();
  }

 private:
  std::optional<T> take() {
    if (s_->items.empty()) return std::nullopt;
    std::optional<T> v(std::move(s_->items.front()));
    s_->items.pop_front();
    return v;
  }
  std::shared_ptr<State<T>> s_;
};

template <class T>
struct Pair {
  Sender<T> sender;
  Receiver<T> receiver;
};

// capacity 0 makes an unbounded channel.
template <class T>
Pair<T> make(std::size_t capacity = 0) {
  auto s = std::make_shared<State<T>>();
  s->capacity = capacity;
  Pair<T> p{Sender<T>(s), Receiver<T>(s)};
  return p;
}

// The end signal of a thread: the thread holds the sender and drops it when it ends.
struct EndSignal {};

// Waits at most `timeout` for every sender of the signal to be gone.
template <class Rep, class Period>
bool wait_end(Receiver<EndSignal>& r, std::chrono::duration<Rep, Period> timeout) {
  std::optional<EndSignal> unused;
  return r.recv_for(timeout, unused) == Wait::Closed;
}

}  // namespace zorl::control::channel
