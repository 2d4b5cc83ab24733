/*
 * Checks the hooks off a Mac: their exact sentences, the untouched context, the first product kept
 * and the immediate exit. The last two run as death tests, where the exit status of a child
 * process carries the result back.
 */
#include "zorl/mac/hooks.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/sample_product.hpp"

namespace zorl::mac {
namespace {

TEST(MacHooks, ScriptingHooksFailOffAMac) {
  struct Case {
    core::Status result;
    const char* message;
  };
  const Case cases[] = {
      {close_button(), "the close button is scripted only on a Mac"},
      {pick_menu_item("Edit"), "the menu bar (Edit) is scripted only on a Mac"},
      {pick_menu_item("File > Save As…"), "the menu bar (File > Save As…) is scripted only on a Mac"},
      {send_open_documents(), "opening files as Finder does works only on a Mac"},
  };
  for (const auto& c : cases) {
    // Stops before `error()` is read from a status that holds none.
    ASSERT_FALSE(c.result);
    EXPECT_EQ(c.result.error().message, c.message);
  }
}

TEST(MacHooks, UnifyTitleBarOnlyReadsTheContext) {
  const int context = 7;
  unify_title_bar(context);
  EXPECT_EQ(context, 7);
}

// The slot is process-wide, so this runs in a fresh child process.
TEST(MacHooksDeathTest, FirstInstallWins) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Static, because `install` keeps the address of the record and not a copy.
  static constexpr product::Product other = [] {
    product::Product p = test_support::sample_product();
    p.name = "Other";
    return p;
  }();
  // The child exits with 0 only if the slot began empty and still holds the first record's address
  // after the second call.
  EXPECT_EXIT(
      {
        const bool empty_before = product() == nullptr;
        install(test_support::sample_product());
        install(other);
        std::_Exit(empty_before && product() == &test_support::sample_product() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(MacHooksDeathTest, TerminateEndsAtOnceWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // On a normal exit the handler would print its text, so the text missing from standard error
  // shows that `terminate` skipped it.
  EXPECT_EXIT(
      {
        std::atexit([] { std::fputs("clean-up ran", stderr); });
        terminate();
      },
      ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("clean-up ran")));
}

}  // namespace
}  // namespace zorl::mac
