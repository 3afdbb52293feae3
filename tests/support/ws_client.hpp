#pragma once
// A WebSocket client for tests and benchmarks, plain or over TLS pinned to a session
// certificate's fingerprint; each step bounded to 10 s.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tes::test {

class WsClient {
 public:
  WsClient();
  ~WsClient();
  WsClient(const WsClient&) = delete;
  WsClient& operator=(const WsClient&) = delete;

  // Connects to 127.0.0.1:port and opens `target`; false when the opening handshake fails.
  bool open(std::uint16_t port, const std::string& target);
  // Connects to address:port over TLS trusting only the certificate of `fingerprint`
  // (offering HTTP/1.1 alone) and opens `target`.
  bool open_tls(const std::string& address, std::uint16_t port, const std::string& fingerprint,
                const std::string& target);
  bool send(const std::string& data, bool text = true);
  bool ping();

  struct Message {
    bool text = true;
    std::string data;
  };
  // The next message, or nothing when the connection ended (or nothing came in time).
  std::optional<Message> read();
  // After read gave nothing: whether the peer sent a close message first.
  bool closed_by_message() const { return closed_by_message_; }
  int pings() const { return pings_; }
  int pongs() const { return pongs_; }
  // Sends a close message.
  void close();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool closed_by_message_ = false;
  int pings_ = 0;
  int pongs_ = 0;
};

}  // namespace tes::test
