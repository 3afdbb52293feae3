// The session server registers the rows of the API's route list open to its role.
#include <gtest/gtest.h>

#include "http_api/api_state.hpp"
#include "session/session_routes.hpp"

namespace tes::session {
namespace {

TEST(SessionRoutes, TheRoleChoosesTheRowsOfTheRouteList) {
  // An editor: the 25 changing rows and the 4 whole-update rows beside the 5 rows of both roles and
  // the role query.
  EXPECT_EQ(session_router(http_api::ApiState{}, "editor").size(), 35u);
  // Any other role, also one that only differs in case: the 5 rows of both roles and the role query.
  EXPECT_EQ(session_router(http_api::ApiState{}, "viewer").size(), 6u);
  EXPECT_EQ(session_router(http_api::ApiState{}, "Editor").size(), 6u);
}

}  // namespace
}  // namespace tes::session
