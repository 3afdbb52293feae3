/*
 * Walks a record's field table to read, write and convert the record without knowing its type: the
 * record comes as a void pointer, and each field's function pointers reach the member and its
 * codec. make_table_info prepares the keys and their hash order once for all walks. Codecs of
 * nested records and lists call back into these walkers. A failed read returns false and may leave
 * the record partly filled.
 */
#include "records/field_table.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/key_order.hpp"
#include "json/reader.hpp"
#include "json/value.hpp"
#include "json/write.hpp"

namespace tes::records {

namespace {

// Asked only about array elements. An Optional field is left out although it has a fill, so its
// missing key gives none while its missing element is an error.
bool may_end_early(Presence p) { return p == Presence::Defaulted || p == Presence::OptionalDefaulted; }

std::string invalid_length(std::size_t position, std::string_view expected) {
  return "invalid length " + std::to_string(position) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

}  // namespace

// Searches in a circle from `first`: with four fields and first = 3 the order is 3, 0, 1, 2. A
// reader that passes the field after its last match finds an in-order key at the first step, and a
// key out of order is still compared with every field.
std::size_t TableInfo::match(std::string_view key, std::size_t first) const {
  const std::size_t n = fields.size();
  for (std::size_t step = 0; step < n; ++step) {
    const std::size_t i = first + step < n ? first + step : first + step - n;
    const auto& k = fields[i].key;
    if (k.size() == key.size() && std::memcmp(k.data(), key.data(), k.size()) == 0) return i;
  }
  return n;
}

std::uint64_t TableInfo::fields_named(std::initializer_list<std::string_view> keys) const {
  std::uint64_t bits = 0;
  for (std::string_view key : keys)
    if (const std::size_t i = match(key); i < fields.size()) bits |= std::uint64_t{1} << i;
  return bits;
}

namespace detail {

TableInfo make_table_info(std::string_view name, std::vector<FieldDef> fields) {
  // The walkers keep one bit per field in a 64-bit mask, and a shift by 64 or more would be
  // undefined.
  if (fields.size() > 64) throw std::logic_error("a record table holds at most 64 fields");
  // A qualified type name (tes::NodeLink) names the record by its last part.
  if (auto colons = name.rfind("::"); colons != std::string_view::npos) name.remove_prefix(colons + 2);
  TableInfo t;
  t.name = std::string(name);
  t.expecting = "struct " + t.name;
  t.length = t.expecting + " with " + std::to_string(fields.size()) + (fields.size() == 1 ? " element" : " elements");
  t.fields = std::move(fields);
  for (const FieldDef& f : t.fields) {
    json::append_string(t.quoted_keys.emplace_back(), f.key);
    t.compact_openings.push_back("," + t.quoted_keys.back() + ":");
  }
  t.hash_order.resize(t.fields.size());
  std::iota(t.hash_order.begin(), t.hash_order.end(), std::uint8_t{0});
  // For the keys id, edgeId, paramDefId, value, isEnabled the resulting order is 1, 0, 4, 2, 3.
  std::stable_sort(t.hash_order.begin(), t.hash_order.end(),
                   [&](std::uint8_t a, std::uint8_t b) { return t.fields[a].key < t.fields[b].key; });
  return t;
}

// ---------------------------------------------------------------- pull reader

bool read_record(json::Reader& r, const TableInfo& t, void* record) {
  json::Reader::Form form;
  if (!r.begin_record(t.expecting, form)) return false;
  const std::size_t n = t.fields.size();

  if (form == json::Reader::Form::Array) {
    bool ended = false;
    for (std::size_t i = 0; i < n; ++i) {
      const FieldDef& f = t.fields[i];
      if (!ended) {
        bool more;
        if (!r.next_element(more)) return false;
        ended = !more;
      }
      if (!ended) {
        if (!f.read(r, f, record)) return false;
      } else if (may_end_early(f.presence)) {
        f.fill(f.at(record));
      } else {
        return r.data_error(invalid_length(i, t.length));
      }
    }
    // When every field had an element, the array's end is still ahead and must be consumed; when
    // the array ended early, next_element has already met it.
    return ended || r.end_array_form();
  }

  std::uint64_t seen = 0;
  std::string_view key;
  bool more;
  std::size_t next = 0;  // the field after the last one matched
  while (true) {
    if (!r.next_key(key, more)) return false;
    if (!more) break;
    const std::size_t i = t.match(key, next);
    if (i == n) {
      if (!r.expect_colon() || !r.skip_value()) return false;
      continue;
    }
    const std::uint64_t bit = std::uint64_t{1} << i;
    // Checked before the value is read, so the first value is not overwritten. Repeats of unknown
    // keys go unnoticed here, and record_from_value accepts repeats of known ones.
    if (seen & bit) return r.record_error("duplicate field `" + std::string(key) + "`");
    const FieldDef& f = t.fields[i];
    if (!r.expect_colon() || !f.read(r, f, record)) return false;
    seen |= bit;
    next = i + 1 < n ? i + 1 : 0;
  }
  // Runs after the whole object is read, so an error in a present value comes before a missing
  // key; of several missing required keys, the first in declaration order is named.
  for (std::size_t i = 0; i < n; ++i) {
    if (seen & (std::uint64_t{1} << i)) continue;
    const FieldDef& f = t.fields[i];
    if (f.presence == Presence::Required) return r.data_error(missing_field(f.key));
    f.fill(f.at(record));
  }
  return true;
}

// ---------------------------------------------------------------- value tree

bool record_from_value(const json::Value& v, const TableInfo& t, void* record, std::string& error) {
  const std::size_t n = t.fields.size();

  if (const json::Array* items = v.as_array()) {
    for (std::size_t i = 0; i < n; ++i) {
      const FieldDef& f = t.fields[i];
      if (i < items->size()) {
        if (!f.ops->from_value((*items)[i], f.at(record), error)) return false;
      } else if (may_end_early(f.presence)) {
        f.fill(f.at(record));
      } else {
        error = invalid_length(i, t.length);
        return false;
      }
    }
    // Surplus elements are looked at last, so a bad element among the first n is reported instead.
    // Six elements for four fields give "invalid length 6, expected fewer elements in array".
    if (items->size() > n) {
      error = invalid_length(items->size(), "fewer elements in array");
      return false;
    }
    return true;
  }

  const json::Object* members = v.as_object();
  if (!members) return type_error(v, t.expecting, error);

  // Members are visited in key order; of repeated keys the last one counts.
  std::vector<const json::Member*> order;
  // Sorting pointers leaves the const tree as it is. The order also decides which of several bad
  // members is reported: the first by key, not by position.
  order.reserve(members->size());
  for (const auto& m : *members) order.push_back(&m);
  json::order_by_key(order, [](const json::Member* m) -> const std::string& { return m->first; });
  std::uint64_t seen = 0;
  for (const json::Member* member : order) {
    const std::size_t i = t.match(member->first);
    if (i == n) continue;
    const FieldDef& f = t.fields[i];
    if (!f.ops->from_value(member->second, f.at(record), error)) return false;
    seen |= std::uint64_t{1} << i;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (seen & (std::uint64_t{1} << i)) continue;
    const FieldDef& f = t.fields[i];
    if (f.presence == Presence::Required) {
      error = missing_field(f.key);
      return false;
    }
    f.fill(f.at(record));
  }
  return true;
}

// Returns false in every case, so a caller can set the message and fail in one statement.
bool type_error(const json::Value& v, std::string_view expected, std::string& error) {
  error = json::invalid_type_message(json::found_value(v), expected);
  return false;
}

bool string_from_value(const json::Value& v, std::string& out, std::string& error) {
  const std::string* s = v.as_string();
  if (!s) return type_error(v, "a string", error);
  out = *s;
  return true;
}

bool f64_from_value(const json::Value& v, double& out, std::string& error) {
  return json::to_f64(v, out, "f64", error);
}

bool i64_from_value(const json::Value& v, std::int64_t& out, std::string& error) {
  return json::to_i64(v, out, "i64", error);
}

// `expected` is a parameter because the u64 and Usize codecs share this function and differ in the
// name shown in errors.
bool u64_from_value(const json::Value& v, std::uint64_t& out, std::string_view expected, std::string& error) {
  return json::to_unsigned(v, out, std::numeric_limits<std::uint64_t>::max(), expected, error);
}

bool u32_from_value(const json::Value& v, std::uint32_t& out, std::string& error) {
  std::uint64_t wide;
  // The limit passed here is what keeps the cast below lossless; `out` is untouched on failure.
  if (!json::to_unsigned(v, wide, std::numeric_limits<std::uint32_t>::max(), "u32", error)) return false;
  out = static_cast<std::uint32_t>(wide);
  return true;
}

bool bool_from_value(const json::Value& v, bool& out, std::string& error) {
  const bool* b = v.as_bool();
  if (!b) return type_error(v, "a boolean", error);
  out = *b;
  return true;
}

// ---------------------------------------------------------------- writers

void write_record(json::Writer& w, const TableInfo& t, const void* record) {
  // Every field is written, an empty optional as null, so a record's text has the same keys
  // whatever its values.
  w.begin_object();
  const bool compact = w.style() == json::Style::Compact;
  for (std::size_t i = 0; i < t.fields.size(); ++i) {
    const FieldDef& f = t.fields[i];
    if (compact) w.compact_member(t.compact_openings[i]);
    else w.quoted_key(t.quoted_keys[i]);
    f.write(w, f, record);
  }
  w.end_object();
}

void write_record_hash(json::Writer& w, const TableInfo& t, const void* record, std::uint64_t skip) {
  w.begin_object();
  const bool compact = w.style() == json::Style::Compact;
  for (std::uint8_t i : t.hash_order) {
    // The shift binds before the &, so this tests bit i. The mask covers this record alone: nested
    // records are written through their codec, which skips nothing.
    if (skip >> i & 1) continue;
    if (compact) w.compact_member(t.compact_openings[i]);
    else w.quoted_key(t.quoted_keys[i]);
    const FieldDef& f = t.fields[i];
    f.write_hash(w, f, record);
  }
  w.end_object();
}

json::Value record_to_value(const TableInfo& t, const void* record) {
  json::Object members;
  members.reserve(t.fields.size());
  // Keeps declaration order; to_hash_value reorders the finished tree.
  for (const FieldDef& f : t.fields) members.emplace_back(std::string(f.key), f.ops->to_value(f.at(record)));
  return json::Value(std::move(members));
}

}  // namespace detail

}  // namespace tes::records
