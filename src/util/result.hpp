#pragma once
// Errors cross every boundary as text: a Result holds a value or the error text. A Result
// cannot be dropped unseen: a caller handles it, passes it on with TRY, or discards it
// with (void) where the failure does not matter.
#include <expected>
#include <string>
#include <type_traits>
#include <utility>

namespace tes {

template <class T>
class [[nodiscard]] Result : public std::expected<T, std::string> {
 public:
  using Base = std::expected<T, std::string>;
  using Base::Base;
  Result() = default;
  Result(const Base& other) : Base(other) {}
  Result(Base&& other) : Base(std::move(other)) {}

  // Compares as the expected value it is: with another Result, a value or an unexpected.
  template <class Other>
  friend bool operator==(const Result& a, const Other& b) {
    if constexpr (std::is_same_v<Other, Result>) return static_cast<const Base&>(a) == static_cast<const Base&>(b);
    else return static_cast<const Base&>(a) == b;
  }
};

using Status = Result<void>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

}  // namespace tes

// Early return of the error text; otherwise the expression's value (or nothing for Status).
#define TRY(...)                                                                                         \
  ({                                                                                                     \
    auto tes_try_result_ = (__VA_ARGS__);                                                                \
    if (!tes_try_result_) return ::std::unexpected<::std::string>(::std::move(tes_try_result_).error()); \
    ::std::move(tes_try_result_).value();                                                                \
  })
