/*
 * Moves media files between HTTP bodies and the session media store, with the matching rows in
 * node_media. Each handler checks its request first and then alternates between database jobs,
 * which run under the application lock, and file work on the blocking pool, which does not. A
 * download looks up the path in a job and then streams the file. An upload stores the file and
 * then inserts its row; a replacement looks the item up, stores the file, then looks again before
 * it updates the row.
 */
#include "http_api/media_file_routes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/app_state.hpp"
#include "commands/link_media_rows.hpp"
#include "db/sqlite.hpp"
#include "http_api/answers.hpp"
#include "http_api/api_state.hpp"
#include "http_api/changing_jobs.hpp"
#include "http_api/handler_frame.hpp"
#include "http_api/media_routes.hpp"
#include "http_api/router.hpp"
#include "http_api/session_media_store.hpp"
#include "http_api/state_jobs.hpp"
#include "http_readers/body_frame.hpp"
#include "http_readers/query_reader.hpp"
#include "http_readers/query_records.hpp"
#include "net/http_message.hpp"
#include "net/runtime.hpp"
#include "records/node.hpp"
#include "util/file_write.hpp"
#include "util/random.hpp"
#include "util/result.hpp"

namespace tes::http_api {

namespace {

// The size of one read, 262144 bytes, which also bounds the buffer a download allocates for each
// piece.
constexpr std::size_t kFilePiece = 256uz * 1024;

// A file's bytes, read piece by piece on the blocking pool as the connection asks for them.
class FileStream : public net::BodyStream, public std::enable_shared_from_this<FileStream> {
 public:
  // Takes over the descriptor: the destructor closes it, whether the body was read to its end or
  // dropped halfway.
  explicit FileStream(int fd) : fd_(fd) {}
  ~FileStream() override { ::close(fd_); }

  // The job holds a reference to the stream, so the descriptor stays open during a read even if
  // the connection lets go of it. A file of 600 KiB typically arrives as pieces of 256, 256 and 88
  // KiB, and the following read returns 0 and delivers the end.
  void next(Deliver deliver) override {
    net::run_blocking([self = shared_from_this(), deliver = std::move(deliver)]() mutable {
      std::string piece(kFilePiece, '\0');
      ssize_t n;
      // A read interrupted by a signal has not failed and is tried again; otherwise the body would
      // be cut short.
      do n = ::read(self->fd_, piece.data(), piece.size());
      while (n < 0 && errno == EINTR);
      // A failing read ends the body where it stands: the status has gone already.
      if (n <= 0) return deliver(std::nullopt);
      // A read may return less than was asked for, so the piece is cut to the bytes received;
      // without this, zero bytes would be sent as file content.
      piece.resize(static_cast<std::size_t>(n));
      deliver(std::move(piece));
    });
  }

 private:
  int fd_;
};

// The file opened for reading, or the text of the failure.
Result<int> open_media_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("read media file: " + os_error_text(errno));
  struct stat st{};
  // Opening a directory for reading succeeds and just the later read fails. Checking here turns
  // that into a 500 answer instead of a 200 with an empty body.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail("read media file: " + os_error_text(EISDIR));
  }
  return fd;
}

// The raw body within the server's limit, or its rejection.
std::expected<std::string, net::HttpResponse> take_raw_body(RouteRequest& request, const ApiState& state) {
  // The length is checked before the body is moved out, as the check looks at the request. On
  // success the request's own body is left moved from.
  if (auto refused = http_readers::check_body_length(http_readers::body_request(request.http), state.body_limit))
    return std::unexpected(rejection_answer(*refused));
  return std::move(request.http.body);
}

// Stores the body on the blocking pool, without the AppState lock, then hands its path to
// `then`; a failing store is answered 500.
void store_then(ApiState state, std::string media_id, std::string ext, std::string body, net::Reply reply,
                std::move_only_function<void(std::string, net::Reply)> then) {
  // The job owns all it needs, because the handler that started it may have returned before it
  // runs. Either the reply is used here for the 500 or it is passed on to `then`, not both.
  net::run_blocking([state = std::move(state), media_id = std::move(media_id), ext = std::move(ext),
                     body = std::move(body), reply = std::move(reply), then = std::move(then)]() mutable {
    auto stored = store_session_media(state, media_id, ext, body);
    if (!stored) return reply(error_answer(500, stored.error()));
    then(std::move(*stored), std::move(reply));
  });
}

// Whether the item exists: nothing when it does not.
Result<std::optional<bool>> media_item_exists(db::Connection& conn, const std::string& id) {
  // Three outcomes are kept apart: an error if the query fails, an empty optional for no row, and
  // true for a row. The optional never holds false.
  db::Statement found = TRY(conn.prepare("SELECT 1 FROM node_media WHERE id=?1"));
  found.bind(1, id);
  if (!TRY(found.step())) return std::optional<bool>{};
  return std::optional<bool>(true);
}

}  // namespace

// Dots inside a name are fine: "a.b" passes, while "..", "a/b" and "c:d" do not.
bool is_plain_media_file_name(std::string_view id) {
  return id != "." && id != ".." && id.find_first_of("/\\:") == std::string_view::npos;
}

