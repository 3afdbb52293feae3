#include "shell/console_relay.hpp"

#include <fcntl.h>
#include <glib.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

#include "shell_core/console_mask.hpp"

namespace tes::shell {
namespace {

struct Relay {
  int out = -1;         // where the stream went before
  std::string pending;  // the start of a line not yet ended
};

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Whole lines go on masked; a line longer than the buffer goes on in parts.
void pass_on(Relay& relay, bool everything) {
  std::size_t end = relay.pending.rfind('\n');
  if (end == std::string::npos && (everything || relay.pending.size() >= 64uz * 1024)) end = relay.pending.size() - 1;
  if (end == std::string::npos || relay.pending.empty()) return;
  write_all(relay.out, mask_tokens(std::string_view(relay.pending).substr(0, end + 1)));
  relay.pending.erase(0, end + 1);
}

gboolean on_readable(GIOChannel* channel, GIOCondition, gpointer data) {
  auto& relay = *static_cast<Relay*>(data);
  char chunk[16384];
  ssize_t n = ::read(g_io_channel_unix_get_fd(channel), chunk, sizeof chunk);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return G_SOURCE_CONTINUE;
  if (n <= 0) {
    pass_on(relay, true);
    return G_SOURCE_REMOVE;
  }
  relay.pending.append(chunk, static_cast<std::size_t>(n));
  pass_on(relay, false);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void relay_masked(int fd) {
  int out = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (out < 0) return;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    ::close(out);
    return;
  }
  // The stream itself becomes the pipe's writing end, inherited by the processes started later.
  if (::dup2(ends[1], fd) < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    ::close(out);
    return;
  }
  ::close(ends[1]);
  GIOChannel* channel = g_io_channel_unix_new(ends[0]);
  g_io_add_watch(channel, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_readable, new Relay{out, {}});
  g_io_channel_unref(channel);
}

}  // namespace tes::shell
