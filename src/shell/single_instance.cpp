/*
 * Lets one process per user own the application and passes later starts to it. The file lock
 * decides the role: its holder listens on a local socket, while a later start connects, sends its
 * hand-over and waits for a one-byte answer. Incoming messages reach the first instance through
 * the callback in g_on_handover, which is set before the listener exists.
 */
#include "shell/single_instance.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "shell/shell_state.hpp"
#include "shell_core/handover.hpp"
#include "util/build_info.hpp"

namespace tes::shell {
namespace {

// The size is tested before each read of up to 4096 bytes, so a message can end at most 4095 bytes
// above these 65536.
constexpr gsize kMaxHandover = 64uz * 1024;

// Set once by the lock holder and kept until the process ends, because a connection may arrive at
// any time.
std::function<void(Handover)>* g_on_handover = nullptr;

// The folder belongs to the user, so different users get separate locks and sockets.
std::string runtime_path(const char* suffix) {
  return std::string(g_get_user_runtime_dir()) + "/" + std::string(kAppIdentifier) + suffix;
}

// Reads one hand-over (up to its NUL), answers with one byte once it has been handled.
gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer) {
  return guarded([&]() -> gboolean {
    GSocket* socket = g_socket_connection_get_socket(connection);
    // The reads below block the main loop, so a peer that connects and stays silent may hold up
    // each one for two seconds at most.
    g_socket_set_timeout(socket, 2);
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    std::string message;
    char buf[4096];
    while (message.size() < kMaxHandover && message.find('\0') == std::string::npos) {
      gssize n = g_input_stream_read(in, buf, sizeof buf, nullptr, nullptr);
      // Zero means the peer closed its side, a negative value an error or the timeout; what has
      // arrived so far goes to the parser.
      if (n <= 0) break;
      message.append(buf, static_cast<std::size_t>(n));
    }
    if (g_on_handover) (*g_on_handover)(parse_handover(message));
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    g_output_stream_write_all(out, "\1", 1, nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
  });
}

// False means that connecting or writing failed. The outcome of waiting for the answer is not part
// of the result.
bool hand_over(const std::string& socket_path, const Handover& handover) {
  GSocketClient* client = g_socket_client_new();
  // The timeout also covers the wait for the answer below, so a busy instance can't block this
  // start forever.
  g_socket_client_set_timeout(client, 5);
  GSocketAddress* address = g_unix_socket_address_new(socket_path.c_str());
  GSocketConnection* connection = g_socket_client_connect(client, G_SOCKET_CONNECTABLE(address), nullptr, nullptr);
  g_object_unref(address);
  g_object_unref(client);
  if (!connection) return false;
  auto message = format_handover(handover.cwd, handover.args);
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
  bool sent = g_output_stream_write_all(out, message.data(), message.size(), nullptr, nullptr, nullptr);
  if (sent) {
    // Wait until the running instance has handled it.
    char ack = 0;
    g_input_stream_read(g_io_stream_get_input_stream(G_IO_STREAM(connection)), &ack, 1, nullptr, nullptr);
  }
  g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
  g_object_unref(connection);
  return sent;
}

}  // namespace

InstanceRole claim_single_instance(const Handover& handover, std::function<void(Handover)> on_handover) {
  auto lock_path = runtime_path("-sim.lock");
  auto socket_path = runtime_path("-sic.sock");
  // The lock belongs to the open file description; O_CLOEXEC stops executed child programs from
  // inheriting it and holding the lock after this process ends.
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return InstanceRole::Ordinary;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return hand_over(socket_path, handover) ? InstanceRole::HandedOver : InstanceRole::Ordinary;
  }
  // The first instance: the lock stays held (fd kept open) until the process ends.
  g_on_handover = new std::function<void(Handover)>(std::move(on_handover));
  ::unlink(socket_path.c_str());
  GSocketService* service = g_socket_service_new();
  GSocketAddress* address = g_unix_socket_address_new(socket_path.c_str());
  // The bind creates the socket file under this mask, leaving it open to the user alone. The mask
  // applies to the whole process and is put back right after.
  mode_t old_mask = ::umask(077);
  bool listening = g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM,
                                                 G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr);
  ::umask(old_mask);
  g_object_unref(address);
  // The lock is still held, so the role stays Primary; later starts then fail to connect and run
  // as Ordinary.
  if (!listening) {
    g_object_unref(service);
    return InstanceRole::Primary;
  }
  g_signal_connect(service, "incoming", G_CALLBACK(on_incoming), nullptr);
  g_socket_service_start(service);
  return InstanceRole::Primary;
}

}  // namespace tes::shell
