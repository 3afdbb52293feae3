#pragma once
// A response body made on another thread and sent as it is made: the maker pushes its pieces,
// the connection takes them in order as it has written the ones before.
#include <deque>
#include <mutex>
#include <string>

#include "net/http_message.hpp"

namespace tes::net {

class PushedBody final : public BodyStream {
 public:
  // The maker's side, from any thread. A piece pushed once the client has gone is dropped.
  void push(std::string piece);
  // The body is over: at its end, or cut short (`broken`, see BodyStream::failed).
  void end(bool broken = false);

  void next(Deliver deliver) override;
  bool failed() const override;
  void cancel() override;

 private:
  mutable std::mutex mutex_;
  std::deque<std::string> pieces_;
  Deliver waiting_;
  bool ended_ = false;
  bool broken_ = false;
  bool cancelled_ = false;
};

}  // namespace tes::net
