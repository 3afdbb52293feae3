/*
 * Sends a JSON answer whole or in pieces, with body_ as the state: while it is null nothing has
 * gone out and a failure can still become a 500. The first piece handed on sends the 200, after
 * which a failure can only cut the body short. The job calls written between records and end after
 * the last, and its outcome goes to finish.
 */
#include "http_api/streamed_answer.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "http_api/answers.hpp"
#include "net/http_message.hpp"
#include "net/pushed_body.hpp"
#include "util/result.hpp"

namespace tes::http_api {

namespace {

std::string room_for(std::size_t piece) {
  std::string text;
  text.reserve(piece + StreamedAnswer::kPiece / 4);
  return text;
}

}  // namespace

std::string StreamedAnswer::room() { return room_for(kPiece); }

void StreamedAnswer::written(std::string& text) {
  const std::size_t full = body_ ? kLaterPiece : kPiece;
  // With AtFirstMark the first call passes at any size; later pieces wait for 256 KiB. With
  // WhenAPieceIsFull the first waits for 64 KiB.
  if (text.size() < full && (body_ || start_ == Start::WhenAPieceIsFull)) return;
  hand_on(std::exchange(text, room_for(kLaterPiece)));
}

void StreamedAnswer::end(std::string rest) {
  if (!body_) return reply_(json_answer(200, std::move(rest)));
  if (!rest.empty()) body_->push(std::move(rest));
  body_->end();
}

void StreamedAnswer::finish(const Status& outcome) {
  if (outcome) return;
  if (body_) return body_->end(true);
  reply_(error_answer(500, outcome.error()));
}

void StreamedAnswer::hand_on(std::string piece) {
  if (!body_) {
    body_ = std::make_shared<net::PushedBody>();
    net::HttpResponse answer = json_answer(200, {});
    answer.stream = body_;
    reply_(std::move(answer));
  }
  body_->push(std::move(piece));
}

}  // namespace tes::http_api
