#pragma once
// Reading the URLs the bridge opens towards the host.
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace tes {

struct HostUrl {
  std::string host;       // to resolve; an IPv6 address without its brackets
  std::string port;       // "443" when the URL names none
  std::string authority;  // host and port as written, for the Host header
  std::string target;     // the path ("/" when empty) and the query, as written
};

// The parts of an absolute URL, or the URL reader's description of why it is none.
Result<HostUrl> read_host_url(std::string_view url);

}  // namespace tes
