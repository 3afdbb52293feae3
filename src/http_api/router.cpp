/*
 * Finds the handler for a request by its path and then its method. Registration sorts patterns
 * into two indexes over one list of paths: those without a variable segment by their text, the
 * others by their number of segments. A lookup tries the exact text first and compares segment by
 * segment only when that fails. Serving and the question whether a body is read use the same
 * lookup, so they agree on the route. All routes have to be registered before the router is handed
 * over for serving, where it is shared as const.
 */
#include "http_api/router.hpp"

#include <algorithm>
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

// Only a segment equal to this as a whole is variable; a pattern segment such as "x{id}" is
// compared as fixed text.
constexpr std::string_view kParam = "{id}";

// The pieces are views into the caller's text. A trailing slash counts: "/a/" gives "a" and "", so
// it differs from "/a". A text that does not begin with '/' gives no pieces, which route() takes
// as a malformed pattern.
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
  // Copied into strings, since the router outlives the pattern text the views point into.
  for (auto s : split_path(pattern)) segments.emplace_back(s);
  if (segments.empty()) throw std::invalid_argument("route pattern must begin with /");
  // find() splits a path into an array of this fixed size, so a longer pattern could never be
  // matched.
  if (segments.size() > kMostSegments) throw std::invalid_argument("route pattern has too many segments");
  for (auto& p : paths_) {
    // The same pattern under another method joins the existing path, which lets a 405 list all of
    // the path's methods. The checks that throw come before anything is stored, so a refused route
    // leaves the router as it was.
    if (p.segments != segments) continue;
    for (auto& [m, h] : p.methods)
      if (m == method) throw std::invalid_argument("route registered twice");
    p.methods.emplace_back(std::string(method), std::move(handler));
    return *this;
  }
  std::string text;
  bool with_id = false;
  for (auto& s : segments) {
    text += "/" + s;
    with_id = with_id || s == kParam;
  }
  if (with_id) {
    // The number of segments is the index: "/a/b/{id}" has three, so the table grows to at least
    // four entries and the path is noted in entry 3.
    if (by_count_.size() <= segments.size()) by_count_.resize(segments.size() + 1);
    by_count_[segments.size()].push_back(paths_.size());
  } else {
    // Inserted at its sorted place, because fixed_path() searches this list by halving. The index
    // stored is the one the path gets from the push_back below, so it must be taken before that.
    // Indexes are used as pointers would break when `paths_` grows.
    auto at = std::lower_bound(fixed_.begin(), fixed_.end(), text, [](auto& e, auto& t) { return e.first < t; });
    fixed_.insert(at, {std::move(text), paths_.size()});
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

// Whether the pattern fits the path's segments (as many as the pattern has); the segment in
// "{id}"'s place goes to `id`.
template <class Segments>
bool fits(const std::vector<std::string>& pattern, const Segments& segments, std::string_view& id) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != kParam) {
      if (pattern[i] != segments[i]) return false;
    } else {
      // An empty segment is no id, so "/a/" does not fit "/a/{id}".
      if (segments[i].empty()) return false;
      id = segments[i];
    }
  }
  return true;
}

// True when, at the first segment where one is fixed and the other "{id}", `a` is the fixed one.
bool more_fixed(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // Both patterns must have the same number of segments, which holds for paths taken from one
  // entry of `by_count_`. Of "/a/{id}/c" and "/a/b/{id}" the second wins, as it is fixed at the
  // earlier place.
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
  // GET stands in only when the path has no HEAD handler of its own.
  if (!handler && method == "HEAD")
    for (const auto& [m, h] : methods)
      if (m == "GET") handler = &h;
  return handler;
}

// The Allow header of a 405: the path's methods in registration order, HEAD after GET.
std::string allowed(const Methods& methods) {
  // For a path with GET and PATCH this gives "GET,HEAD,PATCH".
  std::string allow;
  for (const auto& [m, h] : methods) {
    if (!allow.empty()) allow += ",";
    allow += m;
    if (m == "GET") allow += ",HEAD";
  }
  return allow;
}

}  // namespace

