#pragma once
// One HTTPS request on a connection of its own, its answer's body passed on as it arrives.
#include <functional>
#include <string>

#include "net/http_message.hpp"
#include "tls/tls_config.hpp"
#include "util/result.hpp"

namespace tes::net {

using HttpsAnswer = std::move_only_function<void(Result<HttpResponse>)>;

// Sends `request` to `host`:`port` over a new TLS connection made with `tls` (net/tls_dial.hpp)
// as HTTP/1.1: its method and target, its headers in their order, a Content-Length for a body
// and "Connection: close". `done` is called once, from any thread, with the answer's status and
// headers as the host sent them and its body as a stream of the pieces that have arrived (no
// stream when it has none: HEAD, 204, 304, an empty one), or with the failure's text when no
// answer head came. Cancelling the stream drops the connection; no time limit applies. The
// body, and the request's `hold`, are let go as soon as the body is sent.
void send_https(std::string host, std::string port, TlsConfig tls, HttpRequest request, HttpsAnswer done);

}  // namespace tes::net
