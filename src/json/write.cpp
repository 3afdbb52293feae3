// JSON writers: number and string texts, the streaming writer (compact and two-blank
// indented) and the key-ordered hash form.
#include "json/write.hpp"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/float_text.hpp"
#include "json/key_order.hpp"
#include "json/value.hpp"
#include "util/byte_words.hpp"

namespace tes::json {

// JSON has no text for NaN or the infinities, so they are turned away before any digits are made.
void append_f64(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  append_float_text(out, value, ExponentSign::Always);
}

void append_f32(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The value goes on as a float: widened to double, 0.1f would need the digits
  // 0.10000000149011612.
  append_float_text(out, value, ExponentSign::Always);
}

void append_i64(std::string& out, std::int64_t value) {
  // The longest text, -9223372036854775808, takes 20 characters, so the conversion always fits and
  // `ec` needs no check.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

void append_u64(std::string& out, std::uint64_t value) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

void append_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size();) {
    // Eight plain bytes at a time, then byte by byte where a word holds one to escape.
    if (std::uint64_t word; i + sizeof word <= text.size()) {
      // Copied rather than read through a cast pointer, because `i` can stand at any alignment.
      std::memcpy(&word, text.data() + i, sizeof word);
      // Plain words are only stepped over; their bytes stay in the pending run. On a hit a single
      // byte is handled below, then the word test is tried again from the next position.
      if (!byte_words::any_to_escape(word)) {
        i += sizeof word;
        continue;
      }
    }
    // Unsigned, so that the bytes of multi-byte UTF-8 characters (0x80 and up) do not compare as
    // negative and get escaped as control bytes; they are copied unchanged.
    const auto c = static_cast<unsigned char>(text[i++]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // `i` is already past the escaped byte, hence the -1. For ab"c the quote is met with run 0 and
    // i 3: two bytes are copied, run becomes 3, and the c is left for the final append.
    out.append(text, run, i - 1 - run);
    run = i;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
  }
  // When the text ends in an escaped byte, `run` equals the size and this appends nothing.
  out.append(text, run);
  out += '"';
}

void Writer::newline_indent(std::size_t depth) {
  out_ += '\n';
  out_.append(depth * 2, ' ');
}

// Needs an open container, since it reads the last count. The number of open containers is the
// depth: in {"a":[1]} the 1 stands at depth 2, so pretty text indents it by four blanks.
void Writer::before_element() {
  if (counts_.back()++ > 0) out_ += ',';
  if (style_ == Style::Pretty) newline_indent(counts_.size());
}

void Writer::key(std::string_view key) {
  before_element();
  append_string(out_, key);
  after_key();
}

// The text goes out as given, so a quote or control byte left unescaped in it would break the
// output.
void Writer::quoted_key(std::string_view quoted) {
  before_element();
  out_ += quoted;
  after_key();
}

void Writer::after_key() {
  out_ += style_ == Style::Pretty ? ": " : ":";
  // Makes the next value or opening bracket follow directly; without it the value would count as
  // another member and get its own comma.
  after_key_ = true;
}

// Recurses once per nesting level, so stack use grows with the depth of the value.
void Writer::value(const Value& value) {
  switch (value.kind()) {
    case Kind::Null:
      null();
      break;
    case Kind::Bool:
      boolean(std::get<bool>(value.data));
      break;
    case Kind::UInt:
      u64(std::get<std::uint64_t>(value.data));
      break;
    case Kind::Int:
      i64(std::get<std::int64_t>(value.data));
      break;
    case Kind::Float:
      f64(std::get<double>(value.data));
      break;
    case Kind::String:
      string(std::get<std::string>(value.data));
      break;
    case Kind::Array:
      begin_array();
      for (const Value& element : std::get<Array>(value.data)) this->value(element);
      end_array();
      break;
    case Kind::Object:
      begin_object();
      for (const auto& [k, v] : std::get<Object>(value.data)) {
        key(k);
        this->value(v);
      }
      end_object();
      break;
  }
}

void Writer::hash_value(const Value& value) {
  if (value.kind() == Kind::Array) {
    begin_array();
    for (const Value& element : std::get<Array>(value.data)) hash_value(element);
    end_array();
    return;
  }
  if (value.kind() != Kind::Object) {
    this->value(value);  // non-finite floats are written as null either way
    return;
  }
  const Object& members = std::get<Object>(value.data);
  // Pointers are ordered instead of members, which leaves the const value untouched and copies no
  // subtrees. They stay valid because `members` does not change meanwhile.
  std::vector<const Member*> order;
  order.reserve(members.size());
  for (const Member& m : members) order.push_back(&m);
  order_by_key(order, [](const Member* m) -> const std::string& { return m->first; });
  begin_object();
  for (const Member* m : order) {
    key(m->first);
    hash_value(m->second);
  }
  end_object();
}

namespace {

std::string write_value(const Value& value, Style style, MemberOrder order = MemberOrder::AsHeld) {
  std::string out;
  out.reserve(128);
  Writer writer(out, style);
  if (order == MemberOrder::ByKey) writer.hash_value(value);
  else writer.value(value);
  return out;
}

}  // namespace

std::string to_compact(const Value& value, MemberOrder order) { return write_value(value, Style::Compact, order); }

std::string to_pretty(const Value& value) { return write_value(value, Style::Pretty); }

Value to_hash_form(Value value) {
  switch (value.kind()) {
    case Kind::Float:
      if (!std::isfinite(std::get<double>(value.data))) return Value(nullptr);
      return value;
    case Kind::Array:
      // The element is moved into the parameter and the result assigned back, so a subtree is
      // reworked without being copied.
      for (Value& element : std::get<Array>(value.data)) element = to_hash_form(std::move(element));
      return value;
    case Kind::Object: {
      Object& members = std::get<Object>(value.data);
      // Ordering comes first, so repeated members that it drops are not converted.
      order_by_key(members);
      for (Member& member : members) member.second = to_hash_form(std::move(member.second));
      return value;
    }
    default:
      return value;
  }
}

// Works on a copy of the value. Its objects are already ordered at every depth, so writing them as
// held is enough.
std::string to_hash_text(const Value& value) { return to_compact(to_hash_form(value)); }

}  // namespace tes::json
