#include "json/float_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tes::json {

namespace {

// Lays out the scientific text of the shortest digits ("-1.2345e+20").
void lay_out(std::string& out, std::string_view sci, ExponentSign sign) {
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const std::size_t e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos))
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exp = 0;
  std::string_view exp_text = sci.substr(e_pos + 1);
  if (exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp);

  const int n = static_cast<int>(digits.size());
  if (exp >= -5 && exp <= 15) {
    if (exp < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exp - 1), '0');
      out += digits;
    } else if (n <= exp + 1) {
      out += digits;
      out.append(static_cast<std::size_t>(exp + 1 - n), '0');
      out += ".0";
    } else {
      const auto whole = static_cast<std::size_t>(exp) + 1;
      out.append(digits, 0, whole);
      out += '.';
      out.append(digits, whole);
    }
    return;
  }
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits, 1);
  }
  out += 'e';
  if (exp < 0) out += '-';
  else if (sign == ExponentSign::Always) out += '+';
  out += std::to_string(std::abs(exp));
}

template <class F>
void append_text(std::string& out, F value, ExponentSign sign) {
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  char buf[64];
  auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
  lay_out(out, std::string_view(buf, static_cast<std::size_t>(end - buf)), sign);
}

}  // namespace

void append_float_text(std::string& out, double value, ExponentSign sign) { append_text(out, value, sign); }

void append_float_text(std::string& out, float value, ExponentSign sign) { append_text(out, value, sign); }

}  // namespace tes::json
