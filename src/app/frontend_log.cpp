#include "app/frontend_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "util/file_write.hpp"
#include "util/time.hpp"

namespace tes {

std::string log_record(std::string_view time, std::string_view text) {
  std::string out;
  out.reserve(time.size() + text.size() + 4);
  out += '[';
  out += time;
  out += "] ";
  out += text;
  out += '\n';
  return out;
}

Status log_frontend_error(const std::filesystem::path& data_dir, std::string_view message) {
  const std::filesystem::path logs = data_dir / "logs";
  std::error_code ec;
  std::filesystem::create_directories(logs, ec);
  if (ec) return fail(os_error_text(ec));
  const std::string record = log_record(now_rfc3339(), message);
  int fd = ::open((logs / "frontend.log").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return fail(os_error_text(errno));
  std::string_view rest = record;
  Status result;
  while (!rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = fail(os_error_text(errno));
      break;
    }
    if (n == 0) {
      result = fail("failed to write whole buffer");
      break;
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
  return result;
}

}  // namespace tes
