/*
 * Parses JSON text on demand: the caller asks a Reader for the value it expects next, or walks a
 * container with the begin, next_element and next_key calls, and the reads advance one cursor,
 * pos_. A failed read returns false and the first failure is kept with its message, path and
 * position, so callers only pass the false upwards. frames_ counts the items of the open
 * containers, path_ names the current place and budget_ bounds the depth; they have to move in
 * step. The free functions convert built Values and word type errors, and the Reader's number
 * reads go through them too.
 */
#include "json/reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <expected>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "json/float_text.hpp"
#include "json/key_order.hpp"
#include "json/value.hpp"
#include "util/byte_words.hpp"

namespace tes::json {

namespace {

// The message follows what was still owed when the text ended. kEofValue also serves inside a
// literal such as "tru" and behind a comma, even a comma in an object.
constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofList = "EOF while parsing a list";
constexpr std::string_view kEofObject = "EOF while parsing an object";
constexpr std::string_view kEofString = "EOF while parsing a string";

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Gives -1 for a byte that is no hex digit, which scan_hex4 turns into an error.
int hex_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects a code point up to 0x10FFFF that is no surrogate; scan_string checks that before it
// calls. U+20AC takes the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

// ---------------------------------------------------------------- texts

std::string display_path(const Path& path) {
  // Keys are joined by dots and an index sits directly on what precedes it: key a, index 2, key b
  // gives "a[2].b".
  if (path.empty()) return ".";
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto& seg = path[i];
    switch (seg.kind) {
      case PathSegment::Kind::Index:
        out += '[';
        out += std::to_string(seg.index);
        out += ']';
        break;
      case PathSegment::Kind::Key:
        if (i > 0) out += '.';
        out += seg.key;
        break;
      case PathSegment::Kind::Placeholder:
        if (i > 0) out += '.';
        out += '?';
        break;
    }
  }
  return out;
}

std::string ReadError::text() const {
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

std::string ReadError::display() const {
  // An empty path, or one of placeholders alone, names no place, so the text then stands without a
  // prefix.
  bool named = std::any_of(path.begin(), path.end(),
                           [](const PathSegment& s) { return s.kind != PathSegment::Kind::Placeholder; });
  return named ? display_path(path) + ": " + text() : text();
}

std::string found_float(double value) {
  std::string out = "floating point `";
  append_float_text(out, value, ExponentSign::MinusOnly);
  out += '`';
  return out;
}

std::string found_integer(std::int64_t value) { return "integer `" + std::to_string(value) + "`"; }

std::string found_integer(std::uint64_t value) { return "integer `" + std::to_string(value) + "`"; }

std::string found_string(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "string \"";
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u{";
          if (c >= 0x10) out += kHex[c >> 4];
          out += kHex[c & 0xF];
          out += '}';
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

std::string found_value(const Value& value) {
  switch (value.kind()) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return *value.as_bool() ? "boolean `true`" : "boolean `false`";
    case Kind::UInt:
      return found_integer(std::get<std::uint64_t>(value.data));
    case Kind::Int:
      return found_integer(std::get<std::int64_t>(value.data));
    case Kind::Float:
      return found_float(std::get<double>(value.data));
    case Kind::String:
      return found_string(*value.as_string());
    case Kind::Array:
      return "sequence";
    case Kind::Object:
      return "map";
  }
  return "null";
}

std::string invalid_type_message(std::string_view found, std::string_view expected) {
  std::string out = "invalid type: ";
  out += found;
  out += ", expected ";
  out += expected;
  return out;
}

std::string invalid_value_message(std::string_view found, std::string_view expected) {
  std::string out = "invalid value: ";
  out += found;
  out += ", expected ";
  out += expected;
  return out;
}

// Takes whole numbers as well as floats; an integer beyond 2^53 may be rounded to the nearest
// double. On failure `out` is left as it was and `error` holds the message.
bool to_f64(const Value& v, double& out, std::string_view expected, std::string& error) {
  switch (v.kind()) {
    case Kind::UInt:
      out = static_cast<double>(std::get<std::uint64_t>(v.data));
      return true;
    case Kind::Int:
      out = static_cast<double>(std::get<std::int64_t>(v.data));
      return true;
    case Kind::Float:
      out = std::get<double>(v.data);
      return true;
    default:
      error = invalid_type_message(found_value(v), expected);
      return false;
  }
}

bool to_i64(const Value& v, std::int64_t& out, std::string_view expected, std::string& error) {
  switch (v.kind()) {
    case Kind::UInt: {
      auto u = std::get<std::uint64_t>(v.data);
      // Tested before the cast: 9223372036854775808 is a whole number, so it is reported as an
      // invalid value and not as an invalid type.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        error = invalid_value_message(found_value(v), expected);
        return false;
      }
      out = static_cast<std::int64_t>(u);
      return true;
    }
    case Kind::Int:
      out = std::get<std::int64_t>(v.data);
      return true;
    default:
      error = invalid_type_message(found_value(v), expected);
      return false;
  }
}

bool to_unsigned(const Value& v, std::uint64_t& out, std::uint64_t max, std::string_view expected, std::string& error) {
  switch (v.kind()) {
    case Kind::UInt:
      out = std::get<std::uint64_t>(v.data);
      // `out` is already written when the range check fails, so callers may use it only after a
      // true result. With a max of 4294967295, the number 4294967296 falls through to the invalid
      // value message.
      if (out <= max) return true;
      [[fallthrough]];
    // Refused whatever its value: scan_number stores whole numbers from zero up as UInt and keeps
    // Int for negative ones.
    case Kind::Int:
      error = invalid_value_message(found_value(v), expected);
      return false;
    default:
      error = invalid_type_message(found_value(v), expected);
      return false;
  }
}

// ---------------------------------------------------------------- reader

Reader::Reader(std::string_view text) : text_(text) {}

bool Reader::fail(ErrorClass cls, std::string message, bool drop_pending) {
  // The first failure wins; a later one, raised while callers unwind, must not replace its message
  // or position. The result is false in both cases so that a caller can return it directly.
  if (failed_) return false;
  failed_ = true;
  error_.error_class = cls;
  error_.message = std::move(message);
  error_.path = path_;
  // Only the error's copy loses its last segment; path_ itself stays as it is.
  if (drop_pending && !error_.path.empty()) error_.path.pop_back();
  return false;
}

namespace {

// Line and column of the point after `count` bytes; `byte_counted` says that the point
// lies just behind an offending byte, which belongs to the line it stands on.
void locate(std::string_view text, std::size_t count, bool byte_counted, ReadError& err) {
  std::size_t scan_to = byte_counted && count > 0 ? count - 1 : count;
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < scan_to; ++i)
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  err.line = line;
  // Columns count bytes, so a two-byte character moves the column by two.
  err.column = count - line_start;
}

}  // namespace

bool Reader::syntax_error(std::string_view message) {
  if (failed_) return false;
  // Points at the byte under the cursor, counted from 1: in "[1 2]" the cursor stands at offset 3
  // and the column is 4. At the end of the text there is no such byte, and the text's length is
  // used.
  bool counted = !at_end();
  std::size_t point = counted ? pos_ + 1 : text_.size();
  fail(ErrorClass::Syntax, std::string(message), false);
  locate(text_, point, counted, error_);
  return false;
}

bool Reader::eof_error(std::string_view message) {
  if (failed_) return false;
  fail(ErrorClass::Syntax, std::string(message), false);
  locate(text_, text_.size(), false, error_);
  return false;
}

bool Reader::data_error(std::string message) {
  if (failed_) return false;
  fail(ErrorClass::Data, std::move(message), false);
  // The position is the number of bytes consumed so far. A wrong scalar has been read by then, so
  // the error lies just behind it; a wrong container has not been entered, so the error lies in
  // front of its bracket.
  locate(text_, pos_, false, error_);
  return false;
}

bool Reader::record_error(std::string message) {
  if (failed_) return false;
  fail(ErrorClass::Data, std::move(message), true);
  locate(text_, pos_, false, error_);
  return false;
}

Next Reader::peek() {
  // Blanks are consumed but the value is not, so peeking again gives the same answer. Only the
  // first byte is judged: "nul" still counts as Null, and scan_ident finds the fault.
  skip_blanks();
  if (at_end()) return Next::End;
  switch (cur()) {
    case 'n':
      return Next::Null;
    case 't':
      return Next::True;
    case 'f':
      return Next::False;
    case '"':
      return Next::String;
    case '[':
      return Next::Array;
    case '{':
      return Next::Object;
    case '-':
      return Next::Number;
    default:
      return is_digit(cur()) ? Next::Number : Next::Invalid;
  }
}

// Does not look at what follows the word: in "nullx" the x is left for the next check, such as the
// one in finish.
bool Reader::scan_ident(std::string_view word) {
  // The first byte was classified by peek().
  ++pos_;
  for (std::size_t i = 1; i < word.size(); ++i) {
    if (at_end()) return eof_error(kEofValue);
    if (text_[pos_] != word[i]) return syntax_error("expected ident");
    ++pos_;
  }
  return true;
}

bool Reader::scan_hex4(std::uint32_t& out) {
  // On success the cursor stands behind the fourth digit; the surrogate errors in scan_string step
  // back from there.
  out = 0;
  for (int i = 0; i < 4; ++i) {
    if (at_end()) return eof_error(kEofString);
    int d = hex_digit(cur());
    if (d < 0) return syntax_error("unexpected end of hex escape");
    out = out * 16 + static_cast<std::uint32_t>(d);
    ++pos_;
  }
  return true;
}

// The string grammar in one loop over the text, the reader's hot path: kept whole, beyond the
// complexity limit.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
bool Reader::scan_string(std::string_view& out) {
  ++pos_;  // opening quote
  // Without an escape the result is a view straight into text_. The first escape switches to
  // scratch_, and the view then lasts only until another string with an escape is scanned.
  const std::size_t start = pos_;
  bool copied = false;
  std::size_t run = start;  // start of the bytes not yet copied
  while (true) {
    // Plain ASCII eight bytes at a time; the byte steps below take the rest.
    for (std::uint64_t word; pos_ + sizeof word <= text_.size(); pos_ += sizeof word) {
      // memcpy allows the word to start at any address.
      std::memcpy(&word, text_.data() + pos_, sizeof word);
      // The word is not consumed: pos_ stays at its first byte and the steps below find the byte
      // that matters. The test has to flag quotes, backslashes, control bytes and bytes from 0x80
      // up, since a word it passes is skipped without further checks.
      if (byte_words::any_not_plain_ascii(word)) break;
    }
    if (at_end()) return eof_error(kEofString);
    unsigned char c = cur();
    if (c == '"') {
      if (copied) {
        scratch_.append(text_.substr(run, pos_ - run));
        out = scratch_;
      } else {
        out = text_.substr(start, pos_ - start);
      }
      ++pos_;
      return true;
    }
    if (c == '\\') {
      if (!copied) {
        scratch_.clear();
        copied = true;
      }
      // Copies the plain bytes in front of the backslash. For a\nb that is "a"; the escape adds a
      // newline, run restarts at b, and the closing quote appends the "b".
      scratch_.append(text_.substr(run, pos_ - run));
      ++pos_;
      if (at_end()) return eof_error(kEofString);
      char esc = static_cast<char>(cur());
      switch (esc) {
        case '"':
          scratch_ += '"';
          break;
        case '\\':
          scratch_ += '\\';
          break;
        case '/':
          scratch_ += '/';
          break;
        case 'b':
          scratch_ += '\b';
          break;
        case 'f':
          scratch_ += '\f';
          break;
        case 'n':
          scratch_ += '\n';
          break;
        case 'r':
          scratch_ += '\r';
          break;
        case 't':
          scratch_ += '\t';
          break;
        case 'u': {
          ++pos_;
          std::uint32_t cp;
          if (!scan_hex4(cp)) return false;
          // A low surrogate may only follow a high one, so it is refused as the first half.
          if (cp >= 0xDC00 && cp <= 0xDFFF) {
            --pos_;  // the error points at the escape's last digit
            return syntax_error("invalid unicode code point");
          }
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (at_end()) return eof_error(kEofString);
            if (cur() != '\\') return syntax_error("lone leading surrogate in hex escape");
            ++pos_;
            if (at_end()) return eof_error(kEofString);
            if (cur() != 'u') return syntax_error("lone leading surrogate in hex escape");
            ++pos_;
            std::uint32_t low;
            if (!scan_hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) {
              --pos_;
              return syntax_error("lone leading surrogate in hex escape");
            }
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(scratch_, cp);
          // scan_hex4 already stands behind the escape, so this skips the common step below, which
          // would swallow one more byte.
          run = pos_;
          continue;
        }
        default:
          return syntax_error("invalid escape");
      }
      ++pos_;
      run = pos_;
      continue;
    }
    if (c < 0x20) return syntax_error("control character (\\u0000-\\u001F) found while parsing a string");
    if (c < 0x80) {
      ++pos_;
      continue;
    }
    // A UTF-8 sequence: lead byte, then continuation bytes in the allowed ranges.
    int extra;
    // The first continuation byte has a narrower range after some leads: E0 and F0 would otherwise
    // allow overlong forms, ED the surrogates (ED A0 80 is D800) and F4 values above 0x10FFFF. C0,
    // C1 and F5 upwards are refused as leads.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return syntax_error("invalid unicode code point");
    }
    ++pos_;
    for (int i = 0; i < extra; ++i) {
      if (at_end()) return eof_error(kEofString);
      unsigned char b = cur();
      if (b < lo || b > hi) return syntax_error("invalid unicode code point");
      // The narrowed range holds for the first continuation byte only.
      lo = 0x80;
      hi = 0xBF;
      ++pos_;
    }
  }
}