void api_get_media_file(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  // Built before the id is moved into the job below, since the 404 answer needs it afterwards.
  std::string not_found = media_not_found(*id);
  run_graph_job<std::optional<std::string>>(
      state,
      [id = std::move(*id)](db::Connection& conn, AppState&) -> Result<std::optional<std::string>> {
        auto source = TRY(find_media_source(conn, id));
        if (!source) return std::optional<std::string>{};
        auto& [src, src_type] = *source;
        // Failing the job, rather than returning an empty optional, is what makes this a 500; the
        // empty optional stands for the 404.
        if (src_type != "file") return fail(std::string(kNotFileItem));
        return std::optional<std::string>(std::move(src));
      },
      [reply = std::move(reply),
       not_found = std::move(not_found)](const Result<std::optional<std::string>>& outcome) mutable {
        // The lock is let go by now: opening and streaming the file holds up no other job.
        if (!outcome) return reply(error_answer(500, outcome.error()));
        // The outer result tells whether the job failed, the inner optional whether the item
        // exists, so the path may be read after both checks.
        if (!*outcome) return reply(error_answer(404, not_found));
        auto fd = open_media_file(**outcome);
        if (!fd) return reply(error_answer(500, fd.error()));
        net::HttpResponse res;
        res.headers = {{"Content-Type", std::string(mime_type_for_path(**outcome))}};
        // A guest's web view may open the file itself (an SVG is a page): never as script.
        net::make_file_answer_inert(res);
        // From here the stream owns the descriptor and closes it.
        res.stream = std::make_shared<FileStream>(*fd);
        reply(std::move(res));
      });
}

void api_upload_node_media_file(RouteRequest request, ApiState state, net::Reply reply) {
  auto node_id = take_path_id(request);
  if (!node_id) return reply(std::move(node_id.error()));
  auto query = http_readers::extract_query<MediaFileQuery>(request.http);
  if (!query) return reply(rejection_answer(query.error()));
  auto body = take_raw_body(request, state);
  if (!body) return reply(std::move(body.error()));
  // The id is chosen before anything is stored because both the file and the row are made with it.
  std::string media_id = new_uuid_v4();
  std::string ext = query->ext.value_or("");
  store_then(
      state, media_id, std::move(ext), std::move(*body), std::move(reply),
      [state, node_id = std::move(*node_id), media_id, query = std::move(*query)](std::string path,
                                                                                  net::Reply reply) mutable {
        run_graph_job<NodeMedia>(
            state,
            [node_id = std::move(node_id), media_id = std::move(media_id), path = std::move(path),
             query = std::move(query)](db::Connection& conn, AppState&) -> Result<NodeMedia> {
              // Absent query fields get their defaults here: an empty label, the media type
              // "image", and shown on the card. The row is then read back, so that the answer
              // shows it as the table holds it.
              TRY(insert_node_media(conn, {media_id, node_id, query.label.value_or(""), path, "file",
                                           query.media_type.value_or("image"), 0, query.show_on_card.value_or(true)}));
              return query_node_media_row(conn, media_id);
            },
            announce_json<NodeMedia>(state, std::move(reply), 201));
      });
}

// Takes the application lock twice, once for the lookup and once for the update, and stores the
// file between the two without it. A slow write therefore does not hold up other jobs, but the
// item can disappear meanwhile, which is why the second job looks again.
void api_replace_media_file(RouteRequest request, ApiState state, net::Reply reply) {
  auto id = take_path_id(request);
  if (!id) return reply(std::move(id.error()));
  auto query = http_readers::extract_query<MediaFileQuery>(request.http);
  if (!query) return reply(rejection_answer(query.error()));
  auto body = take_raw_body(request, state);
  if (!body) return reply(std::move(body.error()));
  // The id becomes part of a file name, so it is checked before it gets near the store.
  if (!is_plain_media_file_name(*id)) return reply(error_answer(400, kNotFileName));
  std::string not_found = media_not_found(*id);
  // The item is looked up first, so that an unknown id stores nothing: no stray file, and no
  // name such as "{another id}.png" that would overwrite another item's file.
  run_graph_job<std::optional<bool>>(
      state, [id = *id](db::Connection& conn, AppState&) { return media_item_exists(conn, id); },
      [state, id = *id, ext = query->ext.value_or(""), body = std::move(*body), reply = std::move(reply),
       not_found = std::move(not_found)](const Result<std::optional<bool>>& found) mutable {
        if (!found) return reply(error_answer(500, found.error()));
        if (!*found) return reply(error_answer(404, not_found));
        store_then(state, id, std::move(ext), std::move(body), std::move(reply),
                   [state, id, not_found = std::move(not_found)](std::string path, net::Reply reply) mutable {
                     run_graph_job<std::optional<NodeMedia>>(
                         state,
                         [id = std::move(id), path = std::move(path)](db::Connection& conn,
                                                                      AppState&) -> Result<std::optional<NodeMedia>> {
                           // Deleted since the first look: its stored file stays.
                           if (!TRY(media_item_exists(conn, id))) return std::optional<NodeMedia>{};
                           // The item becomes a file item whatever it was before; its label,
                           // order, media type and card setting are left alone.
                           TRY(conn.execute("UPDATE node_media SET src=?2, src_type='file' WHERE id=?1", id, path));
                           return std::optional<NodeMedia>(TRY(query_node_media_row(conn, id)));
                         },
                         announce_record<NodeMedia>(state, std::move(reply), 200, std::move(not_found)));
                   });
      });
}

}  // namespace tes::http_api
