#pragma once
// A head check that refuses every path under /refuse with 401 "no", as a token check would,
// and records the body each head carried when it was checked.
#include <mutex>
#include <string>
#include <vector>

#include "net/http_server.hpp"

namespace tes::test {

struct RefusingCheck {
  std::mutex mutex;
  std::vector<std::string> bodies;

  net::HeadCheck check() {
    return [this](const net::HttpRequest& head, net::Admit admit) {
      {
        std::lock_guard lock(mutex);
        bodies.push_back(head.body);
      }
      if (!head.path().starts_with("/refuse")) return admit(std::nullopt);
      net::HttpResponse no;
      no.status = 401;
      no.body = "no";
      admit(std::move(no));
    };
  }
};

}  // namespace tes::test
