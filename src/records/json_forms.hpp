#pragma once
// The named JSON forms of a record, each a thin call into its field table:
//   serialize_<name>_text   compact text of a command answer (fresh buffer)
//   serialize_<name>_http   the same compact text appended to a response body
//   serialize_<name>_value  the hash value: objects ordered by key
//   decode_<name>_json      one record at the reader's position, object or array form
//   decode_<name>_list_json a JSON array of records at the reader's position
// Whole texts (graph files, JSON columns) go through records::decode_json<T>.
#include <string>
#include <string_view>
#include <vector>

#include "json/reader.hpp"
#include "json/value.hpp"
#include "records/field_table.hpp"

namespace tes {

// "struct <Record>": what a reader names as expected when a record is neither an object
// nor an array.
template <records::Record R>
std::string_view record_expectation_text() {
  return R::table().expecting;
}

}  // namespace tes

#define TES_JSON_READERS(Type, name)                                                  \
  inline bool decode_##name##_json(::tes::json::Reader& reader, Type& out) {          \
    return ::tes::records::read(reader, out);                                         \
  }                                                                                   \
  inline bool decode_##name##_list_json(::tes::json::Reader& reader,                  \
                                        std::vector<Type>& out) {                     \
    return ::tes::records::read(reader, out);                                         \
  }

#define TES_JSON_TEXT_WRITERS(Type, name)                                             \
  inline std::string serialize_##name##_text(const Type& record) {                    \
    return ::tes::records::to_text(record);                                           \
  }                                                                                   \
  inline void serialize_##name##_http(const Type& record, std::string& body) {        \
    ::tes::records::append_text(body, record);                                        \
  }

#define TES_JSON_VALUE_WRITER(Type, name)                                             \
  inline ::tes::json::Value serialize_##name##_value(const Type& record) {            \
    return ::tes::records::to_hash_value(record);                                     \
  }

// Field number of an object key (exact bytes), one past the last field for any other.
#define TES_KEY_MATCHER(Type, name)                                                   \
  inline std::size_t match_##name##_key(std::string_view key) {                       \
    return Type::table().match(key);                                                  \
  }
