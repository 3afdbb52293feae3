#pragma once
// A blocking HTTP POST of a JSON body, for the embeddings endpoint.
#include <chrono>
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace tes {

struct HttpAnswer {
  long status = 0;
  std::string body;
};

// Bounds of one exchange; zero leaves the client's own (no bound on the whole exchange).
struct HttpTimeouts {
  std::chrono::milliseconds connect{0};
  std::chrono::milliseconds total{0};
};

// Posts `body` as application/json to `url`, with "Authorization: Bearer {bearer}" when
// `bearer` is not empty. Fails with the client's description of a failed exchange ("Dns
// Failed: …", "Connection Failed: …") or, for a status of 400 and above, "{url}: status
// code {N}". An exchange past a bound fails with "Timed Out: …". The description never
// carries the bearer key.
Result<HttpAnswer> http_post_json(const std::string& url, std::string_view body, std::string_view bearer,
                                  HttpTimeouts timeouts = {});

}  // namespace tes
