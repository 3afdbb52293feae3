#pragma once
// The text of OpenSSL's latest failure, for error answers.
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace tes {

// Empties this thread's OpenSSL error queue and answers the reason of its earliest entry
// ("certificate verify failed"), or the fallback when the queue was empty.
std::string take_openssl_error(std::string_view fallback);

// Success when an OpenSSL call answered 1; otherwise its failure as text.
Status openssl_check(int answer, std::string_view fallback);

}  // namespace tes
