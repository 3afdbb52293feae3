#include "guest_bridge/host_url.hpp"

#include <string_view>

#include <boost/url/parse.hpp>

#include "util/result.hpp"

namespace tes {

Result<HostUrl> read_host_url(std::string_view text) {
  auto url = boost::urls::parse_uri(text);
  if (!url) return fail(url.error().message());
  HostUrl out;
  out.host = url->host_address();
  out.port = url->has_port() && !url->port().empty() ? std::string(url->port()) : "443";
  out.authority = url->encoded_host_and_port();
  out.target = url->encoded_path().empty() ? "/" : std::string(url->encoded_path());
  if (url->has_query()) out.target += "?" + std::string(url->encoded_query());
  return out;
}

}  // namespace tes
