/*
 * Turns a query string into a record in two stages. The text is split and decoded into pairs, then
 * each pair is matched by key to a field of the record's table and written through that field's
 * operations; a last loop deals with the fields that no pair filled. The first problem ends the
 * reading.
 */
#include "http_readers/query_reader.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "http_readers/body_frame.hpp"
#include "json/value.hpp"
#include "records/field_table.hpp"
#include "util/percent.hpp"
#include "util/utf8.hpp"

namespace tes::http_readers {

namespace {

// The plus signs must go before the percent step: `a%2Bb+c` gives `a+b c`, while the other order
// would turn the decoded plus into a blank as well.
std::string decode_component(std::string_view text) {
  std::string plus_as_blank(text);
  for (char& c : plus_as_blank)
    if (c == '+') c = ' ';
  return utf8_lossy(percent_decode(plus_as_blank));
}

enum class QueryKind { Text, Boolean };

// The address of the operations table tells the field's type. Another type is a mistake in the
// record's table, not in the request, hence the exception.
QueryKind kind_of(const records::FieldDef& f) {
  using records::value_ops;
  if (f.ops == &value_ops<std::string> || f.ops == &value_ops<std::optional<std::string>>) return QueryKind::Text;
  if (f.ops == &value_ops<bool> || f.ops == &value_ops<std::optional<bool>>) return QueryKind::Boolean;
  throw std::logic_error("a query field is a text or a boolean");
}

}  // namespace

QueryPairs decode_query_pairs(std::string_view query) {
  QueryPairs pairs;
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (part.empty()) continue;
    auto eq = part.find('=');
    // Without `=` the whole part is the key and the value is empty; `a=b=c` gives the key `a` and
    // the value `b=c`.
    std::string_view key = part.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1);
    pairs.emplace_back(decode_component(key), decode_component(value));
  }
  return pairs;
}

std::string QueryError::display() const {
  if (key.empty()) return message;
  return key + ": " + message;
}

Rejection query_error(const QueryError& error) {
  return {400, "Failed to deserialize query string: " + error.display()};
}

namespace detail {

bool read_query_record(const records::TableInfo& table, const QueryPairs& pairs, void* record, QueryError& error) {
  const std::size_t n = table.fields.size();
  // One bit for each field index, so a table can have at most 64 fields.
  std::uint64_t seen = 0;
  std::string unused;
  for (const auto& [key, value] : pairs) {
    const std::size_t i = table.match(key);
    // A key that the table lacks gives n; such pairs are skipped, even when repeated.
    if (i == n) continue;
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (seen & bit) {
      error = {"duplicate field `" + key + "`", {}};
      return false;
    }
    const records::FieldDef& f = table.fields[i];
    if (kind_of(f) == QueryKind::Text) {
      f.ops->from_value(json::Value(value), f.at(record), unused);
    } else if (value == "true" || value == "false") {
      f.ops->from_value(json::Value(value == "true"), f.at(record), unused);
    } else {
      error = {"provided string was not `true` or `false`", key};
      return false;
    }
    seen |= bit;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (seen & (std::uint64_t{1} << i)) continue;
    const records::FieldDef& f = table.fields[i];
    if (f.presence == records::Presence::Required) {
      error = {"missing field `" + std::string(f.key) + "`", {}};
      return false;
    }
    f.fill(f.at(record));
  }
  return true;
}

}  // namespace detail

}  // namespace tes::http_readers