// The number grammar in one pass, kept whole as scan_string is.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
bool Reader::scan_number(Value& out) {
  const std::size_t start = pos_;
  bool negative = false;
  if (cur() == '-') {
    negative = true;
    ++pos_;
    if (at_end()) return eof_error("invalid number");
    if (!is_digit(cur())) return syntax_error("invalid number");
  }
  const std::size_t int_start = pos_;
  std::uint64_t mag = 0;
  bool overflow = false;
  if (cur() == '0') {
    ++pos_;
    // A leading zero stands alone: "0" and "0.5" pass, "01" does not.
    if (!at_end() && is_digit(cur())) return syntax_error("invalid number");
  } else {
    while (!at_end() && is_digit(cur())) {
      unsigned d = cur() - '0';
      // Asks before multiplying whether mag * 10 + d would exceed the 64-bit maximum: after
      // 1844674407370955161 a 5 still fits and a 6 does not. Once overflow is set mag is no longer
      // used, and the number is read as a double.
      if (mag > (std::numeric_limits<std::uint64_t>::max() - d) / 10) overflow = true;
      else mag = mag * 10 + d;
      ++pos_;
    }
  }
  const std::size_t int_end = pos_;
  bool is_float = false;
  std::size_t frac_start = pos_, frac_end = pos_;
  long long exp = 0;
  if (!at_end() && cur() == '.') {
    is_float = true;
    ++pos_;
    if (at_end()) return eof_error("invalid number");
    if (!is_digit(cur())) return syntax_error("invalid number");
    frac_start = pos_;
    while (!at_end() && is_digit(cur())) ++pos_;
    frac_end = pos_;
  }
  if (!at_end() && (cur() == 'e' || cur() == 'E')) {
    is_float = true;
    ++pos_;
    bool exp_negative = false;
    if (!at_end() && (cur() == '+' || cur() == '-')) {
      exp_negative = cur() == '-';
      ++pos_;
    }
    if (at_end()) return eof_error("invalid number");
    if (!is_digit(cur())) return syntax_error("invalid number");
    while (!at_end() && is_digit(cur())) {
      // The exponent stops growing after about ten digits, so a very long one cannot overflow.
      // That is exact enough, because exp only decides the direction of an out-of-range result.
      if (exp < 1'000'000'000) exp = exp * 10 + (cur() - '0');
      ++pos_;
    }
    if (exp_negative) exp = -exp;
  }
  if (!is_float && !overflow) {
    // "-0" becomes the unsigned integer 0; only a float form such as "-0.0" keeps the sign.
    if (!negative || mag == 0) {
      out = Value(mag);
      return true;
    }
    // The magnitude may be one above the int64_t maximum, since -9223372036854775808 is
    // representable. Negating in unsigned arithmetic avoids signed overflow. One further down, the
    // number becomes a double.
    if (mag <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
      out = Value(static_cast<std::int64_t>(0 - mag));
      return true;
    }
  }
  const char* first = text_.data() + start;
  const char* last = text_.data() + pos_;
  double f = 0;
  // Converts the whole token again, sign included; the scan above has already checked its form.
  auto res = std::from_chars(first, last, f);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the power of ten of the first non-zero digit
    // tells which.
    long long sci = 0;
    bool found = false;
    for (std::size_t i = int_start; i < int_end && !found; ++i)
      if (text_[i] != '0') {
        // The digits behind the first non-zero one give its power: 123 gives 2. In the fraction,
        // 0.001 gives -3.
        sci = static_cast<long long>(int_end - i) - 1;
        found = true;
      }
    for (std::size_t i = frac_start; i < frac_end && !found; ++i)
      if (text_[i] != '0') {
        sci = -static_cast<long long>(i - frac_start) - 1;
        found = true;
      }
    // "1e400" has power 400 and is an error, while "0.001e-400" has power -403 and becomes zero
    // with its sign kept. The sign of the sum is enough, since a double's range ends far from
    // power 0 on both sides.
    if (found && sci + exp > 0) {
      // The point lies just behind the number's last byte.
      fail(ErrorClass::Syntax, "number out of range", false);
      locate(text_, pos_, true, error_);
      return false;
    }
    f = negative ? -0.0 : 0.0;
  }
  out = Value(f);
  return true;
}

