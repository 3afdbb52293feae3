#pragma once
// Field tables: every record is a plain struct plus one table of its fields (JSON key,
// member, presence rule) in declaration order. All readers and writers walk that table:
//
//   read<T>(reader, out)      pull reader, object or array form, failing path kept
//   read_document<T>(text)    a whole text (request bodies): error with class, position, path
//   decode_json<T>(text)      a whole text (graph files, JSON columns): "msg at line L column C"
//   from_value<T>(value)      a parsed JSON value tree (command arguments): bare message
//   write<T>(writer, v), to_text<T>(v), to_pretty_text<T>(v)   compact / two-blank text
//   to_value<T>(v), to_hash_value<T>(v)                          value tree / key-ordered hash form
//   write_hash<T>(writer, v)  the compact text of the hash form, written without a value tree
//
// T may be a record, a list (std::vector), an optional, or a plain kind: std::string,
// double, float, std::int64_t, std::uint64_t, std::uint32_t, Usize, bool, json::Value.
//
// Declaring a record
// ------------------
//   // node_link.hpp
//   struct NodeLink {
//     std::string id;
//     std::string node_id;
//     std::string url;
//     std::optional<std::string> label;
//     static const records::Table<NodeLink>& table();
//   };
//
//   // node_link.cpp (one listing per record; R is the record type inside the macro)
//   TES_RECORD_TABLE(NodeLink,
//       req("id", &R::id),
//       req("nodeId", &R::node_id),
//       req("url", &R::url),
//       opt("label", &R::label));
//
// The macro names the record after the type: errors read "struct NodeLink" and
// "struct NodeLink with 4 elements". Keys must be string literals (they are kept as views).
// Field order is the declaration order: the order of the written keys, of the array form's
// elements and of the search for missing keys. At most 64 fields.
//
// Presence rules:
//   req(key, &R::m)            missing key: "missing field"; null refused; array element needed
//   opt(key, &R::m)            std::optional member: missing key or null give none; the
//                              array form still needs its element (null for none)
//   def(key, &R::m)            missing key, or left off the array's end: T{} (an empty list,
//   def(key, &R::m, v)         false, 0 ...), or v, or v() when v is callable; null refused
//   opt_def(key, &R::m)        std::optional member: missing, null or left off the array's
//                              end give none
//
// A member of another record type is read in either form and named by its "struct X";
// lists are std::vector<T>; a free JSON value is json::Value (objects kept ordered by key,
// the last of repeated keys winning), std::optional<json::Value> when null means none.
// Another value type joins by specialising records::Codec<T> (see the plain kinds below).
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <expected>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/reader.hpp"
#include "json/value.hpp"
#include "json/write.hpp"
#include "util/result.hpp"

namespace tes::records {

enum class Presence : std::uint8_t { Required, Optional, Defaulted, OptionalDefaulted };

// An unsigned 64-bit count named "usize" in errors (request counts such as a search limit).
struct Usize {
  std::uint64_t value = 0;
  Usize() = default;
  Usize(std::uint64_t v) : value(v) {}
  operator std::uint64_t() const { return value; }
  friend bool operator==(Usize, Usize) = default;
};

template <class T>
struct Codec;

// ---------------------------------------------------------------- erased field

// The hash form of a value: a codec's own write_hash where its hash form differs from its
// compact text (floats, free values, lists, records), else its compact text.
template <class T>
void write_hash_of(json::Writer& w, const T& v) {
  if constexpr (requires { Codec<T>::write_hash(w, v); }) Codec<T>::write_hash(w, v);
  else Codec<T>::write(w, v);
}

// Operations on one value of a type, through a pointer to it.
struct ValueOps {
  bool (*from_value)(const json::Value&, void* slot, std::string& error);
  json::Value (*to_value)(const void* slot);
};

template <class T>
inline constexpr ValueOps value_ops{
    [](const json::Value& v, void* s, std::string& e) { return Codec<T>::from_value(v, *static_cast<T*>(s), e); },
    [](const void* s) { return Codec<T>::to_value(*static_cast<const T*>(s)); },
};

struct FieldDef {
  std::string_view key;
  Presence presence = Presence::Required;
  const ValueOps* ops = nullptr;
  // The member's address in a record (the member pointer is kept in `member`).
  void* (*slot)(const FieldDef&, void* record) = nullptr;
  alignas(std::max_align_t) unsigned char member[2 * sizeof(void*)] = {};
  // Reads the member of a record from the reader, writes it as compact or indented text, and
  // writes its hash form: one call each for the member's address and its codec together, the
  // steps that record readers and writers repeat most.
  bool (*read)(json::Reader&, const FieldDef&, void* record) = nullptr;
  void (*write)(json::Writer&, const FieldDef&, const void* record) = nullptr;
  void (*write_hash)(json::Writer&, const FieldDef&, const void* record) = nullptr;
  // Gives the member its value for a missing key (not set for required fields).
  std::function<void(void* slot)> fill;

