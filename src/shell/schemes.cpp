/*
 * Answers the web view's requests for two URI schemes, one from the assets embedded in the program
 * and one from files on disk. Registration ties each scheme to a handler on the web context. A
 * handler turns the request's address into bytes and a content type, then finishes the request
 * once, either with an error or through the shared answer step. Both handlers start from the same
 * cross-origin headers. The local-file handler first checks which page is asking, then picks a
 * whole, partial or unsatisfiable answer from the Range header.
 */
#include "shell/schemes.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "assets/embedded_assets.hpp"
#include "shell/shell_state.hpp"
#include "shell_core/byte_range.hpp"
#include "shell_core/mime_type.hpp"
#include "shell_core/urls.hpp"
#include "util/percent.hpp"

namespace tes::shell {
namespace {

// Limits only ranges that end before the file's last byte, since those are read into a buffer.
// Whole files and ranges reaching the end are streamed and have no such limit.
constexpr std::uint64_t kMaxRangeInMemory = 64ull * 1024 * 1024;

// The interface's pages: scripts, workers and styles from our own scheme (styles also inline),
// images and media also from the web and local files, connections to our own scheme, local files
// and the API and session bridge on loopback; no frames, objects, plug-ins or form posts.
constexpr const char* kPagePolicy =
    "default-src 'self'; script-src 'self'; worker-src 'self' blob:; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' tessarin-file: http: https: data: blob:; media-src 'self' tessarin-file: http: https: blob:; "
    "font-src 'self' data:; connect-src 'self' tessarin-file: http://127.0.0.1:* ws://127.0.0.1:* data: blob:; "
    "frame-src 'none'; child-src 'none'; object-src 'none'; base-uri 'self'; form-action 'none'";

// WebKit does not take over the error, so it is freed here. This finishes the request, so callers
// return straight after it.
void fail_request(WebKitURISchemeRequest* request, GQuark domain, int code, const std::string& text) {
  GError* error = g_error_new_literal(domain, code, text.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Finishes a request with a body. The headers must not be used or freed by the caller afterwards,
// while the body stays the caller's to unref because the response holds its own reference.
void answer(WebKitURISchemeRequest* request, GInputStream* body, gint64 length, int status, std::string_view type,
            SoupMessageHeaders* headers) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, length);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, std::string(type).c_str());
  soup_message_headers_replace(headers, "Content-Type", std::string(type).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// The two schemes are different origins, so the page can read a local file's answer only with the
// allow-origin header. Scripts see headers such as Content-Range only when they are listed as
// exposed.
SoupMessageHeaders* new_headers() {
  auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "tessarin://localhost");
  soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, Content-Length");
  return headers;
}

// Judged by the address the requesting view currently shows. A request with no view, or a view
// with no address yet, counts as foreign.
bool from_own_page(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri && is_own_page(uri);
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
  guarded([&] {
    auto* assets = static_cast<const EmbeddedAssets*>(data);
    std::string path = webkit_uri_scheme_request_get_path(request);
    // A path that cannot be decoded becomes empty and, like "/", gets the index page.
    auto decoded = percent_decode_strict(path).value_or("");
    if (decoded.empty() || decoded == "/") decoded = "/index.html";
    auto bytes = assets->get(decoded);
    if (!bytes) {
      fail_request(request, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found: " + decoded);
      return;
    }
    gint64 length = static_cast<gint64>(bytes->size());
    GBytes* gbytes = g_bytes_new(bytes->data(), bytes->size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(gbytes);
    // The stream keeps its own reference to the bytes, so this one can go at once.
    g_bytes_unref(gbytes);
    auto type = mime_type_for_path(decoded);
    auto* headers = new_headers();
    // Only HTML answers carry the policy; scripts, styles and images are sent without it.
    if (type == "text/html") soup_message_headers_append(headers, "Content-Security-Policy", kPagePolicy);
    answer(request, stream, length, 200, type, headers);
    g_object_unref(stream);
  });
}

// A file's bytes by path, honouring one Range (video seeking needs 206 answers).
void serve_local_file(WebKitURISchemeRequest* request, gpointer) {
  guarded([&] {
    if (!from_own_page(request)) {
      fail_request(request, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED,
                   "local files are served to Tessarin's own pages only");
      return;
    }
    auto path = local_file_path(webkit_uri_scheme_request_get_uri(request));
    if (!path) {
      fail_request(request, G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT, "not a local file URL");
      return;
    }
    struct stat st{};
    // stat follows symbolic links, so a link to a regular file is served, while directories, pipes
    // and devices are reported as not found.
    if (::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      fail_request(request, G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "file not found: " + *path);
      return;
    }
    GFile* file = g_file_new_for_path(path->c_str());
    GError* error = nullptr;
    GFileInputStream* in = g_file_read(file, nullptr, &error);
    g_object_unref(file);
    if (!in) {
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    auto size = static_cast<std::uint64_t>(st.st_size);
    // Stays empty when the request has no Range header. Otherwise it views text owned by the
    // request's headers, without a copy.
    std::optional<std::string_view> range_header;
    SoupMessageHeaders* req_headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* range_value = req_headers ? soup_message_headers_get_one(req_headers, "Range") : nullptr;
    if (range_value) range_header = range_value;
    auto range = resolve_range(range_header, size);
    auto* headers = new_headers();
    soup_message_headers_append(headers, "Accept-Ranges", "bytes");
    auto type = mime_type_for_path(*path);
    if (range.kind == RangeKind::Whole) {
      answer(request, G_INPUT_STREAM(in), static_cast<gint64>(size), 200, type, headers);
    } else if (range.kind == RangeKind::Unsatisfiable) {
      soup_message_headers_append(headers, "Content-Range", ("bytes */" + std::to_string(size)).c_str());
      GInputStream* empty = g_memory_input_stream_new();
      answer(request, empty, 0, 416, type, headers);
      g_object_unref(empty);
    } else {
      auto first = range.range.first, last = range.range.last;
      GInputStream* body = nullptr;
      // Both branches below read from the stream's current position, so the seek comes first.
      if (!g_seekable_seek(G_SEEKABLE(in), static_cast<goffset>(first), G_SEEK_SET, nullptr, &error)) {
        // The headers have not been handed to answer yet, so the error paths must release them
        // here.
        soup_message_headers_unref(headers);
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        g_object_unref(in);
        return;
      }
      if (last == size - 1) {
        // The extra reference lets body be released below in the same way as the in-memory stream,
        // apart from the release of the file stream at the end.
        body = G_INPUT_STREAM(g_object_ref(in));  // to the end: stream straight from the file
      } else {
        // A longer range is shortened, and the answer states the shorter one. Bytes 0 to 99999999
        // of a 200000000-byte file become 0 to 67108863, leaving the client to ask for the rest.
        if (last - first + 1 > kMaxRangeInMemory) last = first + kMaxRangeInMemory - 1;
        std::string buf(static_cast<std::size_t>(last - first + 1), '\0');
        gsize got = 0;
        if (!g_input_stream_read_all(G_INPUT_STREAM(in), buf.data(), buf.size(), &got, nullptr, &error)) {
          soup_message_headers_unref(headers);
          webkit_uri_scheme_request_finish_error(request, error);
          g_error_free(error);
          g_object_unref(in);
          return;
        }
        buf.resize(got);
        last = first + got - 1;
        GBytes* bytes = g_bytes_new(buf.data(), buf.size());
        body = g_memory_input_stream_new_from_bytes(bytes);
        g_bytes_unref(bytes);
      }
      auto content_range = "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size);
      soup_message_headers_append(headers, "Content-Range", content_range.c_str());
      answer(request, body, static_cast<gint64>(last - first + 1), 206, type, headers);
      g_object_unref(body);
    }
    g_object_unref(in);
  });
}

}  // namespace

// The context keeps the address of the assets without copying them, so they must outlive every
// request. The const_cast only fits the untyped data pointer; serve_asset casts back to const.
void register_schemes(WebKitWebContext* context, const EmbeddedAssets& assets) {
  webkit_web_context_register_uri_scheme(context, "tessarin", serve_asset, const_cast<EmbeddedAssets*>(&assets),
                                         nullptr);
  webkit_web_context_register_uri_scheme(context, "tessarin-file", serve_local_file, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {"tessarin", "tessarin-file"}) {
    // Secure keeps WebKit from treating these addresses as insecure content, and CORS-enabled lets
    // pages make cross-origin requests to them.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
}

}  // namespace tes::shell