bool Reader::found_next(std::string& found) {
  switch (peek()) {
    case Next::Array:
      found = "sequence";
      return true;
    case Next::Object:
      found = "map";
      return true;
    default: {
      // A scalar (or the end, or a byte that starts no value) is read whole.
      Value scalar;
      // False means that an error is already recorded, so a broken scalar keeps its own message:
      // where a number is wanted, an unclosed string reports the end of the text and not a wrong
      // type.
      if (!read_value_inner(scalar, KeyOrder::AsRead)) return false;
      found = found_value(scalar);
      return true;
    }
  }
}

bool Reader::invalid_type(std::string_view expected) {
  std::string found;
  if (!found_next(found)) return false;
  return data_error(invalid_type_message(found, expected));
}

// Any value other than null is left unread for the caller's next read; was_null tells the two
// successes apart.
bool Reader::read_null_if_next(bool& was_null) {
  was_null = false;
  if (peek() != Next::Null) return !failed_;
  if (!scan_ident("null")) return false;
  was_null = true;
  return true;
}

bool Reader::read_null(std::string_view expected) {
  if (peek() != Next::Null) return invalid_type(expected);
  return scan_ident("null");
}

bool Reader::read_bool(bool& out, std::string_view expected) {
  switch (peek()) {
    case Next::True:
      out = true;
      return scan_ident("true");
    case Next::False:
      out = false;
      return scan_ident("false");
    default:
      return invalid_type(expected);
  }
}

