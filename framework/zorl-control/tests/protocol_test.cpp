/*
 * Pins the control protocol's text handling from both ends: replies built as JSON values and
 * written out, and request lines repaired and then parsed. Replies are mostly compared as whole
 * written strings, so member order, number form and escapes are checked together. The tests share
 * no state, only the helper that turns literal text into a value, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "zorl/control/protocol.hpp"

namespace protocol_test {

namespace protocol = zorl::control::protocol;
using protocol::Value;

namespace {

// The parse result is dereferenced unchecked, so callers must pass valid JSON. With KeepLast a
// repeated member takes its last value.
Value parsed(std::string_view text) { return *zorl::core::json::parse(text, zorl::core::json::Duplicates::KeepLast); }

TEST(Protocol, WriterSortsMembersAtEveryLevelAndKeepsNumberKinds) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Members sort by byte at each depth, so "B" (0x42) comes before "b" (0x62) even inside an
  // array's object. Arrays keep their order, and 2 and 2.0 must stay distinct.
  const Case cases[] = {
      {R"({"ok":true,"id":1,"result":{"z":1,"a":[{"b":2,"B":3}]}})",
       R"({"id":1,"ok":true,"result":{"a":[{"B":3,"b":2}],"z":1}})"},
      {R"({"n":2,"f":2.0,"m":-3,"e":1e300})", R"({"e":1e300,"f":2.0,"m":-3,"n":2})"},
      {R"({"é":1,"z":2,"Z":3})", "{\"Z\":3,\"z\":2,\"\xC3\xA9\":1}"},  // byte order, not locale
      {R"("text")", R"("text")"},
      {"[]", "[]"},
      {"{}", "{}"},
      {R"([1,[2,[3,{}]]])", R"([1,[2,[3,{}]]])"},
      {R"({"s":"a\nb\"c"})", R"({"s":"a\nb\"c"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(protocol::write(parsed(c.in)), c.out) << c.in;
}

TEST(Protocol, WriterSurvivesDeepNesting) {
  Value v = Value::array();
  Value* cur = &v;
  for (int i = 0; i < 20000; ++i) {
    cur->push_back(Value::object());
    // Each step moves into the element just added and never grows the container left behind, so
    // the pointer stays valid.
    cur = &(*cur)[0];
    (*cur)["k"] = Value::array();
    cur = &(*cur)["k"];
  }
  const std::string text = protocol::write(v);
  // Each round adds {"k":[ and later ]}, 6 + 2 = 8 characters; the outermost brackets give the
  // other 2, so 160002 in all.
  EXPECT_EQ(text.size(), 2u + 20000u * 8u);
  EXPECT_TRUE(text.starts_with("[{\"k\":[{\"k\":["));
}

TEST(Protocol, BuildersGiveTheRepliesInByteOrder) {
  Value e = protocol::error("no");
  protocol::set_id(e, Value("x"));
  EXPECT_EQ(protocol::write(e), R"({"error":"no","id":"x","ok":false})");
  Value n = protocol::not_run("held");
  protocol::set_id(n, Value(nullptr));
  EXPECT_EQ(protocol::write(n), R"({"error":"held","id":null,"not_run":true,"ok":false})");
  Value o = protocol::ok(parsed(R"({"b":1,"a":2})"));
  o["id"] = "caller's";
  protocol::set_id(o, parsed(R"({"k":[1]})"));  // the request's id wins
  EXPECT_EQ(protocol::write(o), R"({"id":{"k":[1]},"ok":true,"result":{"a":2,"b":1}})");
  // A value that isn't an object has nowhere to hold an id, so set_id must leave it as it was.
  Value scalar = Value(5);
  protocol::set_id(scalar, Value(1));
  EXPECT_EQ(protocol::write(scalar), "5");
  // The argument's type picks the reply: a string becomes an error, a Value a result, even when
  // that Value is null.
  EXPECT_EQ(protocol::write(protocol::reply(std::string("bad"))), R"({"error":"bad","ok":false})");
  EXPECT_EQ(protocol::write(protocol::reply(Value(nullptr))), R"({"ok":true,"result":null})");
}

TEST(Protocol, SentencesAreTheChannelsOwn) {
  EXPECT_EQ(protocol::sentence::unauthorized,
            "unauthorized: send the control token as \"token\" in the first request (it is in <data "
            "folder>/control/<port>.token)");
  EXPECT_EQ(protocol::sentence::no_method, "a request names its \"method\"");
  // The 70-letter method name is cut to 64 in the sentence.
  EXPECT_EQ(protocol::timeout_sentence(std::string(70, 'm'), 60),
            "timeout: the app didn't answer " + std::string(64, 'm') + " within 60 s");
  // Cut by scalar values, not bytes.
  std::string wide;
  for (int i = 0; i < 70; ++i) wide += "\xC3\xA9";
  // 64 characters of two bytes each make 128 bytes; a cut at 64 bytes would keep only 32.
  EXPECT_EQ(protocol::short_name(wide).size(), 128u);
  EXPECT_EQ(protocol::short_name("abc"), "abc");
}

TEST(Protocol, RequestLinesAreRepairedAndRead) {
  EXPECT_EQ(protocol::repair_line("  \t{\"a\":1}\r "), "{\"a\":1}");
  EXPECT_EQ(protocol::repair_line(" \xFF "), "\xEF\xBF\xBD");
  EXPECT_EQ(protocol::repair_line(" \t "), "");

  struct Case {
    std::string line;
    std::string unreadable;  // the sentence's start, empty for a request
    std::string id, method, params;
  };
  // Missing params read as {}, but an explicit null stays null. A method that is absent, empty or
  // not a string is still a request, with an empty method; only bad JSON or a non-object is
  // unreadable.
  const Case cases[] = {
      {R"({"method":"a.b"})", "", "null", "a.b", "{}"},
      {R"({"method":"a.b","params":null,"id":[1]})", "", "[1]", "a.b", "null"},
      {R"({"method":"x","method":"y","id":{"z":1}})", "", R"({"z":1})", "y", "{}"},
      {R"({"method":5})", "", "null", "", "{}"},
      {R"({"method":""})", "", "null", "", "{}"},
      {R"({"method":"a"} x)", "bad JSON: ", "", "", ""},
      {R"([1])", "a request is a JSON object", "", "", ""},
      {R"("s")", "a request is a JSON object", "", "", ""},
      {R"({"method":)", "bad JSON: ", "", "", ""},
  };
  for (const auto& c : cases) {
    auto r = protocol::parse_request(c.line);
    if (c.unreadable.empty()) {
      auto* req = std::get_if<protocol::RequestLine>(&r);
      // ASSERT leaves the test here, as the lines below dereference the pointer.
      ASSERT_NE(req, nullptr) << c.line;
      EXPECT_EQ(protocol::write(req->id.get()), c.id) << c.line;
      EXPECT_EQ(req->method, c.method) << c.line;
      EXPECT_EQ(protocol::write(req->params.get()), c.params) << c.line;
    } else {
      auto* bad = std::get_if<protocol::Unreadable>(&r);
      ASSERT_NE(bad, nullptr) << c.line;
      EXPECT_TRUE(bad->message.starts_with(c.unreadable)) << bad->message;
      // The parser's own detail must follow this prefix.
      if (c.unreadable == "bad JSON: ") {
        EXPECT_GT(bad->message.size(), c.unreadable.size());
      }
    }
  }
  // An invalid byte inside a string reads as U+FFFD once the line is repaired.
  auto r = protocol::parse_request(protocol::repair_line("{\"method\":\"a\xFF\"}"));
  ASSERT_TRUE(std::holds_alternative<protocol::RequestLine>(r));
  EXPECT_EQ(std::get<protocol::RequestLine>(r).method, "a\xEF\xBF\xBD");
}

}  // namespace

}  // namespace protocol_test
