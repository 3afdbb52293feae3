/*
 * Decides from a request's head whether it may go on. The checks run in a fixed order: origin and
 * Host first, then the exempt paths, then the switch and the token. guard_heads holds this order
 * and guard_requests wraps it around a handler for a request read whole, so both give the same
 * verdicts. The switch and token come from an ApiConfigReader shared by the copies of one guard,
 * which keeps the last parsed configuration beside a stamp of the file it came from.
 */
#include "http_api/local_api_guard.hpp"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/config_files.hpp"
#include "http_api/access_token.hpp"
#include "http_api/answers.hpp"
#include "http_api/api_state.hpp"
#include "net/http_message.hpp"
#include "net/http_server.hpp"

namespace tes::http_api {

namespace {

// The origins under which the desktop shell serves the embedded interface.
constexpr std::array<std::string_view, 3> kAcceptedOrigins = {"tessarin://localhost", "http://tessarin.localhost",
                                                              "https://tessarin.localhost"};

constexpr std::array<std::string_view, 3> kExemptPaths = {"/api/ping", "/api/tabs", "/api/stats"};

// How long after a change the file times of api_config.json are not trusted to tell changes apart.
constexpr std::int64_t kUnsettledNs = 100'000'000;

// The IPv6 name keeps its brackets because a Host header writes it that way, as in "[::1]:8080".
constexpr std::array<std::string_view, 3> kLoopbackNames = {"127.0.0.1", "localhost", "[::1]"};

// The port is mandatory and compared as text: for port 8080, "LOCALHOST:8080" passes, while
// "localhost" and "localhost:08080" do not. Splitting at the last colon keeps the colons inside
// "[::1]" in the name.
bool is_loopback_host(std::string_view host, std::uint16_t port) {
  auto colon = host.rfind(':');
  if (colon == std::string_view::npos || host.substr(colon + 1) != std::to_string(port)) return false;
  auto name = host.substr(0, colon);
  for (auto n : kLoopbackNames)
    if (net::iequals(name, n)) return true;
  return false;
}

}  // namespace

// A request without an Origin header goes straight on to the Host check, but one without a Host
// header is refused.
std::optional<net::HttpResponse> refuse_foreign_caller(const net::HttpRequest& request, std::uint16_t port) {
  if (const std::string* origin = request.header("origin"); origin && is_visible_text(*origin)) {
    bool accepted = false;
    // Origins must match byte for byte, port included, unlike the host names, which ignore case.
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
  // With the API switched on and no token configured, a request needs no Authorization header.
  if (access.token.empty()) return std::nullopt;
  auto presented = bearer_token(request.header("authorization")).value_or(std::string_view());
  if (!tokens_match(presented, access.token)) return error_answer(401, kBadBearer);
  return std::nullopt;
}

// The exemption comes after the caller check, so even "/api/ping" is refused to a foreign origin.
// read_access runs for none of the requests settled before it.
net::HeadCheck guard_heads(std::uint16_t port, std::function<ApiAccess()> read_access) {
  return [port, read_access = std::move(read_access)](const net::HttpRequest& head, net::Admit admit) {
    if (auto refusal = refuse_foreign_caller(head, port)) return admit(std::move(refusal));
    if (is_exempt(head)) return admit(std::nullopt);
    // The configuration is read again for every request.
    admit(refuse_without_access(head, read_access()));
  };
}

net::Handler guard_requests(std::uint16_t port, std::function<ApiAccess()> read_access, net::Handler next) {
  auto shared_next = std::make_shared<net::Handler>(std::move(next));
  auto check = guard_heads(port, std::move(read_access));
  return [check, shared_next](net::HttpRequest request, net::Reply reply) {
    // The check reads the head by reference and its callback moves the same request on to the next
    // handler; shared ownership keeps it alive until the callback has run.
    auto held = std::make_shared<net::HttpRequest>(std::move(request));
    check(*held, [held, shared_next, reply = std::move(reply)](std::optional<net::HttpResponse> refusal) mutable {
      if (refusal) return reply(std::move(*refusal));
      (*shared_next)(std::move(*held), std::move(reply));
    });
  };
}

ApiConfigReader::ApiConfigReader(std::filesystem::path projects_dir)
    : projects_dir_(std::move(projects_dir)), path_(projects_dir_ / kApiConfigFileName) {}

ApiAccess ApiConfigReader::read() {
  std::optional<Stamp> now;
  bool settled = true;
  // The stamp is taken before the file is loaded. A write that falls between the two leaves the
  // older stamp behind, so the next call sees a difference and loads again.
  if (struct stat st; ::stat(path_.c_str(), &st) == 0) {
    const auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
    now = Stamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                static_cast<std::uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
    // File times move in coarse steps: two writes within one step look alike.
    timespec clock{};
    ::clock_gettime(CLOCK_REALTIME, &clock);
    // A file changed 40 ms ago is unsettled, one changed 150 ms ago is settled. A file time ahead
    // of the clock gives a negative age and counts as unsettled too.
    settled = ns(clock) - std::max(now->modified_ns, now->changed_ns) > kUnsettledNs;
  }
  std::lock_guard lock(mutex_);
  // A file that cannot be examined has no stamp, so it is loaded on every call.
  if (!settled || !stamp_ || now != *stamp_ || !now) {
    ApiConfig config = load_api_config(projects_dir_);
    access_ = {config.enabled, std::move(config.token)};
    // Storing no stamp for an unsettled file forces the next call to load it again, even if its
    // times look the same by then.
    stamp_ = settled ? now : std::nullopt;
  }
  return access_;
}

namespace {

// The application lock is held just long enough to copy the folder; later reads use the reader's
// own mutex and never wait for the application.
std::function<ApiAccess()> app_config_reader(const ApiState& state) {
  std::filesystem::path dir = state.app->lock()->projects_dir;
  auto reader = std::make_shared<ApiConfigReader>(std::move(dir));
  return [reader] { return reader->read(); };
}

}  // namespace

net::Handler guard_local_api(ApiState state, std::uint16_t port, net::Handler next) {
  return guard_requests(port, app_config_reader(state), std::move(next));
}

net::HeadCheck guard_local_api_heads(ApiState state, std::uint16_t port) {
  return guard_heads(port, app_config_reader(state));
}

}  // namespace tes::http_api
