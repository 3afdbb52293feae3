#pragma once
// A free JSON value: unsigned, signed and floating numbers kept apart; object members
// kept in the order they were read (a key-ordered form is made where a form asks for it).
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tes::json {

struct Value;
using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;
using Object = std::vector<Member>;

enum class Kind { Null, Bool, UInt, Int, Float, String, Array, Object };

struct Value {
  // Order matches Kind.
  using Data = std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object>;
  Data data{nullptr};

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data(b) {}
  Value(std::uint64_t u) : data(u) {}
  // A non-negative signed number is held as unsigned, as a reader would hold it.
  Value(std::int64_t i) {
    if (i >= 0) data = static_cast<std::uint64_t>(i);
    else data = i;
  }
  Value(int i) : Value(static_cast<std::int64_t>(i)) {}
  Value(unsigned u) : data(static_cast<std::uint64_t>(u)) {}
  Value(double d) : data(d) {}
  Value(std::string s) : data(std::move(s)) {}
  Value(std::string_view s) : data(std::string(s)) {}
  Value(const char* s) : data(std::string(s)) {}
  Value(Array a) : data(std::move(a)) {}
  Value(Object o) : data(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(data.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_number() const { return kind() == Kind::UInt || kind() == Kind::Int || kind() == Kind::Float; }

  const bool* as_bool() const { return std::get_if<bool>(&data); }
  const std::string* as_string() const { return std::get_if<std::string>(&data); }
  const Array* as_array() const { return std::get_if<Array>(&data); }
  const Object* as_object() const { return std::get_if<Object>(&data); }
  Array* as_array() { return std::get_if<Array>(&data); }
  Object* as_object() { return std::get_if<Object>(&data); }

  // First member with this key, or null when absent or not an object.
  const Value* find(std::string_view key) const {
    if (auto* o = as_object())
      for (auto& [k, v] : *o)
        if (k == key) return &v;
    return nullptr;
  }

  friend bool operator==(const Value&, const Value&) = default;
};

}  // namespace tes::json
