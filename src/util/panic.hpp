#pragma once
// A fatal failure: thrown where the program cannot go on, caught at every task, job and
// callback boundary, which records it in the crash log.
#include <exception>
#include <optional>
#include <source_location>
#include <string>

namespace tes {

class Panic : public std::exception {
 public:
  explicit Panic(std::source_location where = std::source_location::current());
  explicit Panic(std::string message, std::source_location where = std::source_location::current());

  const std::source_location& where() const { return where_; }
  const std::optional<std::string>& message() const { return message_; }
  // "file:line:column" of the failure.
  std::string location_text() const;
  // The crash record text: "panicked at file:line:column", and when there is a message,
  // ":", a line break and the message.
  const std::string& text() const { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::source_location where_;
  std::optional<std::string> message_;
  std::string text_;
};

}  // namespace tes
