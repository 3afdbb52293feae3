#pragma once
// A JSON answer that its job writes as the rows are read and hands on piece by piece, so that
// sending starts before the last row is read and no whole body is held at once.
#include <cstddef>
#include <memory>
#include <string>

#include "net/http_message.hpp"
#include "net/pushed_body.hpp"
#include "util/result.hpp"

namespace tes::http_api {

class StreamedAnswer {
 public:
  // Bytes that go out together, at least (a record is not split).
  static constexpr std::size_t kPiece = 64uz * 1024;
  // The same for the pieces after the first: larger, so that a long body is handed to the
  // connection fewer times.
  static constexpr std::size_t kLaterPiece = 4 * kPiece;

  enum class Start : std::uint8_t {
    AtFirstMark,      // 200 and what is written so far at the first `written`
    WhenAPieceIsFull  // 200 once a piece is full; a shorter text goes as one plain answer
  };

  StreamedAnswer(net::Reply reply, Start start) : reply_(std::move(reply)), start_(start) {}

  // An empty text with room for the first piece.
  static std::string room();

  // After each record the job has written into `text`: a whole piece (or the first mark)
  // is handed on and `text` starts again empty.
  void written(std::string& text);
  // The job has written all of it: the rest goes after the pieces before it.
  void end(std::string rest);
  // The job's outcome: a failure before anything was handed on answers 500 with its text,
  // one after it cuts the body short. Success was already answered by `end`.
  void finish(const Status& outcome);

 private:
  void hand_on(std::string piece);

  net::Reply reply_;
  Start start_;
  std::shared_ptr<net::PushedBody> body_;
};

}  // namespace tes::http_api
