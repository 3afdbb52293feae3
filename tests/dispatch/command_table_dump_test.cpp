// The command table's names and argument keys as the web interface's wrapper test reads them:
// web/src/api/commandTable.json must equal the live table. To rewrite the file after a change
// to the table, run this test with TESSARIN_WRITE_COMMAND_TABLE=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "dispatch/command_row.hpp"
#include "dispatch/dispatch.hpp"
#include "json/write.hpp"
#include "support/temp_dir.hpp"

namespace tes::dispatch {
namespace {

std::string_view kind_name(ParamKind kind) {
  switch (kind) {
    case ParamKind::Text:
      return "text";
    case ParamKind::OptionalText:
      return "optional_text";
    case ParamKind::Boolean:
      return "boolean";
    case ParamKind::SignedInteger:
      return "signed_integer";
    case ParamKind::UnsignedInteger:
      return "unsigned_integer";
    case ParamKind::OptionalFloat:
      return "optional_float";
    case ParamKind::PositionList:
      return "position_list";
    case ParamKind::ByteList:
      return "byte_list";
    case ParamKind::Record:
      return "record";
    case ParamKind::State:
      return "state";
  }
  return "unknown";
}

// One command a line, in table order; injected states are not arguments and are left out.
std::string table_dump() {
  std::string out = "[\n";
  bool first = true;
  for (const auto& row : command_table()) {
    if (!first) out += ",\n";
    first = false;
    out += "  ";
    json::Writer w(out);
    w.begin_object();
    w.key("name");
    w.string(row.name);
    w.key("args");
    w.begin_array();
    for (const auto& param : row.params) {
      if (param.kind == ParamKind::State) continue;
      w.begin_object();
      w.key("key");
      w.string(param.key);
      w.key("kind");
      w.string(kind_name(param.kind));
      if (param.kind == ParamKind::Record) {
        w.key("type");
        w.string(param.type);
      }
      w.end_object();
    }
    w.end_array();
    w.end_object();
  }
  out += "\n]\n";
  return out;
}

TEST(CommandTableDump, WebCopyEqualsTheLiveTable) {
  const auto path = std::filesystem::path(TESSARIN_WEB_DIR) / "src" / "api" / "commandTable.json";
  const std::string live = table_dump();
  if (std::getenv("TESSARIN_WRITE_COMMAND_TABLE")) test::write_file(path, live);
  EXPECT_EQ(test::read_file(path), live)
      << path << " is out of date: rerun this test with TESSARIN_WRITE_COMMAND_TABLE=1 to rewrite it";
}

}  // namespace
}  // namespace tes::dispatch
