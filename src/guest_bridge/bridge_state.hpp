#pragma once
// What every request of one guest bridge shares.
#include <string>

#include "tls/tls_config.hpp"

namespace tes {

struct BridgeState {
  // The host's address as the caller gave it, trimmed ("192.168.1.20:57400"): put verbatim
  // between the scheme and the path of every URL the bridge opens.
  std::string host;
  // Trusts only the host's session certificate; shared read-only by every connection.
  TlsConfig tls;
};

}  // namespace tes
