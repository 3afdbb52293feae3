#include "http_api/router.hpp"

#include <stdexcept>

namespace tes::http_api {

namespace {

constexpr std::string_view kParam = "{id}";

std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> out;
  if (path.empty() || path.front() != '/') return out;
  path.remove_prefix(1);
  for (;;) {
    auto slash = path.find('/');
    out.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

}  // namespace

Router& Router::route(std::string_view method, std::string_view pattern, RouteHandler handler) {
  std::vector<std::string> segments;
  for (auto s : split_path(pattern)) segments.emplace_back(s);
  if (segments.empty()) throw std::invalid_argument("route pattern must begin with /");
  for (auto& p : paths_) {
    if (p.segments != segments) continue;
    for (auto& [m, h] : p.methods)
      if (m == method) throw std::invalid_argument("route registered twice");
    p.methods.emplace_back(std::string(method), std::move(handler));
    return *this;
  }
  paths_.push_back({std::move(segments), {}});
  paths_.back().methods.emplace_back(std::string(method), std::move(handler));
  return *this;
}

std::size_t Router::size() const {
  std::size_t n = 0;
  for (auto& p : paths_) n += p.methods.size();
  return n;
}

void Router::handle(net::HttpRequest request, net::Reply reply) const {
  auto segments = split_path(request.path());
  // The path that fits with fixed segments earliest wins.
  const Path* best = nullptr;
  std::string_view best_id;
  for (auto& p : paths_) {
    if (p.segments.size() != segments.size()) continue;
    bool fits = true;
    std::string_view id;
    for (std::size_t i = 0; i < segments.size() && fits; ++i) {
      if (p.segments[i] == kParam) {
        fits = !segments[i].empty();
        id = segments[i];
      } else {
        fits = p.segments[i] == segments[i];
      }
    }
    if (!fits) continue;
    if (best) {
      bool more_fixed = false;
      for (std::size_t i = 0; i < segments.size(); ++i) {
        bool mine = p.segments[i] != kParam, theirs = best->segments[i] != kParam;
        if (mine != theirs) {
          more_fixed = mine;
          break;
        }
      }
      if (!more_fixed) continue;
    }
    best = &p;
    best_id = id;
  }
  net::HttpResponse res;
  if (!best) {
    res.status = 404;
    return reply(std::move(res));
  }
  const RouteHandler* handler = nullptr;
  for (auto& [m, h] : best->methods)
    if (m == request.method) handler = &h;
  // HEAD is answered as GET without the body.
  if (!handler && request.method == "HEAD")
    for (auto& [m, h] : best->methods)
      if (m == "GET") handler = &h;
  if (!handler) {
    std::string allow;
    for (auto& [m, h] : best->methods) {
      if (!allow.empty()) allow += ",";
      allow += m;
      if (m == "GET") allow += ",HEAD";
    }
    res.status = 405;
    res.headers.push_back({"Allow", allow});
    return reply(std::move(res));
  }
  RouteRequest routed{std::move(request), std::string(best_id)};
  (*handler)(std::move(routed), std::move(reply));
}

net::Handler to_handler(Router router) {
  auto shared = std::make_shared<const Router>(std::move(router));
  return [shared](net::HttpRequest request, net::Reply reply) { shared->handle(std::move(request), std::move(reply)); };
}

}  // namespace tes::http_api
