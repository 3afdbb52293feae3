// libFuzzer target: the pull reader, the skipper and a record read through its field table.
// Checks, besides the sanitizers: the skipper accepts exactly what the value reader accepts
// (the nesting limit aside) and fails with the same error; positions lie inside the text;
// what is read and written again reads back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/reader.hpp"
#include "json/write.hpp"
#include "records/field_table.hpp"

namespace {

using tes::json::Value;
using tes::records::Table;

struct Inner {
  double x = 0;
  std::optional<std::string> label;
  static const Table<Inner>& table();
  friend bool operator==(const Inner&, const Inner&) = default;
};
TES_RECORD_TABLE(Inner, req("x", &R::x), opt("label", &R::label));

struct Outer {
  std::string id;
  std::int64_t n = 0;
  std::uint32_t small = 0;
  tes::records::Usize count;
  bool flag = false;
  std::vector<Inner> items;
  std::vector<std::string> tags;
  std::optional<Value> data;
  std::optional<Inner> extra;
  static const Table<Outer>& table();
  friend bool operator==(const Outer&, const Outer&) = default;
};
TES_RECORD_TABLE(Outer, req("id", &R::id), req("n", &R::n), req("small", &R::small), def("count", &R::count),
                 req("flag", &R::flag), req("items", &R::items), def("tags", &R::tags), opt_def("data", &R::data),
                 opt_def("extra", &R::extra));

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

void check_position(const tes::json::ReadError& e, std::string_view text) {
  check(e.line >= 1, "line from 1");
  check(e.column <= text.size(), "column inside the text");
  check(!e.message.empty(), "message");
  (void)e.display();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto parsed = tes::json::parse_value(text);
  tes::json::Reader skipper(text);
  const bool skipped = skipper.skip_value() && skipper.finish();
  if (parsed) {
    check(skipped, "skip accepts what parses");
    std::string compact = tes::json::to_compact(*parsed);
    auto again = tes::json::parse_value(compact);
    check(again.has_value(), "written value reads back");
    check(*again == *parsed, "written value reads back the same");
  } else {
    check_position(parsed.error(), text);
    if (parsed.error().message != "recursion limit exceeded") {
      check(!skipped, "skip refuses what does not parse");
      const auto& a = parsed.error();
      const auto& b = skipper.error();
      check(a.message == b.message && a.line == b.line && a.column == b.column, "skip fails with the same error");
    }
  }

  auto record = tes::records::read_document<Outer>(text);
  if (record) {
    std::string written = tes::records::to_text(*record);
    auto back = tes::records::read_document<Outer>(written);
    check(back.has_value(), "written record reads back");
    check(*back == *record, "written record reads back the same");
    auto tree = tes::records::from_value<Outer>(tes::records::to_value(*record));
    check(tree.has_value() && *tree == *record, "value tree of a record reads back");
  } else {
    check_position(record.error(), text);
  }

  if (parsed) {
    // The tree frame must not fail differently from how it is told to: any failure is text.
    auto tree = tes::records::from_value<Outer>(*parsed);
    if (!tree) check(!tree.error().empty(), "tree error text");
  }
  return 0;
}