  void* at(void* record) const { return slot(*this, record); }
  const void* at(const void* record) const { return slot(*this, const_cast<void*>(record)); }
};

template <class R>
struct Field : FieldDef {};

struct TableInfo {
  std::string name;       // TesNode
  std::string expecting;  // struct TesNode
  std::string length;     // struct TesNode with 24 elements
  std::vector<FieldDef> fields;
  // Each field's key as written: quoted and escaped, in field order.
  std::vector<std::string> quoted_keys;
  // The same as a member's opening in compact text, with the comma before it and the colon
  // after it (Writer::compact_member).
  std::vector<std::string> compact_openings;
  // Field numbers ordered by key (bytes, a prefix first): the order of the hash form.
  std::vector<std::uint8_t> hash_order;

  // One bit per field (bit i for field i) of the fields with these keys.
  std::uint64_t fields_named(std::initializer_list<std::string_view> keys) const;

  // Field number of a key (exact bytes), or fields.size() for a key the record lacks. The
  // field numbered `first` is tried first: keys mostly come in declaration order.
  std::size_t match(std::string_view key, std::size_t first = 0) const;
};

template <class R>
class Table : public TableInfo {
 public:
  Table(std::string_view record_name, std::initializer_list<Field<R>> list);
};

template <class R>
concept Record = requires {
  { R::table() } -> std::same_as<const Table<R>&>;
};

namespace detail {

TableInfo make_table_info(std::string_view name, std::vector<FieldDef> fields);

template <class R, class T>
void* slot_of(const FieldDef& f, void* record) {
  T R::* m;
  std::memcpy(&m, f.member, sizeof m);
  return &(static_cast<R*>(record)->*m);
}

template <class R, class T>
bool read_member(json::Reader& r, const FieldDef& f, void* record) {
  T R::* m;
  std::memcpy(&m, f.member, sizeof m);
  return Codec<T>::read(r, static_cast<R*>(record)->*m);
}

template <class R, class T>
void write_member(json::Writer& w, const FieldDef& f, const void* record) {
  T R::* m;
  std::memcpy(&m, f.member, sizeof m);
  Codec<T>::write(w, static_cast<const R*>(record)->*m);
}

template <class R, class T>
void write_member_hash(json::Writer& w, const FieldDef& f, const void* record) {
  T R::* m;
  std::memcpy(&m, f.member, sizeof m);
  write_hash_of(w, static_cast<const R*>(record)->*m);
}

template <class R, class T>
Field<R> make_field(std::string_view key, T R::* m, Presence presence) {
  static_assert(sizeof(T R::*) <= sizeof(FieldDef::member));
  Field<R> f;
  f.key = key;
  f.presence = presence;
  f.ops = &value_ops<T>;
  f.slot = &slot_of<R, T>;
  f.read = &read_member<R, T>;
  f.write = &write_member<R, T>;
  f.write_hash = &write_member_hash<R, T>;
  std::memcpy(f.member, &m, sizeof m);
  return f;
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Record walkers shared by every record (field_table.cpp).
bool read_record(json::Reader& r, const TableInfo& t, void* record);
bool record_from_value(const json::Value& v, const TableInfo& t, void* record, std::string& error);
void write_record(json::Writer& w, const TableInfo& t, const void* record);
json::Value record_to_value(const TableInfo& t, const void* record);
// The hash form of a record, leaving out the fields whose bits are set in `skip` (see
// TableInfo::fields_named).
void write_record_hash(json::Writer& w, const TableInfo& t, const void* record, std::uint64_t skip = 0);

// Plain kinds from a value tree.
bool string_from_value(const json::Value& v, std::string& out, std::string& error);
bool f64_from_value(const json::Value& v, double& out, std::string& error);
bool i64_from_value(const json::Value& v, std::int64_t& out, std::string& error);
bool u64_from_value(const json::Value& v, std::uint64_t& out, std::string_view expected, std::string& error);
bool u32_from_value(const json::Value& v, std::uint32_t& out, std::string& error);
bool bool_from_value(const json::Value& v, bool& out, std::string& error);
// "invalid type: {found}, expected {expected}" for a held value.
bool type_error(const json::Value& v, std::string_view expected, std::string& error);

}  // namespace detail

template <class R>
Table<R>::Table(std::string_view record_name, std::initializer_list<Field<R>> list)
    : TableInfo(detail::make_table_info(record_name, std::vector<FieldDef>(list.begin(), list.end()))) {}

// ---------------------------------------------------------------- field makers

template <class R, class T>
Field<R> req(std::string_view key, T R::* m) {
  return detail::make_field(key, m, Presence::Required);
}

template <class R, class T>
Field<R> opt(std::string_view key, std::optional<T> R::* m) {
  auto f = detail::make_field(key, m, Presence::Optional);
  f.fill = [](void* s) { static_cast<std::optional<T>*>(s)->reset(); };
  return f;
}

template <class R, class T>
Field<R> opt_def(std::string_view key, std::optional<T> R::* m) {
  auto f = detail::make_field(key, m, Presence::OptionalDefaulted);
  f.fill = [](void* s) { static_cast<std::optional<T>*>(s)->reset(); };
  return f;
}

template <class R, class T>
Field<R> def(std::string_view key, T R::* m) {
  auto f = detail::make_field(key, m, Presence::Defaulted);
  f.fill = [](void* s) { *static_cast<T*>(s) = T{}; };
  return f;
}

template <class R, class T, class D>
Field<R> def(std::string_view key, T R::* m, D&& value) {
  auto f = detail::make_field(key, m, Presence::Defaulted);
  if constexpr (std::is_invocable_v<D>) {
    f.fill = [make = std::decay_t<D>(std::forward<D>(value))](void* s) { *static_cast<T*>(s) = T(make()); };
  } else {
    f.fill = [v = T(std::forward<D>(value))](void* s) { *static_cast<T*>(s) = v; };
  }
  return f;
}

// ---------------------------------------------------------------- codecs

template <>
struct Codec<std::string> {
  static std::string_view expected() { return "a string"; }
  static bool read(json::Reader& r, std::string& out) { return r.read_string(out); }
  static bool from_value(const json::Value& v, std::string& out, std::string& e) {
    return detail::string_from_value(v, out, e);
  }
  static void write(json::Writer& w, const std::string& v) { w.string(v); }
  static json::Value to_value(const std::string& v) { return json::Value(v); }
};

template <>
struct Codec<double> {
  static std::string_view expected() { return "f64"; }
  static bool read(json::Reader& r, double& out) { return r.read_f64(out); }
  static bool from_value(const json::Value& v, double& out, std::string& e) {
    return detail::f64_from_value(v, out, e);
  }
  static void write(json::Writer& w, double v) { w.f64(v); }
  static json::Value to_value(double v) { return json::Value(v); }
};

// A 32-bit float: read as a 64-bit number and narrowed; written with the fewest digits that
// give back the same 32-bit float, null when it is not finite.
template <>
struct Codec<float> {
  static std::string_view expected() { return "f32"; }
  static bool read(json::Reader& r, float& out) {
    double wide = 0;
    if (!r.read_f64(wide, "f32")) return false;
    out = static_cast<float>(wide);
    return true;
  }
  static bool from_value(const json::Value& v, float& out, std::string& e) {
    double wide = 0;
    if (!detail::f64_from_value(v, wide, e)) return false;
    out = static_cast<float>(wide);
    return true;
  }
  static void write(json::Writer& w, float v) { w.f32(v); }
  static json::Value to_value(float v) { return json::Value(static_cast<double>(v)); }
  // The hash form holds the widened value, as the value tree does.
  static void write_hash(json::Writer& w, float v) { w.f64(static_cast<double>(v)); }
};

template <>
struct Codec<std::int64_t> {
  static std::string_view expected() { return "i64"; }
  static bool read(json::Reader& r, std::int64_t& out) { return r.read_i64(out); }
  static bool from_value(const json::Value& v, std::int64_t& out, std::string& e) {
    return detail::i64_from_value(v, out, e);
  }
  static void write(json::Writer& w, std::int64_t v) { w.i64(v); }
  static json::Value to_value(std::int64_t v) { return json::Value(v); }
};

template <>
struct Codec<std::uint64_t> {
  static std::string_view expected() { return "u64"; }
  static bool read(json::Reader& r, std::uint64_t& out) { return r.read_u64(out); }
  static bool from_value(const json::Value& v, std::uint64_t& out, std::string& e) {
    return detail::u64_from_value(v, out, "u64", e);
  }
  static void write(json::Writer& w, std::uint64_t v) { w.u64(v); }
  static json::Value to_value(std::uint64_t v) { return json::Value(v); }
};

template <>
struct Codec<Usize> {
  static std::string_view expected() { return "usize"; }
  static bool read(json::Reader& r, Usize& out) { return r.read_u64(out.value, "usize"); }
  static bool from_value(const json::Value& v, Usize& out, std::string& e) {
    return detail::u64_from_value(v, out.value, "usize", e);
  }
  static void write(json::Writer& w, Usize v) { w.u64(v.value); }
  static json::Value to_value(Usize v) { return json::Value(v.value); }
};

template <>
struct Codec<std::uint32_t> {
  static std::string_view expected() { return "u32"; }
  static bool read(json::Reader& r, std::uint32_t& out) { return r.read_u32(out); }
  static bool from_value(const json::Value& v, std::uint32_t& out, std::string& e) {
    return detail::u32_from_value(v, out, e);
  }
  static void write(json::Writer& w, std::uint32_t v) { w.u64(v); }
  static json::Value to_value(std::uint32_t v) { return json::Value(std::uint64_t{v}); }
};

template <>
struct Codec<bool> {
  static std::string_view expected() { return "a boolean"; }
  static bool read(json::Reader& r, bool& out) { return r.read_bool(out); }
  static bool from_value(const json::Value& v, bool& out, std::string& e) { return detail::bool_from_value(v, out, e); }
  static void write(json::Writer& w, bool v) { w.boolean(v); }
  static json::Value to_value(bool v) { return json::Value(v); }
};

// A free JSON value: any value is accepted.
template <>
struct Codec<json::Value> {
  static bool read(json::Reader& r, json::Value& out) { return r.read_value(out); }
  static bool from_value(const json::Value& v, json::Value& out, std::string&) {
    out = v;
    return true;
  }
  static void write(json::Writer& w, const json::Value& v) { w.value(v); }
  static json::Value to_value(const json::Value& v) { return v; }
  static void write_hash(json::Writer& w, const json::Value& v) { w.hash_value(v); }
};

// null gives none; any other value is read as T.
template <class T>
struct Codec<std::optional<T>> {
  static std::string_view expected() { return Codec<T>::expected(); }
  static bool read(json::Reader& r, std::optional<T>& out) {
    bool was_null;
    if (!r.read_null_if_next(was_null)) return false;
    if (was_null) {
      out.reset();
      return true;
    }
    // emplace(T{}): clang 14 misjudges json::Value as not default-constructible.
    return Codec<T>::read(r, out.emplace(T{}));
  }
  static bool from_value(const json::Value& v, std::optional<T>& out, std::string& e) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    return Codec<T>::from_value(v, out.emplace(T{}), e);
  }
  static void write(json::Writer& w, const std::optional<T>& v) {
    if (v) Codec<T>::write(w, *v);
    else w.null();
  }
  static json::Value to_value(const std::optional<T>& v) { return v ? Codec<T>::to_value(*v) : json::Value(); }
  static void write_hash(json::Writer& w, const std::optional<T>& v) {
    if (v) write_hash_of(w, *v);
    else w.null();
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static std::string_view expected() { return "a sequence"; }
  static bool read(json::Reader& r, std::vector<T>& out) {
    if (!r.begin_array()) return false;
    out.clear();
    bool more;
    while (true) {
      if (!r.next_element(more)) return false;
      if (!more) return true;
      if (!Codec<T>::read(r, out.emplace_back())) return false;
    }
  }
  static bool from_value(const json::Value& v, std::vector<T>& out, std::string& e) {
    const json::Array* items = v.as_array();
    if (!items) return detail::type_error(v, "a sequence", e);
    out.clear();
    out.reserve(items->size());
    for (const auto& item : *items)
      if (!Codec<T>::from_value(item, out.emplace_back(), e)) return false;
    return true;
  }
  static void write(json::Writer& w, const std::vector<T>& v) {
    w.begin_array();
    for (const auto& item : v) Codec<T>::write(w, item);
    w.end_array();
  }
  static json::Value to_value(const std::vector<T>& v) {
    json::Array items;
    items.reserve(v.size());
    for (const auto& item : v) items.push_back(Codec<T>::to_value(item));
    return json::Value(std::move(items));
  }
  static void write_hash(json::Writer& w, const std::vector<T>& v) {
    w.begin_array();
    for (const auto& item : v) write_hash_of(w, item);
    w.end_array();
  }
};

template <Record R>
struct Codec<R> {
  static std::string_view expected() { return R::table().expecting; }
  static bool read(json::Reader& r, R& out) { return detail::read_record(r, R::table(), &out); }
  static bool from_value(const json::Value& v, R& out, std::string& e) {
    return detail::record_from_value(v, R::table(), &out, e);
  }
  static void write(json::Writer& w, const R& v) { detail::write_record(w, R::table(), &v); }
  static json::Value to_value(const R& v) { return detail::record_to_value(R::table(), &v); }
  static void write_hash(json::Writer& w, const R& v) { detail::write_record_hash(w, R::table(), &v); }
};

// ---------------------------------------------------------------- entry points

// Reads a T standing next in the reader (a record in either form, a list, a plain kind).
// The value is only complete when true is returned.
template <class T>
bool read(json::Reader& r, T& out) {
  return Codec<T>::read(r, out);
}

// A whole text as a T; only blanks may follow the value. With `count_skipped`, values under
// keys the records do not declare count against the nesting budget too.
template <class T>
std::expected<T, json::ReadError> read_document(std::string_view text, bool count_skipped = false) {
  json::Reader reader(text);
  if (count_skipped) reader.count_skipped_levels();
  T out{};
  if (!Codec<T>::read(reader, out) || !reader.finish()) return std::unexpected(reader.take_error());
  return out;
}

// A whole text as a T, the error as "{message} at line {line} column {column}".
template <class T>
Result<T> decode_json(std::string_view text) {
  auto result = read_document<T>(text);
  if (!result) return fail(result.error().text());
  return std::move(*result);
}

// A parsed value tree as a T; the error is the bare message (no position, no path).
template <class T>
Result<T> from_value(const json::Value& value) {
  T out{};
  std::string error;
  if (!Codec<T>::from_value(value, out, error)) return fail(std::move(error));
  return out;
}

template <class T>
void write(json::Writer& w, const T& value) {
  Codec<T>::write(w, value);
}

// Appends the compact text (response bodies build into their own buffer).
template <class T>
void append_text(std::string& out, const T& value) {
  json::Writer w(out, json::Style::Compact);
  Codec<T>::write(w, value);
}

// Compact text (command answers, JSON columns), in a buffer that starts at 128 bytes.
template <class T>
std::string to_text(const T& value) {
  std::string out;
  out.reserve(128);
  append_text(out, value);
  return out;
}

// Two-blank indented text (graph files, workspace files).
template <class T>
std::string to_pretty_text(const T& value) {
  std::string out;
  out.reserve(128);
  json::Writer w(out, json::Style::Pretty);
  Codec<T>::write(w, value);
  return out;
}

// The value tree, keys in declaration order.
template <class T>
json::Value to_value(const T& value) {
  return Codec<T>::to_value(value);
}

// The hash form: objects ordered by key, non-finite floats as null.
template <class T>
json::Value to_hash_value(const T& value) {
  return json::to_hash_form(Codec<T>::to_value(value));
}

// The compact text of the hash form, written straight from the record.
template <class T>
void write_hash(json::Writer& w, const T& value) {
  write_hash_of(w, value);
}

}  // namespace tes::records

// Defines Type::table() with the listed fields (see the header comment).
#define TES_RECORD_TABLE(Type, ...)                                            \
  const ::tes::records::Table<Type>& Type::table() {                           \
    using R = Type;                                                            \
    using namespace ::tes::records;                                            \
    static const ::tes::records::Table<Type> tes_table_(#Type, {__VA_ARGS__}); \
    return tes_table_;                                                         \
  }
