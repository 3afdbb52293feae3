#include "http_api/streamed_answer.hpp"

#include <memory>
#include <string>
#include <utility>

#include "http_api/answers.hpp"
#include "net/http_message.hpp"
#include "net/pushed_body.hpp"
#include "util/result.hpp"

namespace tes::http_api {

std::string StreamedAnswer::room() {
  std::string text;
  text.reserve(kPiece + kPiece / 4);
  return text;
}

void StreamedAnswer::written(std::string& text) {
  if (text.size() < kPiece && (body_ || start_ == Start::WhenAPieceIsFull)) return;
  hand_on(std::exchange(text, room()));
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
