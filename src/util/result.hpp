#pragma once
// Errors cross every boundary as text: a Result holds a value or the error text.
#include <expected>
#include <string>
#include <utility>

namespace tes {

template <class T>
using Result = std::expected<T, std::string>;
using Status = Result<void>;

inline std::unexpected<std::string> fail(std::string message) {
  return std::unexpected<std::string>(std::move(message));
}

}  // namespace tes

// Early return of the error text; otherwise the expression's value (or nothing for Status).
#define TRY(...)                                                            \
  ({                                                                        \
    auto tes_try_result_ = (__VA_ARGS__);                                   \
    if (!tes_try_result_) return ::std::unexpected<::std::string>(          \
        ::std::move(tes_try_result_).error());                              \
    ::std::move(tes_try_result_).value();                                   \
  })
