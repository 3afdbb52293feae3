#pragma once
// URL query strings read into the routes' query records. The query is decoded as a
// form-encoded list of pairs and each pair matched against the record's field table by
// its exact key; a query that does not fit is refused with 400 before the handler runs.
//
// A query record is a plain struct with a field table whose fields are texts
// (std::string, std::optional<std::string>) or booleans (std::optional<bool>); req()
// marks a required key, opt() an optional one. A text never fails; a boolean must be
// exactly "true" or "false".
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http_readers/body_frame.hpp"
#include "net/http_message.hpp"
#include "records/field_table.hpp"

namespace tes::http_readers {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// Split at "&" (empty parts skipped) and at each part's first "="; in key and value "+"
// becomes a blank, then "%XX" its byte; the bytes are read as UTF-8 with U+FFFD for every
// ill-formed sequence. Never fails.
QueryPairs decode_query_pairs(std::string_view query);

struct QueryError {
  std::string message;
  // The key of the failing value; empty for the record's own errors (missing, duplicate).
  std::string key;
  // "{key}: {message}", or the message alone; queries carry no position.
  std::string display() const;
};

// 400 "Failed to deserialize query string: " and the error display.
Rejection query_error(const QueryError& error);

namespace detail {
bool read_query_record(const records::TableInfo& table, const QueryPairs& pairs, void* record, QueryError& error);
}  // namespace detail

template <records::Record Q>
std::expected<Q, QueryError> read_query(std::string_view query) {
  Q out{};
  QueryError error;
  if (!detail::read_query_record(Q::table(), decode_query_pairs(query), &out, error))
    return std::unexpected(std::move(error));
  return out;
}

// The query of a request target (none reads as the empty query) as a Q, or the rejection.
template <records::Record Q>
std::expected<Q, Rejection> extract_query(std::optional<std::string_view> query) {
  auto read = read_query<Q>(query.value_or(std::string_view{}));
  if (!read) return std::unexpected(query_error(read.error()));
  return std::move(*read);
}

template <records::Record Q>
std::expected<Q, Rejection> extract_query(const net::HttpRequest& request) {
  return extract_query<Q>(request.query());
}

}  // namespace tes::http_readers