// The view may point into scratch_, so it has to be used or copied before another string is read;
// read_string makes that copy.
bool Reader::read_string_view(std::string_view& out, std::string_view expected) {
  if (peek() != Next::String) return invalid_type(expected);
  return scan_string(out);
}

bool Reader::read_string(std::string& out, std::string_view expected) {
  std::string_view view;
  if (!read_string_view(view, expected)) return false;
  out.assign(view);
  return true;
}

bool Reader::read_number(Value& out, std::string_view expected) {
  if (peek() != Next::Number) return invalid_type(expected);
  return scan_number(out);
}

bool Reader::read_f64(double& out, std::string_view expected) {
  Value n;
  std::string error;
  if (!read_number(n, expected)) return false;
  // data_error returns false, so a failed conversion records its message and fails in one
  // expression. A whole number is accepted here: 3 reads as 3.0.
  return to_f64(n, out, expected, error) || data_error(std::move(error));
}

bool Reader::read_i64(std::int64_t& out, std::string_view expected) {
  Value n;
  std::string error;
  if (!read_number(n, expected)) return false;
  // The reverse does not hold: 3.0 was scanned as a float and is an invalid type for an integer.
  return to_i64(n, out, expected, error) || data_error(std::move(error));
}

bool Reader::read_u64(std::uint64_t& out, std::string_view expected) {
  Value n;
  std::string error;
  if (!read_number(n, expected)) return false;
  return to_unsigned(n, out, std::numeric_limits<std::uint64_t>::max(), expected, error) ||
         data_error(std::move(error));
}

