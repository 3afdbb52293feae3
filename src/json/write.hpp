#pragma once
// JSON writers: compact text (command answers, response bodies, JSON columns), the
// two-blank indented text (graph files, workspace files) and the key-ordered hash form.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace tes::json {

enum class Style { Compact, Pretty };

// Appends the number text of a float; a value that is not finite is written as null.
void append_f64(std::string& out, double value);
// The same for a 32-bit float, with its own shortest digits.
void append_f32(std::string& out, float value);
void append_i64(std::string& out, std::int64_t value);
void append_u64(std::string& out, std::uint64_t value);
// Appends a quoted, escaped string.
void append_string(std::string& out, std::string_view text);

// Streaming writer into one growing buffer; record writers drive it field by field. The
// steps of compact text are inline: a record's fields are written through them one by one.
class Writer {
 public:
  explicit Writer(std::string& out, Style style = Style::Compact) : out_(out), style_(style) {}

  void begin_object() { open('{'); }
  void key(std::string_view key);
  // A key already quoted and escaped (as append_string writes it).
  void quoted_key(std::string_view quoted);
  // In compact text, a member's opening made once beforehand: a comma, the quoted key and a
  // colon (",\"key\":"). The comma is left off before the first member.
  void compact_member(std::string_view opening) {
    if (counts_.back()++ == 0) opening.remove_prefix(1);
    out_ += opening;
    after_key_ = true;
  }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }

  void null() {
    before_value();
    out_ += "null";
  }
  void boolean(bool value) {
    before_value();
    out_ += value ? "true" : "false";
  }
  void u64(std::uint64_t value) {
    before_value();
    append_u64(out_, value);
  }
  void i64(std::int64_t value) {
    before_value();
    append_i64(out_, value);
  }
  void f64(double value) {
    before_value();
    append_f64(out_, value);
  }
  void f32(float value) {
    before_value();
    append_f32(out_, value);
  }
  void string(std::string_view value) {
    before_value();
    append_string(out_, value);
  }
  // A free value as held (members in their held order).
  void value(const Value& value);
  // A free value in the hash form: members ordered by key, the last repeated key kept.
  void hash_value(const Value& value);
  // A value already written as compact text.
  void raw(std::string_view text) {
    before_value();
    out_ += text;
  }

  Style style() const { return style_; }

 private:
  // A value after a key needs nothing before it; any other goes after its container's last,
  // as a key does.
  void before_value() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    if (!counts_.empty()) before_element();
  }
  void before_element();
  void after_key();
  void newline_indent(std::size_t depth);
  void open(char bracket) {
    before_value();
    out_ += bracket;
    counts_.push_back(0);
  }
  void close(char bracket) {
    const std::size_t count = counts_.back();
    counts_.pop_back();
    if (style_ == Style::Pretty && count > 0) newline_indent(counts_.size());
    out_ += bracket;
  }
  std::string& out_;
  Style style_;
  // One entry per open container: how many members or elements it has so far.
  std::vector<std::size_t> counts_;
  bool after_key_ = false;
};

// How a writer orders the members of a free value's objects.
enum class MemberOrder {
  AsHeld,  // as they are held
  ByKey,   // by key at every depth (bytes, a prefix first), the last of repeated keys kept
};

// Compact text: no white space between tokens.
std::string to_compact(const Value& value, MemberOrder order = MemberOrder::AsHeld);
// The two-blank indented text of graph files and workspace files: each member or
// element on its own line, "key": value, empty containers as {} / [], LF line breaks,
// no line break after the final bracket.
std::string to_pretty(const Value& value);

// The hash form: every object becomes a map ordered by key (bytes, a prefix first; the
// last of repeated keys kept) and every non-finite float becomes null.
Value to_hash_form(Value value);
// Compact text of the hash form (the text that content hashes and sorting compare).
std::string to_hash_text(const Value& value);

}  // namespace tes::json
