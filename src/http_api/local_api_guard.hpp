#pragma once
// The outermost layer of the local API: refuses foreign origins and foreign Host names,
// every request but three read-only ones while the API is switched off, and requests
// without the configured Bearer token.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "http_api/api_state.hpp"
#include "net/http_message.hpp"
#include "net/http_server.hpp"

namespace tes::http_api {

inline constexpr std::string_view kCrossOriginRefused = "Cross-origin requests are not allowed on the local API.";
inline constexpr std::string_view kApiDisabled = "API is disabled. Enable it in Preferences -> API.";
inline constexpr std::string_view kBadBearer = "Invalid or missing Bearer token";

// The switch and the token of api_config.json.
struct ApiAccess {
  bool enabled = false;
  std::string token;
};

// A request from a page of another origin, or addressed to a host name other
// than this machine's loopback names at `port` (DNS rebinding), gets 403.
std::optional<net::HttpResponse> refuse_foreign_caller(const net::HttpRequest& request, std::uint16_t port);
// GET of exactly "/api/ping", "/api/tabs" or "/api/stats" passes without switch and token.
bool is_exempt(const net::HttpRequest& request);
// 503 while switched off, 401 without the configured token.
std::optional<net::HttpResponse> refuse_without_access(const net::HttpRequest& request, const ApiAccess& access);

// The guard on a request's head alone: `admit` gets nothing to let it pass, or its refusal.
// `read_access` is called for every request that needs the switch and the token, on the
// connection's thread: it must not wait for the application lock.
net::HeadCheck guard_heads(std::uint16_t port, std::function<ApiAccess()> read_access);

// The same guard in front of `next`, for a request read whole.
net::Handler guard_requests(std::uint16_t port, std::function<ApiAccess()> read_access, net::Handler next);

// The switch and the token of one api_config.json, as the file stands at each call: it is
// read again whenever its identity, size or times differ from the last read, and while its
// last change is too recent for the file times to tell two changes apart.
class ApiConfigReader {
 public:
  explicit ApiConfigReader(std::filesystem::path projects_dir);
  ApiAccess read();

 private:
  struct Stamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_ns = 0, changed_ns = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  std::filesystem::path projects_dir_, path_;
  std::mutex mutex_;
  std::optional<Stamp> stamp_;
  ApiAccess access_;
};

// The guard in front of `next` for a server listening at `port`, over the application's
// api_config.json (its folder read once under the AppState lock, a poisoned lock used as if
// it were sound).
net::Handler guard_local_api(ApiState state, std::uint16_t port, net::Handler next);
// The same guard on request heads, refusing before a body is read.
net::HeadCheck guard_local_api_heads(ApiState state, std::uint16_t port);

}  // namespace tes::http_api