bool Reader::read_u32(std::uint32_t& out, std::string_view expected) {
  std::uint64_t wide;
  Value n;
  std::string error;
  if (!read_number(n, expected)) return false;
  // The range is checked while the number is still 64 bits wide; narrowed first, 4294967296 would
  // pass as 0.
  if (!to_unsigned(n, wide, std::numeric_limits<std::uint32_t>::max(), expected, error))
    return data_error(std::move(error));
  out = static_cast<std::uint32_t>(wide);
  return true;
}

// ---------------------------------------------------------------- containers

bool Reader::enter() {
  // One unit has to remain: a budget of 3 opens two levels and refuses the third. The check comes
  // before the cursor moves, so the error points at the bracket, and callers push their frame only
  // after it succeeds.
  if (budget_ <= 1) return syntax_error("recursion limit exceeded");
  --budget_;
  ++pos_;
  return true;
}

void Reader::leave() { ++budget_; }

bool Reader::begin_record(std::string_view expected, Form& form) {
  switch (peek()) {
    case Next::Object:
      form = Form::Object;
      if (!enter()) return false;
      frames_.push_back({true, 0});
      // An object holds one path segment from its start, which next_key overwrites with each key.
      // An array gets none here, because next_element pushes one per element.
      path_.push_back({});
      return true;
    case Next::Array:
      form = Form::Array;
      if (!enter()) return false;
      frames_.push_back({false, 0});
      return true;
    default:
      return invalid_type(expected);
  }
}

