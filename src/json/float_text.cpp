/*
 * Turns a float or double into decimal text appended to the caller's string. Zeros and whole
 * numbers below a limit are written directly; other values go through std::to_chars in scientific
 * form, and lay_out then rearranges those digits by their exponent. Both overloads share one
 * template, so a 32-bit float is printed from its own digits and not from those of its widened
 * double.
 */
#include "json/float_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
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
  char digit_room[32];
  std::size_t n = 0;
  // The point is dropped here and trailing zeros next, so 1.2345e+20 leaves the digits 12345 and
  // exp 20.
  for (char c : sci.substr(0, e_pos))
    if (c != '.') digit_room[n++] = c;
  while (n > 1 && digit_room[n - 1] == '0') --n;
  const std::string_view digits(digit_room, n);
  int exp = 0;
  std::string_view exp_text = sci.substr(e_pos + 1);
  if (exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp);

  const int count = static_cast<int>(n);
  if (exp >= -5 && exp <= 15) {
    // With exp -3 the digits 15 become 0.0015: two zeros, then the digits.
    if (exp < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exp - 1), '0');
      out += digits;
    } else if (count <= exp + 1) {
      // Digits 12 with exp 3 need two more zeros: 1200.0.
      out += digits;
      out.append(static_cast<std::size_t>(exp + 1 - count), '0');
      out += ".0";
    } else {
      // Digits 1234 with exp 1 split after two: 12.34.
      const auto whole = static_cast<std::size_t>(exp) + 1;
      out += digits.substr(0, whole);
      out += '.';
      out += digits.substr(whole);
    }
    return;
  }
  out += digits[0];
  if (n > 1) {
    out += '.';
    out += digits.substr(1);
  }
  out += 'e';
  if (exp < 0) out += '-';
  else if (sign == ExponentSign::Always) out += '+';
  char exp_room[8];
  out.append(exp_room, std::to_chars(exp_room, exp_room + sizeof exp_room, std::abs(exp)).ptr);
}

template <class F>
void append_text(std::string& out, F value, ExponentSign sign) {
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  // A whole number that the float's spacing keeps apart from its neighbours (below 10^15,
  // or 10^7 for a 32-bit float) has its integer's digits: its text and ".0", as the layout
  // below gives it.
  constexpr F kWholeLimit = sizeof(F) == sizeof(float) ? F(1e7) : F(1e15);
  // The limit also keeps the cast to int64_t in range.
  if (std::abs(value) < kWholeLimit && value == std::trunc(value)) {
    char room[24];
    out.append(room, std::to_chars(room, room + sizeof room, static_cast<std::int64_t>(value)).ptr);
    out += ".0";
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
