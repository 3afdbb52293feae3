#include "guest_bridge/bridge_bodies.hpp"

#include <charconv>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "guest_bridge/bridge_proxy.hpp"
#include "net/http_message.hpp"
#include "net/http_server.hpp"

namespace tes {
namespace {

// What is left of the budget; shares give their bytes back when they go.
class BodyBudget : public std::enable_shared_from_this<BodyBudget> {
 public:
  explicit BodyBudget(std::size_t bytes) : left_(bytes) {}

  // A share of `bytes`, or null when there is no room for it now.
  std::shared_ptr<void> take(std::size_t bytes) {
    {
      std::lock_guard lock(mutex_);
      if (bytes > left_) return nullptr;
      left_ -= bytes;
    }
    struct Share {
      Share(std::shared_ptr<BodyBudget> budget, std::size_t bytes) : budget(std::move(budget)), bytes(bytes) {}
      Share(const Share&) = delete;
      Share& operator=(const Share&) = delete;
      ~Share() { budget->give_back(bytes); }
      std::shared_ptr<BodyBudget> budget;
      std::size_t bytes;
    };
    return std::make_shared<Share>(shared_from_this(), bytes);
  }

 private:
  void give_back(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    left_ += bytes;
  }

  std::mutex mutex_;
  std::size_t left_;
};

// The body the head announces: its length; the largest for a chunked one or, over HTTP/2, one
// that tells no length; nothing (0) for none.
std::size_t announced_body(const net::HttpRequest& head) {
  if (head.header("transfer-encoding")) return kBridgeBodyLimit;
  if (const std::string* length = head.header("content-length")) {
    std::size_t n = 0;
    auto [end, ec] = std::from_chars(length->data(), length->data() + length->size(), n);
    if (ec != std::errc() || end != length->data() + length->size()) return kBridgeBodyLimit;
    return n;
  }
  return head.http_version == 20 && method_takes_body(head.method) ? kBridgeBodyLimit : 0;
}

net::HttpResponse refusal(int status, std::string text) {
  net::HttpResponse res = bridge_failure(status, std::move(text));
  res.headers.push_back({"access-control-allow-origin", "*"});
  return res;
}

}  // namespace

bool method_takes_body(std::string_view method) {
  return method != "GET" && method != "HEAD" && method != "DELETE" && method != "OPTIONS";
}

net::HeadCheck bridge_body_check(std::size_t budget) {
  return [budget = std::make_shared<BodyBudget>(budget)](const net::HttpRequest& head, net::Admit admit) {
    const std::size_t body = announced_body(head);
    if (body == 0) return admit(std::nullopt);
    if (!method_takes_body(head.method)) return admit(refusal(400, "bridge: request body too large"));
    // One over the limit is answered by the forwarding, unread.
    if (body > kBridgeBodyLimit) return admit(std::nullopt);
    auto share = budget->take(body);
    if (!share) return admit(refusal(503, "bridge: too many request bodies at once"));
    head.hold = std::move(share);
    admit(std::nullopt);
  };
}

}  // namespace tes