bool Reader::begin_array(std::string_view expected) {
  if (peek() != Next::Array) return invalid_type(expected);
  if (!enter()) return false;
  frames_.push_back({false, 0});
  return true;
}

bool Reader::begin_object(std::string_view expected) {
  if (peek() != Next::Object) return invalid_type(expected);
  if (!enter()) return false;
  frames_.push_back({true, 0});
  path_.push_back({});
  return true;
}

bool Reader::after_comma(unsigned char close) {
  // Expects the cursor on the comma and leaves it on the first byte of the next item. A closing
  // bracket there is an error, so "[1,]" is refused.
  ++pos_;
  skip_blanks();
  if (at_end()) return eof_error(kEofValue);
  if (cur() == close) return syntax_error("trailing comma");
  return true;
}

bool Reader::close_array(bool& closed) {
  closed = false;
  if (failed_ || frames_.empty()) return false;
  // The last element's index stays on the path while its value is read and is taken off here. If
  // the array stays open, the caller must push the next index or fail, or a second call would
  // remove a segment of the parent.
  if (frames_.back().count > 0) path_.pop_back();
  skip_blanks();
  if (at_end()) return eof_error(kEofList);
  if (cur() != ']') return true;
  ++pos_;
  frames_.pop_back();
  leave();
  closed = true;
  return true;
}

bool Reader::next_element(bool& more) {
  bool closed;
  more = false;
  // The caller has to read exactly one value after each call that sets more. In "[7,8]" the first
  // call pushes index 0, the second drops it, passes the comma and pushes 1, and the third drops
  // that and consumes the bracket.
  if (!close_array(closed)) return false;
  if (closed) return true;
  Frame& frame = frames_.back();
  if (frame.count > 0) {
    if (cur() != ',') return syntax_error("expected `,` or `]`");
    if (!after_comma(']')) return false;
  }
  path_.push_back({PathSegment::Kind::Index, frame.count, {}});
  ++frame.count;
  more = true;
  return true;
}

bool Reader::end_array_form() {
  bool closed;
  if (!close_array(closed)) return false;
  if (closed) return true;
  // With no further elements wanted, "[1,2,]" reports the trailing comma, while in "[1,2,3]" the
  // cursor first moves past the comma so that the error points at the 3.
  if (cur() == ',' && !after_comma(']')) return false;
  return syntax_error("trailing characters");
}

bool Reader::next_key(std::string_view& key, bool& more) {
  more = false;
  if (failed_ || frames_.empty()) return false;
  Frame& frame = frames_.back();
  skip_blanks();
  if (at_end()) return eof_error(kEofObject);
  // A true result with more false means that the object is closed, and its frame, path segment and
  // budget unit are given back together.
  if (cur() == '}') {
    ++pos_;
    frames_.pop_back();
    path_.pop_back();
    leave();
    return true;
  }
  if (frame.count > 0) {
    if (cur() != ',') return syntax_error("expected `,` or `}`");
    if (!after_comma('}')) return false;
  }
  if (cur() != '"') return syntax_error("key must be a string");
  if (!scan_string(key)) return false;
  PathSegment& seg = path_.back();
  seg.kind = PathSegment::Kind::Key;
  // The path keeps its own copy, since the view in key may point into scratch_ and change while
  // the value is read.
  seg.key.assign(key);
  ++frame.count;
  skip_blanks();
  more = true;
  return true;
}

