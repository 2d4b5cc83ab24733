/*
 * Checks the channel from both of its ends: what a sender hears when the queue is full or the
 * receiver has gone, and what a receiver gets while senders live and after the last one is
 * dropped. Items already queued come out before the close is reported, so the tests drop a sender
 * and then drain. The thread tests move the sender into the thread's closure, so that the thread's
 * end is itself the close the receiver waits for.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "zorl/control/channel.hpp"

namespace channel = zorl::control::channel;
using namespace std::chrono_literals;

namespace {

TEST(Channel, UnboundedQueueKeepsOrderAndKnowsWhenSendersAreGone) {
  auto [tx, rx] = channel::make<int>();
  auto tx2 = tx;
  // Even numbers go through tx2 and odd ones through tx, so the order checked is that of the sends
  // across both senders, not within one of them.
  for (int i = 0; i < 1000; ++i) EXPECT_EQ((i % 2 ? tx : tx2).try_send(i), channel::Sent::Sent);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(rx.try_recv(), i);
  EXPECT_EQ(rx.try_recv(), std::nullopt);
  tx.reset();
  std::optional<int> v;
  EXPECT_EQ(rx.recv_for(1ms, v), channel::Wait::Timeout);  // one sender still there
  tx2.reset();
  EXPECT_EQ(rx.recv_for(1s, v), channel::Wait::Closed);
}

TEST(Channel, SendersSeeTheReceiverGone) {
  auto [tx, rx] = channel::make<int>();
  rx.close();
  EXPECT_EQ(tx.try_send(1), channel::Sent::Closed);
}

TEST(Channel, BoundedQueueTellsFullFromClosed) {
  auto [tx, rx] = channel::make<std::string>(2);
  EXPECT_EQ(tx.try_send("a"), channel::Sent::Sent);
  EXPECT_EQ(tx.try_send("b"), channel::Sent::Sent);
  EXPECT_EQ(tx.try_send("c"), channel::Sent::Full);
  EXPECT_EQ(rx.recv(), "a");
  EXPECT_EQ(tx.try_send("d"), channel::Sent::Sent);
  EXPECT_EQ(rx.recv(), "b");
  EXPECT_EQ(rx.recv(), "d");
  tx.reset();
  EXPECT_EQ(rx.recv(), std::nullopt);  // closed and empty: the events thread ends
}

TEST(Channel, QueuedItemsAreWrittenBeforeTheCloseIsSeen) {
  auto [tx, rx] = channel::make<int>(4);
  tx.try_send(1);
  tx.try_send(2);
  tx.reset();
  EXPECT_EQ(rx.recv(), 1);
  EXPECT_EQ(rx.recv(), 2);
  EXPECT_EQ(rx.recv(), std::nullopt);
}

TEST(Channel, ReplySlotWaitsWithATimeLimitAcrossThreads) {
  {
    auto [tx, rx] = channel::make<int>(1);
    std::thread t([s = std::move(tx)]() mutable {
      std::this_thread::sleep_for(20ms);
      s.try_send(42);
    });
    std::optional<int> v;
    channel::Wait w = channel::Wait::Timeout;
    // Up to 200 waits of 100ms allow about 20 seconds, so a slow machine doesn't fail the test; a
    // value or a close ends the loop at once.
    for (int i = 0; i < 200 && w == channel::Wait::Timeout; ++i) w = rx.recv_for(100ms, v);
    t.join();
    EXPECT_EQ(w, channel::Wait::Value);
    EXPECT_EQ(v, 42);
  }
  {
    // The sender dropped unanswered: the receiver learns at once, not after the wait.
    auto [tx, rx] = channel::make<int>(1);
    std::thread t([s = std::move(tx)]() mutable { std::this_thread::sleep_for(10ms); });
    std::optional<int> v;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rx.recv_for(30s, v), channel::Wait::Closed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    t.join();
  }
}

TEST(Channel, DroppingTheReceiverDropsWhatWaitedInIt) {
  // A queued request owns its reply sender: going away with the queue closes its reply.
  auto [reply_tx, reply_rx] = channel::make<int>(1);
  {
    auto [tx, rx] = channel::make<channel::Sender<int>>();
    tx.try_send(std::move(reply_tx));
  }
  std::optional<int> v;
  EXPECT_EQ(reply_rx.recv_for(1s, v), channel::Wait::Closed);
}

TEST(Channel, EndSignalSeesTheThreadEnd) {
  auto [tx, rx] = channel::make<channel::EndSignal>(1);
  EXPECT_FALSE(channel::wait_end(rx, 1ms));
  // The thread sends nothing. Its closure owns the sender, and destroying the closure as the
  // thread finishes is what makes wait_end return true.
  std::thread t([s = std::move(tx)]() mutable {});
  EXPECT_TRUE(channel::wait_end(rx, 5s));
  t.join();
}

}  // namespace
