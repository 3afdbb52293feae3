// The guest bridge's forwarding: one HTTPS request to the host per request, the answer's body
// passed on as it arrives.
#include "guest_bridge/bridge_proxy.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "guest_bridge/bridge_bodies.hpp"
#include "guest_bridge/bridge_state.hpp"
#include "guest_bridge/host_url.hpp"
#include "net/http_message.hpp"
#include "net/https_client.hpp"
#include "util/result.hpp"

namespace tes {
namespace {

// The request headers that go up to the host, in this order.
constexpr std::string_view kForwardedHeaders[] = {"authorization", "content-type", "accept"};
// The answer headers that come back from the host, in this order.
constexpr std::string_view kReturnedHeaders[] = {"content-type", "cache-control", "content-disposition",
                                                 "content-security-policy", "x-content-type-options"};

// The host's answer with only the headers the bridge passes on, each the first of its name.
net::HttpResponse returned(net::HttpResponse host) {
  net::HttpResponse res;
  res.status = host.status;
  for (auto name : kReturnedHeaders)
    for (auto& h : host.headers)
      if (net::iequals(h.name, name)) {
        res.headers.push_back(std::move(h));
        break;
      }
  // Whatever the host sent, nothing it serves runs as script at the bridge's origin.
  net::make_file_answer_inert(res);
  res.stream = std::move(host.stream);
  return res;
}

}  // namespace

net::HttpResponse bridge_failure(int status, std::string text) {
  net::HttpResponse res;
  res.status = status;
  res.headers.push_back({"content-type", "text/plain; charset=utf-8"});
  res.body = std::move(text);
  return res;
}

void bridge_proxy(const BridgeState& state, net::HttpRequest request, net::Reply reply) {
  // A body where the host takes none (one that told no length at its head) goes no further.
  if (request.body_too_large || request.body.size() > kBridgeBodyLimit ||
      (!request.body.empty() && !method_takes_body(request.method)))
    return reply(bridge_failure(400, "bridge: request body too large"));
  auto url = read_host_url("https://" + state.host + request.target);
  if (!url) return reply(bridge_failure(502, "bridge: " + url.error()));

  net::HttpRequest up;
  up.method = std::move(request.method);
  up.target = std::move(url->target);
  up.headers.push_back({"Host", std::move(url->authority)});
  for (auto name : kForwardedHeaders)
    if (const std::string* value = request.header(name)) up.headers.push_back({std::string(name), *value});
  up.body = std::move(request.body);
  up.hold = std::move(request.hold);
  net::send_https(std::move(url->host), std::move(url->port), state.tls, std::move(up),
                  [reply = std::move(reply)](Result<net::HttpResponse> answer) mutable {
                    if (!answer) return reply(bridge_failure(502, "bridge: " + answer.error()));
                    reply(returned(std::move(*answer)));
                  });
}

}  // namespace tes