bool Reader::expect_colon() {
  // next_key stops in front of the colon, so this call has to come between it and the read of the
  // value.
  skip_blanks();
  if (at_end()) return eof_error(kEofObject);
  if (cur() != ':') return syntax_error("expected `:`");
  ++pos_;
  return true;
}

bool Reader::finish() {
  if (failed_) return false;
  skip_blanks();
  if (!at_end()) return syntax_error("trailing characters");
  return true;
}

// ---------------------------------------------------------------- free values

bool Reader::read_value(Value& out, KeyOrder order) { return read_value_inner(out, order); }

// Calls itself for nested values; enter's budget bounds how deep that goes. On failure `out` may
// be partly set or untouched and is not to be used.
bool Reader::read_value_inner(Value& out, KeyOrder order) {
  switch (peek()) {
    case Next::End:
      return eof_error(kEofValue);
    case Next::Invalid:
      return syntax_error("expected value");
    case Next::Null:
      out = Value();
      return scan_ident("null");
    case Next::True:
      out = Value(true);
      return scan_ident("true");
    case Next::False:
      out = Value(false);
      return scan_ident("false");
    case Next::Number:
      return scan_number(out);
    case Next::String: {
      std::string_view s;
      if (!scan_string(s)) return false;
      out = Value(s);
      return true;
    }
    case Next::Array: {
      if (!begin_array()) return false;
      Array items;
      bool more;
      while (true) {
        if (!next_element(more)) return false;
        if (!more) break;
        // The slot is made first and filled in place. The inner call has its own items, so this
        // reference stays valid.
        items.emplace_back();
        if (!read_value_inner(items.back(), order)) return false;
      }
      out = Value(std::move(items));
      return true;
    }
    case Next::Object: {
      if (!begin_object()) return false;
      Object members;
      bool more;
      std::string_view key;
      while (true) {
        if (!next_key(key, more)) return false;
        if (!more) break;
        // The key is copied before its value is read, because a string inside the value may
        // overwrite scratch_.
        members.emplace_back(std::string(key), Value());
        if (!expect_colon()) return false;
        if (!read_value_inner(members.back().second, order)) return false;
      }
      // Sorted turns {"b":1,"a":2,"b":3} into a:2, b:3; the other order keeps all three members as
      // they stand in the text.
      if (order == KeyOrder::Sorted) order_by_key(members);
      out = Value(std::move(members));
      return true;
    }
  }
  return false;
}

bool Reader::skip_too_deep(const Path& inside) {
  // Extends the path to the place inside the skipped value before the error copies it. Other
  // errors raised by skip_value keep the path of the skipped value itself.
  path_.insert(path_.end(), inside.begin(), inside.end());
  return syntax_error("recursion limit exceeded");
}

