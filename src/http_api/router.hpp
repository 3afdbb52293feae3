#pragma once
// Exact method-and-path routing: "{id}" stands for one non-empty path segment, and a
// fixed segment wins over "{id}" wherever both fit. An unknown path is answered 404 with
// an empty body; a known path with another method 405.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/http_message.hpp"
#include "net/http_server.hpp"

namespace tes::http_api {

// A matched request: the HTTP request and, where the route has "{id}", that segment as sent
// (still percent-encoded; the handler frame decodes it).
struct RouteRequest {
  net::HttpRequest http;
  std::string raw_id;
};

using RouteHandler = std::function<void(RouteRequest&&, net::Reply&&)>;

class Router {
 public:
  Router& route(std::string_view method, std::string_view pattern, RouteHandler handler);
  void handle(net::HttpRequest&& request, net::Reply&& reply) const;
  // Whether the request's route reads a body: a POST, PUT or PATCH of a registered route.
  // Unknown paths and methods, and every other method, take none.
  bool takes_body(const net::HttpRequest& head) const;
  // The number of (method, path) routes registered.
  std::size_t size() const;

 private:
  // Segments a pattern may have at most.
  static constexpr std::size_t kMostSegments = 8;
  using Segments = std::array<std::string_view, kMostSegments>;

  struct Path {
    std::vector<std::string> segments;  // "{id}" marks the one variable segment kind
    std::vector<std::pair<std::string, RouteHandler>> methods;
  };
  const Path* best_fit(const Segments& segments, std::size_t count, std::string_view& id) const;
  const Path* fixed_path(std::string_view path) const;
  // The path's route and its "{id}" segment, or null.
  const Path* find(std::string_view path, std::string_view& id) const;
  static void answer(const Path& path, std::string_view id, net::HttpRequest&& request, net::Reply&& reply);

  std::vector<Path> paths_;
  // The paths without "{id}" by their text, sorted, with their index into `paths_`.
  std::vector<std::pair<std::string, std::size_t>> fixed_;
  // The indexes of the paths with "{id}" by their number of segments, in registration order.
  std::vector<std::vector<std::size_t>> by_count_;
};

// Turns a router into the server's handler; the router is shared by every request.
net::Handler to_handler(Router router);

// The server's handler and its body rule (Router::takes_body), over one shared router.
struct RouterServing {
  net::Handler handler;
  net::TakesBody takes_body;
};
RouterServing serve_router(Router router);

}  // namespace tes::http_api
