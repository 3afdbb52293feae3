#pragma once
// Column reads shared by the graph row loaders: text columns must hold TEXT in valid UTF-8,
// and list loaders leave an unreadable row out and stop quietly at a failing step.
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/sqlite.hpp"
#include "util/result.hpp"
#include "util/utf8.hpp"

namespace tes::rows {

// A required text column: TEXT holding valid UTF-8; anything else fails the row.
inline Result<std::string> text_at(const db::Statement& row, int column) {
  std::string text = TRY(row.get<std::string>(column));
  if (!is_utf8(text))
    return fail("Invalid UTF-8 text at index: " + std::to_string(column) + ", name: " +
                row.column_name(column));
  return text;
}

// An optional text column: NULL is absent, otherwise as `text_at`.
inline Result<std::optional<std::string>> opt_text_at(const db::Statement& row, int column) {
  if (row.column_type(column) == SQLITE_NULL) return std::optional<std::string>{};
  return std::optional<std::string>(TRY(text_at(row, column)));
}

// Every readable row of a prepared, bound statement mapped by `read`; an unreadable row is
// left out and a failing step ends the list with the rows read so far.
template <class F>
auto readable_rows(db::Statement& stmt, F&& read) {
  std::vector<typename std::invoke_result_t<F, const db::Statement&>::value_type> out;
  while (true) {
    auto more = stmt.step();
    if (!more || !*more) break;
    if (auto item = read(static_cast<const db::Statement&>(stmt))) out.push_back(std::move(*item));
  }
  return out;
}

}  // namespace tes::rows
