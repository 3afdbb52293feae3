#include "http_api/local_api_routes.hpp"

#include "http_api/answers.hpp"
#include "http_api/api_routes.hpp"

namespace tes::http_api {

void api_ping(RouteRequest, net::Reply reply) {
  static const std::string body = records::to_text(PingReply{"ok", "1.0"});
  reply(json_answer(200, body));
}

Router local_api_router(const ApiState& state) { return api_router(state, kLocal); }

}  // namespace tes::http_api
