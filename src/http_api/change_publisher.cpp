/*
 * Turns successful write requests into change events. The wrapper notes the method and path,
 * passes the request down the chain with a reply of its own, and on a 2xx status classifies the
 * pair and sends the event before handing the answer on. Reads, and a state without a bus, bypass
 * this. Classification looks at the text of the path alone, so it never touches the database.
 */
#include "http_api/change_publisher.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/change_bus.hpp"
#include "http_api/api_state.hpp"
#include "net/http_message.hpp"

namespace tes::http_api {

namespace {

std::optional<std::string_view> action_of(std::string_view method) {
  if (method == "POST") return "created";
  if (method == "PUT" || method == "PATCH") return "updated";
  if (method == "DELETE") return "deleted";
  return std::nullopt;
}

// Splits at each slash and keeps empty pieces: "nodes/7/links" gives "nodes", "7", "links", and
// "nodes/" gives "nodes" and "". Even an empty text yields one piece, so the caller may take
// front() unchecked.
std::vector<std::string_view> segments_of(std::string_view rest) {
  std::vector<std::string_view> out;
  for (;;) {
    auto slash = rest.find('/');
    out.push_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) return out;
    rest.remove_prefix(slash + 1);
  }
}

// Whether a segment after the record id (the second segment) is exactly `word`.
bool after_id(const std::vector<std::string_view>& segments, std::string_view word) {
  // Starting at index 2 skips the kind and the id, so a node whose id is "links" is still
  // announced as a node.
  for (std::size_t i = 2; i < segments.size(); ++i)
    if (segments[i] == word) return true;
  return false;
}

}  // namespace

std::optional<ChangeEvent> classify_api_change(std::string_view method, std::string_view path) {
  auto action = action_of(method);
  constexpr std::string_view prefix = "/api/";
  if (!action || !path.starts_with(prefix)) return std::nullopt;
  auto segments = segments_of(path.substr(prefix.size()));
  std::string_view segment = segments.front();
  if (segment == "nodes") {
    // POST /api/nodes/7/links becomes link created, while DELETE /api/nodes/7 becomes node
    // deleted.
    std::string_view kind = after_id(segments, "links") ? "link" : after_id(segments, "media") ? "media" : "node";
    return change_event(kind, *action);
  }
  if (segment == "edges") return change_event("edge", *action);
  if (segment == "regions") return change_event("region", *action);
  if (segment == "links") return change_event("link", *action);
  if (segment == "media") return change_event("media", *action);
  if (segment == "tabs") return change_event("tab", after_id(segments, "activate") ? "activated" : *action);
  // An import replaces the whole graph, so the method's own action is dropped here.
  if (segment == "import") return change_event("graph", "reloaded");
  if (segment == "settings") return change_event("settings", "updated");
  return std::nullopt;
}

net::Handler publish_api_change(ApiState state, net::Handler next) {
  auto shared_next = std::make_shared<net::Handler>(std::move(next));
  return [bus = std::move(state.change_bus), shared_next](net::HttpRequest&& request, net::Reply&& reply) {
    // A request that no answer announces (a read) goes straight on.
    if (!bus || !action_of(request.method)) return (*shared_next)(std::move(request), std::move(reply));
    // Kept before the request is handed on, since the rest of the chain consumes it.
    std::string method = request.method;
    std::string path(request.path());
    if (path.empty()) path = "/";
    net::Reply announcing([bus, method = std::move(method), path = std::move(path),
                           reply = std::move(reply)](net::HttpResponse response) mutable {
      if (response.status >= 200 && response.status <= 299) {
        // A path with no known kind sends nothing, and the result of the send has no bearing on
        // the answer.
        if (auto event = classify_api_change(method, path)) (void)bus->send(std::move(*event));
      }
      reply(std::move(response));
    });
    (*shared_next)(std::move(request), std::move(announcing));
  };
}

}  // namespace tes::http_api
