#pragma once
// Column tables: the stored form of a record, listed once beside its field table. Each entry
// names a column of the record's database table and the member kept in it; the order is the
// order in which every query selects the columns and every write binds them (db/column_rows
// writes the SQL column lists, numbered parameters, strict reads and binds from it).
//
//   // node.hpp, after the record
//   inline constexpr records::Columns kNodeLinkColumns{
//       records::col("id", &NodeLink::id),
//       records::col("node_id", &NodeLink::node_id),
//       records::col("url", &NodeLink::url),
//       records::col("label", &NodeLink::label)};
//
// Kinds:
//   col(name, &R::m)        the member's own kind: std::string (TEXT in valid UTF-8),
//                           double (REAL, or an INTEGER taken as a float), std::int64_t
//                           (INTEGER), bool (INTEGER, non-zero is true; written 1 or 0), or an
//                           std::optional of one of them (NULL is none)
//   json_col(name, &R::m)   the member's compact JSON text (its field table or codec); NULL or
//                           a text that does not decode read as none (an std::optional member)
//                           or as the empty value
//
// A part of the columns (an UPDATE's SET list, a write of some columns) is a mask of members:
// `kNodeColumns.mask(&TesNode::title, &TesNode::x)`; a member the table lacks does not compile.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace tes::records {

enum class ColumnKind : std::uint8_t { Plain, Json };

template <class R, class T, ColumnKind K>
struct Column {
  using record_type = R;
  using member_type = T;
  static constexpr ColumnKind kind = K;
  std::string_view name;
  T R::* member;
};

namespace detail {
template <class T>
inline constexpr bool is_plain_column = std::is_same_v<T, std::string> || std::is_same_v<T, double> ||
                                        std::is_same_v<T, std::int64_t> || std::is_same_v<T, bool>;
template <class T>
inline constexpr bool is_plain_column<std::optional<T>> = is_plain_column<T>;
}  // namespace detail

template <class R, class T>
  requires detail::is_plain_column<T>
constexpr Column<R, T, ColumnKind::Plain> col(std::string_view name, T R::* member) {
  return {name, member};
}

template <class R, class T>
constexpr Column<R, T, ColumnKind::Json> json_col(std::string_view name, T R::* member) {
  return {name, member};
}

// Bit k stands for column k.
using ColumnMask = std::uint64_t;

template <class First, class... Rest>
class Columns {
 public:
  using record_type = typename First::record_type;
  static_assert((std::is_same_v<typename Rest::record_type, record_type> && ...),
                "every column belongs to the same record");
  static constexpr std::size_t size = 1 + sizeof...(Rest);
  static_assert(size <= 64);
  static constexpr ColumnMask all = size == 64 ? ~ColumnMask{0} : (ColumnMask{1} << size) - 1;

  constexpr Columns(First first, Rest... rest) : columns_(first, rest...) {}

  const std::tuple<First, Rest...>& entries() const { return columns_; }

  // Calls f(column, k) for every column in table order.
  template <class F>
  constexpr void each(F&& f) const {
    std::apply(
        [&](const auto&... c) {
          std::size_t k = 0;
          (f(c, k++), ...);
        },
        columns_);
  }

  // The columns of the given members; a member without a column fails to compile.
  template <class... T>
  consteval ColumnMask mask(T record_type::*... members) const {
    return (bit_of(members) | ... | ColumnMask{0});
  }

 private:
  template <class T>
  consteval ColumnMask bit_of(T record_type::* member) const {
    ColumnMask bit = 0;
    each([&](const auto& c, std::size_t k) {
      if constexpr (std::is_same_v<typename std::decay_t<decltype(c)>::member_type, T>) {
        if (c.member == member) bit = ColumnMask{1} << k;
      }
    });
    if (bit == 0) throw "the member has no column";
    return bit;
  }

  std::tuple<First, Rest...> columns_;
};

}  // namespace tes::records
