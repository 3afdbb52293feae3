#include "http_api/local_api_guard.hpp"

#include <array>

#include "app/config_files.hpp"
#include "http_api/access_token.hpp"
#include "http_api/answers.hpp"
#include "net/runtime.hpp"

namespace tes::http_api {

namespace {

// The origins under which the desktop shell serves the embedded interface.
constexpr std::array<std::string_view, 3> kAcceptedOrigins = {"tessarin://localhost", "http://tessarin.localhost",
                                                              "https://tessarin.localhost"};

constexpr std::array<std::string_view, 3> kExemptPaths = {"/api/ping", "/api/tabs", "/api/stats"};

constexpr std::array<std::string_view, 3> kLoopbackNames = {"127.0.0.1", "localhost", "[::1]"};

bool is_loopback_host(std::string_view host, std::uint16_t port) {
  auto colon = host.rfind(':');
  if (colon == std::string_view::npos || host.substr(colon + 1) != std::to_string(port)) return false;
  auto name = host.substr(0, colon);
  for (auto n : kLoopbackNames)
    if (net::iequals(name, n)) return true;
  return false;
}

}  // namespace

std::optional<net::HttpResponse> refuse_foreign_caller(const net::HttpRequest& request, std::uint16_t port) {
  if (const std::string* origin = request.header("origin"); origin && is_visible_text(*origin)) {
    bool accepted = false;
    for (auto o : kAcceptedOrigins) accepted = accepted || *origin == o;
    if (!accepted) return error_answer(403, kCrossOriginRefused);
  }
  const std::string* host = request.header("host");
  if (!host || !is_loopback_host(*host, port)) return error_answer(403, kCrossOriginRefused);
  return std::nullopt;
}

bool is_exempt(const net::HttpRequest& request) {
  if (request.method != "GET") return false;
  for (auto p : kExemptPaths)
    if (request.path() == p) return true;
  return false;
}

std::optional<net::HttpResponse> refuse_without_access(const net::HttpRequest& request, const ApiAccess& access) {
  if (!access.enabled) return error_answer(503, kApiDisabled);
  if (access.token.empty()) return std::nullopt;
  auto presented = bearer_token(request.header("authorization")).value_or(std::string_view());
  if (!tokens_match(presented, access.token)) return error_answer(401, kBadBearer);
  return std::nullopt;
}

net::HeadCheck guard_heads(std::uint16_t port, std::function<ApiAccess()> read_access) {
  return [port, read_access = std::move(read_access)](const net::HttpRequest& head, net::Admit admit) {
    if (auto refusal = refuse_foreign_caller(head, port)) return admit(std::move(refusal));
    if (is_exempt(head)) return admit(std::nullopt);
    // The configuration is read again for every request, off the connection's thread; the
    // token check needs only the authorization field.
    net::HttpRequest credentials;
    if (const std::string* auth = head.header("authorization")) credentials.headers.push_back({"authorization", *auth});
    net::run_blocking([read_access, credentials = std::move(credentials), admit = std::move(admit)]() mutable {
      admit(refuse_without_access(credentials, read_access()));
    });
  };
}

net::Handler guard_requests(std::uint16_t port, std::function<ApiAccess()> read_access, net::Handler next) {
  auto shared_next = std::make_shared<net::Handler>(std::move(next));
  auto check = guard_heads(port, std::move(read_access));
  return [check, shared_next](net::HttpRequest request, net::Reply reply) {
    auto held = std::make_shared<net::HttpRequest>(std::move(request));
    check(*held, [held, shared_next, reply = std::move(reply)](std::optional<net::HttpResponse> refusal) mutable {
      if (refusal) return reply(std::move(*refusal));
      (*shared_next)(std::move(*held), std::move(reply));
    });
  };
}

ApiAccess current_api_config(SharedAppState& app) {
  auto guard = app.lock();
  auto config = load_api_config(guard->projects_dir);
  return {config.enabled, std::move(config.token)};
}

net::Handler guard_local_api(ApiState state, std::uint16_t port, net::Handler next) {
  return guard_requests(port, [app = state.app] { return current_api_config(*app); }, std::move(next));
}

net::HeadCheck guard_local_api_heads(ApiState state, std::uint16_t port) {
  return guard_heads(port, [app = state.app] { return current_api_config(*app); });
}

}  // namespace tes::http_api
