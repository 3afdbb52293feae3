// libFuzzer target: a graph file read and imported into a project database (SQLite in memory),
// as opening a file does. Checks, besides the sanitizers: a failure to read names a line and
// column inside the text; a graph read is written and read again to the same document; one
// imported is exported again, with no more nodes, edges and regions than it had.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/graph_export.hpp"
#include "commands/graph_import.hpp"
#include "db/schema.hpp"
#include "db/sqlite.hpp"
#include "records/graph_export.hpp"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

// The line and column of "… at line L column C" lie inside the text.
void check_position(const std::string& error, std::string_view text) {
  auto at = error.rfind(" at line ");
  check(at != std::string::npos, "an error without its position");
  unsigned long line = 0, column = 0;
  check(std::sscanf(error.c_str() + at, " at line %lu column %lu", &line, &column) == 2, "an unreadable position");
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  check(line >= 1 && line <= lines, "an error's line outside the text");
  check(column <= text.size() + 1, "an error's column outside the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto graph = tes::decode_graph_export_json(text);
  if (!graph) {
    check_position(graph.error(), text);
    return 0;
  }
  auto again = tes::decode_graph_export_json(tes::serialize_graph_export_pretty(*graph));
  check(again.has_value(), "a graph written does not read again");
  check(*again == *graph, "a graph written reads again otherwise");

  static tes::db::Connection* conn = [] {
    auto opened = tes::db::Connection::open(":memory:");
    check(opened.has_value(), "open");
    auto* c = new tes::db::Connection(std::move(*opened));
    check(tes::db::init_schema(*c).has_value(), "schema");
    return c;
  }();
  if (!tes::import_graph_export(*conn, *graph)) return 0;
  auto exported = tes::build_graph_export(*conn);
  check(exported.has_value(), "an imported graph does not export");
  check(exported->nodes.size() <= graph->nodes.size() && exported->regions.size() <= graph->regions.size() &&
            exported->edges.size() <= graph->edges.size(),
        "an imported graph exports more than it had");
  return 0;
}
