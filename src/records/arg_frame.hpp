#pragma once
// Command arguments: the dispatch layer hands each argument's parsed JSON value to one of
// these readers before a command body runs. A record is read in its object form or its
// array form, chosen by the value's kind; lists, plain kinds and free values the same way,
// all through the records' field tables. The error is the bare reader text (no position,
// no path); the dispatch layer wraps it with the argument key and the command name.
#include <vector>

#include "json/value.hpp"
#include "records/field_table.hpp"
#include "util/result.hpp"

namespace tes {

template <class T>
Result<T> decode_argument(const json::Value& value) {
  return records::from_value<T>(value);
}

}  // namespace tes

// decode_<name>_value: a record argument (object or array form).
#define TES_ARGUMENT_READER(Type, name)                                           \
  inline ::tes::Result<Type> decode_##name##_value(const ::tes::json::Value& v) { \
    return ::tes::decode_argument<Type>(v);                                       \
  }

// decode_<name>_list_value: a JSON array of records, element by element; the first
// failing element is the error, with no index.
#define TES_ARGUMENT_LIST_READER(Type, name)                                      \
  inline ::tes::Result<std::vector<Type>> decode_##name##_list_value(             \
      const ::tes::json::Value& v) {                                              \
    return ::tes::decode_argument<std::vector<Type>>(v);                          \
  }
