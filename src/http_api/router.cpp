#include "http_api/router.hpp"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/http_message.hpp"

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

namespace {

// Whether the pattern fits the path's segments; the segment in "{id}"'s place goes to `id`.
bool fits(const std::vector<std::string>& pattern, const std::vector<std::string_view>& segments,
          std::string_view& id) {
  if (pattern.size() != segments.size()) return false;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (pattern[i] != kParam) {
      if (pattern[i] != segments[i]) return false;
    } else {
      if (segments[i].empty()) return false;
      id = segments[i];
    }
  }
  return true;
}

// True when, at the first segment where one is fixed and the other "{id}", `a` is the fixed one.
bool more_fixed(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    const bool mine = a[i] != kParam, theirs = b[i] != kParam;
    if (mine != theirs) return mine;
  }
  return false;
}

using Methods = std::vector<std::pair<std::string, RouteHandler>>;

// The method's handler; HEAD is answered as GET without the body.
const RouteHandler* handler_of(const Methods& methods, std::string_view method) {
  const RouteHandler* handler = nullptr;
  for (const auto& [m, h] : methods)
    if (m == method) handler = &h;
  if (!handler && method == "HEAD")
    for (const auto& [m, h] : methods)
      if (m == "GET") handler = &h;
  return handler;
}

// The Allow header of a 405: the path's methods in registration order, HEAD after GET.
std::string allowed(const Methods& methods) {
  std::string allow;
  for (const auto& [m, h] : methods) {
    if (!allow.empty()) allow += ",";
    allow += m;
    if (m == "GET") allow += ",HEAD";
  }
  return allow;
}

}  // namespace

void Router::handle(net::HttpRequest request, net::Reply reply) const {
  auto segments = split_path(request.path());
  // The path that fits with fixed segments earliest wins.
  const Path* best = nullptr;
  std::string_view best_id;
  for (const auto& p : paths_) {
    std::string_view id;
    if (!fits(p.segments, segments, id)) continue;
    if (best && !more_fixed(p.segments, best->segments)) continue;
    best = &p;
    best_id = id;
  }
  net::HttpResponse res;
  if (!best) {
    res.status = 404;
    return reply(std::move(res));
  }
  const RouteHandler* handler = handler_of(best->methods, request.method);
  if (!handler) {
    res.status = 405;
    res.headers.push_back({"Allow", allowed(best->methods)});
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