// A value skipped without building it, in one loop over the nesting, kept whole as scan_string is.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
bool Reader::skip_value() {
  // One byte per open container: 'a' for an array, 'o' for an object.
  std::string open;
  // When skipped levels count: where inside the value the reader stands.
  Path inside;
  // Each round reads the start of one value; the inner loop then handles what may follow it. In
  // [1,2] the bracket is pushed, 1 ends and its comma leads back here, and 2 ends and the bracket
  // closes. Nesting lives in `open` and not on the call stack, so depth is limited only when
  // count_skipped_ is set.
  while (true) {
    // A value must begin here.
    std::string_view ignored;
    switch (peek()) {
      case Next::End:
        return eof_error(kEofValue);
      case Next::Invalid:
        return syntax_error("expected value");
      case Next::Null:
        if (!scan_ident("null")) return false;
        break;
      case Next::True:
        if (!scan_ident("true")) return false;
        break;
      case Next::False:
        if (!scan_ident("false")) return false;
        break;
      case Next::Number: {
        // The number is converted although nobody keeps it, so one out of range is an error here
        // too.
        Value n;
        if (!scan_number(n)) return false;
        break;
      }
      case Next::String:
        if (!scan_string(ignored)) return false;
        break;
      case Next::Array:
        if (count_skipped_) {
          if (budget_ <= 1) return skip_too_deep(inside);
          --budget_;
        }
        ++pos_;
        skip_blanks();
        if (at_end()) return eof_error(kEofList);
        // An empty array has to end here, since the next round would demand a value. It counts as
        // a finished value, and its budget unit is returned at once.
        if (cur() == ']') {
          ++pos_;
          if (count_skipped_) ++budget_;
          break;
        }
        open.push_back('a');
        // When levels count, `inside` has one segment per byte of `open`; the closing step below
        // pops both.
        if (count_skipped_) inside.push_back({PathSegment::Kind::Index, 0, {}});
        continue;
      case Next::Object:
        if (count_skipped_) {
          if (budget_ <= 1) return skip_too_deep(inside);
          --budget_;
        }
        ++pos_;
        skip_blanks();
        if (at_end()) return eof_error(kEofObject);
        if (cur() == '}') {
          ++pos_;
          if (count_skipped_) ++budget_;
          break;
        }
        if (cur() != '"') return syntax_error("key must be a string");
        // The first key is read here and later ones behind their comma, so each new round starts
        // at a member's value.
        if (!scan_string(ignored)) return false;
        if (count_skipped_) inside.push_back({PathSegment::Kind::Key, 0, std::string(ignored)});
        if (!expect_colon()) return false;
        open.push_back('o');
        continue;
    }
    // A value ended: close containers until one wants another element or member.
    while (true) {
      // The skipped value is complete: the cursor stands just behind it and the budget is back at
      // its starting level.
      if (open.empty()) return true;
      skip_blanks();
      const bool object = open.back() == 'o';
      if (at_end()) return eof_error(object ? kEofObject : kEofList);
      unsigned char c = cur();
      if (c == static_cast<unsigned char>(object ? '}' : ']')) {
        ++pos_;
        open.pop_back();
        if (count_skipped_) {
          inside.pop_back();
          ++budget_;
        }
        // The closed container is itself a finished value, so its parent is checked next.
        continue;
      }
      if (c != ',') return syntax_error(object ? "expected `,` or `}`" : "expected `,` or `]`");
      if (!after_comma(object ? '}' : ']')) return false;
      if (object) {
        if (cur() != '"') return syntax_error("key must be a string");
        if (!scan_string(ignored)) return false;
        if (count_skipped_) inside.back().key = std::string(ignored);
        if (!expect_colon()) return false;
      } else if (count_skipped_) {
        ++inside.back().index;
      }
      break;
    }
  }
}

std::expected<Value, ReadError> parse_value(std::string_view text, KeyOrder order) {
  Reader reader(text);
  Value value;
  // finish runs only after a successful read; "1 2" reads the 1 and then fails on the trailing
  // characters.
  if (!reader.read_value(value, order) || !reader.finish()) return std::unexpected(reader.take_error());
  return value;
}

bool read_plain_string_array(std::string_view text, std::vector<std::string>& out) {
  // False says only that the text lacks this narrow form, without blanks between items, escapes or
  // bytes from 0x80 up; it may still be valid JSON, as ["a", "b"] is. Items already written to
  // `out` stay there in that case.
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
  const std::size_t end = text.size() - 1;  // the closing bracket
  std::size_t count = 0;
  for (std::size_t i = 1; i < end;) {
    // Steps over the comma in front of each item but the first. In ["a",] this leaves i at the
    // closing bracket, and the next check refuses it.
    if (count > 0 && text[i++] != ',') return false;
    if (i >= end || text[i] != '"') return false;
    const std::size_t start = ++i;
    for (; i < end && text[i] != '"'; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c < 0x20 || c >= 0x80 || c == '\\') return false;
    }
    if (i >= end) return false;
    const std::string_view item = text.substr(start, i - start);
    // Existing strings are overwritten so that their storage can be reused.
    if (count < out.size()) out[count].assign(item);
    else out.emplace_back(item);
    ++count;
    ++i;  // the closing quote
  }
  // Drops entries left from an earlier, longer list; "[]" never enters the loop and leaves `out`
  // empty.
  out.resize(count);
  return true;
}

}  // namespace tes::json
