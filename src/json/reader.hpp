#pragma once
// Pull reader over JSON bytes: every reading frame (request bodies, graph files, JSON
// columns, command arguments) reads through it. It reports the first failure only, as a
// class (syntax or data), a message, a line and column (bytes, from 1 and 0) and the path
// of the failing value; reading stops there.
//
// Calls return false once an error is recorded; the error is then in error(). Every read
// skips the four blank bytes (space, tab, line feed, carriage return) first.
//
// Nesting: every array or object entered by begin_record / begin_array / begin_object /
// read_value takes one unit of a budget of 128 and gives it back when closed; entering one
// with one unit left fails with "recursion limit exceeded", so 127 levels may be open.
// skip_value() does not recurse and is not charged, unless count_skipped_levels() was called:
// then the levels it opens are charged too, and the error names the path inside the value.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace tes::json {

enum class ErrorClass { Syntax, Data };

struct PathSegment {
  enum class Kind : std::uint8_t { Index, Key, Placeholder };
  Kind kind = Kind::Placeholder;
  std::size_t index = 0;
  std::string key;
  friend bool operator==(const PathSegment&, const PathSegment&) = default;
};
using Path = std::vector<PathSegment>;

// "." for the empty path; keys joined by ".", indexes as "[i]", placeholders as "?".
std::string display_path(const Path& path);

struct ReadError {
  ErrorClass error_class = ErrorClass::Syntax;
  std::string message;
  std::size_t line = 1;
  std::size_t column = 0;
  Path path;

  // "{message} at line {line} column {column}".
  std::string text() const;
  // text(), preceded by the path and ": " when the path holds a key or an index.
  std::string display() const;
};

// Found-value texts used inside invalid-type and invalid-value messages.
std::string found_float(double value);          // floating point `2.0`
std::string found_integer(std::int64_t value);  // integer `-5`
std::string found_integer(std::uint64_t value);
std::string found_string(std::string_view text);  // string "a\"b"
// The found text of a held value ("map", "sequence", "null", ...).
std::string found_value(const Value& value);
// "invalid type: {found}, expected {expected}" and the invalid-value form.
std::string invalid_type_message(std::string_view found, std::string_view expected);
std::string invalid_value_message(std::string_view found, std::string_view expected);

// A held number as a kind; false with the invalid-type or invalid-value message otherwise.
bool to_f64(const Value& v, double& out, std::string_view expected, std::string& error);
bool to_i64(const Value& v, std::int64_t& out, std::string_view expected, std::string& error);
bool to_unsigned(const Value& v, std::uint64_t& out, std::uint64_t max, std::string_view expected, std::string& error);

// What stands next in the text.
enum class Next { End, Null, True, False, Number, String, Array, Object, Invalid };

// How free-value objects keep their members.
enum class KeyOrder {
  Sorted,  // ordered by key (bytes, a prefix first), the last of repeated keys kept
  AsRead,  // as they stand in the text, repeats included
};

class Reader {
 public:
  explicit Reader(std::string_view text);

  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // ---- errors
  bool failed() const { return failed_; }
  const ReadError& error() const { return error_; }
  ReadError take_error() { return std::move(error_); }
  // Syntax error just behind the byte at the current position (or at the end of text).
  bool syntax_error(std::string_view message);
  // Data error at the current position with the current path.
  bool data_error(std::string message);
  // Data error of the record being read (duplicate field): the pending key is left out
  // of the path.
  bool record_error(std::string message);
  // Invalid type: a scalar standing next is read whole and written as the found value;
  // an opening bracket or brace is not read. A byte that starts no value gives
  // "expected value", the end of the text "EOF while parsing a value".
  bool invalid_type(std::string_view expected);

  // ---- position
  std::size_t offset() const { return pos_; }
  std::string_view text() const { return text_; }
  Next peek();

  // ---- scalars (refuse other kinds with the invalid-type error naming `expected`)
  // Reads null when it stands next; `was_null` tells whether it did.
  bool read_null_if_next(bool& was_null);
  bool read_null(std::string_view expected);
  bool read_bool(bool& out, std::string_view expected = "a boolean");
  bool read_string(std::string& out, std::string_view expected = "a string");
  // As read_string; the view lasts until the next read.
  bool read_string_view(std::string_view& out, std::string_view expected = "a string");
  bool read_f64(double& out, std::string_view expected = "f64");
  bool read_i64(std::int64_t& out, std::string_view expected = "i64");
  bool read_u64(std::uint64_t& out, std::string_view expected = "u64");
  bool read_u32(std::uint32_t& out, std::string_view expected = "u32");

  // A free JSON value, charged to the nesting budget.
  bool read_value(Value& out, KeyOrder order = KeyOrder::Sorted);
  // Any well-formed value, dropped; not recursive, and charged only as set below.
  bool skip_value();
  // From now on skipped values count against the nesting budget like read ones.
  void count_skipped_levels() { count_skipped_ = true; }

  // ---- containers
  enum class Form { Object, Array };
  // A record's value: "{" or "[" (charged), otherwise the invalid-type error.
  bool begin_record(std::string_view expected, Form& form);
  bool begin_array(std::string_view expected = "a sequence");
  bool begin_object(std::string_view expected = "map");
  // Next element of the open array; `more` false once its "]" is read. The element's
  // index is on the path while it is read.
  bool next_element(bool& more);
  // After the last field of a record's array form: only "]" may follow.
  bool end_array_form();
  // Next key of the open object (escapes decoded; the view lasts until the next read);
  // `more` false once its "}" is read. Blanks after the key are skipped; the key is the
  // pending path segment. The colon is left for expect_colon().
  bool next_key(std::string_view& key, bool& more);
  bool expect_colon();

  // After the top-level value: only blanks may follow ("trailing characters").
  bool finish();

  static constexpr std::uint8_t kBudget = 128;

 private:
  struct Frame {
    bool object = false;
    std::size_t count = 0;
  };

  void skip_blanks() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++pos_;
    }
  }
  bool at_end() const { return pos_ >= text_.size(); }
  unsigned char cur() const { return static_cast<unsigned char>(text_[pos_]); }
  bool fail(ErrorClass cls, std::string message, bool drop_pending);
  bool eof_error(std::string_view message);
  bool scan_string(std::string_view& out);
  bool scan_hex4(std::uint32_t& out);
  bool scan_number(Value& out);
  bool scan_ident(std::string_view word);
  // Past a comma: another element or member must follow.
  bool after_comma(unsigned char close);
  // Drops the last element's index; reads the array's "]" when it stands next.
  bool close_array(bool& closed);
  bool enter();
  void leave();
  // Reads the scalar standing next and returns its found text ("" after an error).
  bool found_next(std::string& found);
  bool read_number(Value& out, std::string_view expected);
  bool read_value_inner(Value& out, KeyOrder order);
  // The recursion error at a level opened inside a skipped value.
  bool skip_too_deep(const Path& inside);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::uint8_t budget_ = kBudget;
  std::string scratch_;
  Path path_;
  std::vector<Frame> frames_;
  bool failed_ = false;
  bool count_skipped_ = false;
  ReadError error_;
};

// A whole text as one free value (document rules: blanks only after it).
std::expected<Value, ReadError> parse_value(std::string_view text, KeyOrder order = KeyOrder::Sorted);

// The strings of a text that is exactly an array of strings in printable ASCII with no
// escapes and no blanks, such as [] or ["a","b c"], written over the room of `out`'s strings.
// Any other text answers false and leaves `out` unspecified: it needs the whole reader.
bool read_plain_string_array(std::string_view text, std::vector<std::string>& out);

}  // namespace tes::json