const Router::Path* Router::best_fit(const Segments& segments, std::size_t count, std::string_view& id) const {
  // The path that fits with fixed segments earliest wins.
  const Path* best = nullptr;
  for (std::size_t index : by_count_[count]) {
    const Path& p = paths_[index];
    // fits() may set the id and still fail at a later segment, so it writes to a local first; `id`
    // changes only when the path becomes the best one.
    std::string_view fitted;
    if (!fits(p.segments, segments, fitted)) continue;
    // Between two patterns that are fixed in the same places, the one registered first is kept.
    if (best && !more_fixed(p.segments, best->segments)) continue;
    best = &p;
    id = fitted;
  }
  return best;
}

const Router::Path* Router::fixed_path(std::string_view path) const {
  // The comparison must order texts just as the insertion in route() does, or the search misses
  // entries.
  auto at = std::lower_bound(fixed_.begin(), fixed_.end(), path,
                             [](auto& e, std::string_view p) { return std::string_view(e.first) < p; });
  return at != fixed_.end() && at->first == path ? &paths_[at->second] : nullptr;
}

const Router::Path* Router::find(std::string_view path, std::string_view& id) const {
  // A path without "{id}" that fits is fixed in every segment: none fits better.
  if (const Path* fixed = fixed_path(path)) return fixed;
  // Split in place; a path with more segments than any pattern fits none.
  Segments segments;
  std::size_t count = 0;
  if (path.starts_with('/')) {
    path.remove_prefix(1);
    for (;;) {
      auto slash = path.find('/');
      // Tested before the store, so nothing is written past the array. With a longest "{id}"
      // pattern of three segments the table has four entries: a path of five segments stops here
      // at its fifth, and one of four is turned away by the check after the loop. With no such
      // pattern the table is empty and the loop stops at once.
      if (count == by_count_.size() || count == kMostSegments) {
        count = 0;
        break;
      }
      segments[count++] = path.substr(0, slash);
      if (slash == std::string_view::npos) break;
      path.remove_prefix(slash + 1);
    }
  }
  return count > 0 && count < by_count_.size() ? best_fit(segments, count, id) : nullptr;
}

void Router::handle(net::HttpRequest&& request, net::Reply&& reply) const {
  std::string_view id;
  const Path* path = find(request.path(), id);
  // Null means that no pattern fits the path, whatever the method; a wrong method on a known path
  // is dealt with in answer().
  if (!path) {
    net::HttpResponse res;
    res.status = 404;
    return reply(std::move(res));
  }
  answer(*path, id, std::move(request), std::move(reply));
}

bool Router::takes_body(const net::HttpRequest& head) const {
  const std::string& m = head.method;
  // The methods are compared exactly and HEAD is already out here, so the GET fallback of
  // handler_of plays no part.
  if (m != "POST" && m != "PUT" && m != "PATCH") return false;
  std::string_view id;
  const Path* path = find(head.path(), id);
  if (!path) return false;
  // The path alone is not enough: a POST to a path that has only GET will be answered 405, so its
  // body is not asked for.
  for (const auto& [method, handler] : path->methods)
    if (method == m) return true;
  return false;
}

void Router::answer(const Path& path, std::string_view id, net::HttpRequest&& request, net::Reply&& reply) {
  const RouteHandler* handler = handler_of(path.methods, request.method);
  // The path is known at this point, so the refusal can name the methods that it does have.
  if (!handler) {
    net::HttpResponse res;
    res.status = 405;
    res.headers.push_back({"Allow", allowed(path.methods)});
    return reply(std::move(res));
  }
  RouteRequest routed{std::move(request), std::string(id)};
  (*handler)(std::move(routed), std::move(reply));
}

// Keeps the handler and drops the body rule; the handler's own pointer then keeps the router
// alive.
net::Handler to_handler(Router router) { return serve_router(std::move(router)).handler; }

RouterServing serve_router(Router router) {
  // Both lambdas hold the same router, which lives until the last of them is gone. Being const, it
  // can gain no more routes, so the path pointers a lookup returns stay valid while requests are
  // served.
  auto shared = std::make_shared<const Router>(std::move(router));
  return {[shared](net::HttpRequest&& request, net::Reply&& reply) {
            shared->handle(std::move(request), std::move(reply));
          },
          [shared](const net::HttpRequest& head) { return shared->takes_body(head); }};
}

}  // namespace tes::http_api
