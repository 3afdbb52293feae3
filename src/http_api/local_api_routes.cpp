/*
 * Answers the ping with a text built once, on the first call, and takes the local router from the
 * route list shared with other callers, selected by kLocal.
 */
#include "http_api/local_api_routes.hpp"

#include <string>

#include "http_api/answers.hpp"
#include "http_api/api_routes.hpp"
#include "http_api/api_state.hpp"
#include "http_api/router.hpp"
#include "net/http_message.hpp"
#include "records/field_table.hpp"

namespace tes::http_api {

void api_ping(RouteRequest, net::Reply reply) {
  static const std::string body = records::to_text(PingReply{"ok", "1.0"});
  reply(json_answer(200, body));
}

Router local_api_router(const ApiState& state) { return api_router(state, kLocal); }

}  // namespace tes::http_api
