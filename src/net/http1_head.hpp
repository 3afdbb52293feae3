#pragma once
// The head of an HTTP/1.x answer, written straight into a buffer: the status line, the
// handler's fields in their order, "Connection" where the request's version and keep-alive
// call for it, then "Content-Length".
#include <cstddef>
#include <string>
#include <vector>

#include "net/http_message.hpp"

namespace tes::net::detail {

// Appends the head of an answer with `status`, `headers` and a body of `body_size` bytes to a
// request of HTTP `version` (11 for 1.1) that keeps the connection open or not. False, with
// nothing appended, for an answer that the general message writer must frame: one with a field
// the framing sets itself (Connection, Content-Length, Transfer-Encoding), a field name given
// twice, a status outside 100-999, a body on a status that allows none, or an oversized field.
bool append_answer_head(std::string& out, unsigned version, bool keep_alive, int status,
                        const std::vector<Header>& headers, std::size_t body_size);

}  // namespace tes::net::detail
