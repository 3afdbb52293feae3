/*
 * Serves canned embeddings answers over a real local socket. The server's handler holds the shared
 * state rather than the object itself, and for each request it records what came in, copies the
 * current answer function under the mutex and runs that copy unlocked. The test swaps the function
 * and reads the records through the same mutex. A count of running answers lets the destructor
 * wait until none is left.
 */
#include "support/fake_embeddings.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "embeddings/embeddings.hpp"
#include "json/value.hpp"
#include "net/http_message.hpp"
#include "net/http_server.hpp"
#include "records/field_table.hpp"

namespace tes::test {

namespace {

// A body that does not decode, or whose "input" is no list, gives an empty result. Items that are
// not strings are skipped, so the result can be shorter than the list sent.
std::vector<std::string> input_texts(const std::string& body) {
  std::vector<std::string> texts;
  auto value = records::decode_json<json::Value>(body);
  if (!value) return texts;
  const json::Value* input = value->find("input");
  if (!input || !input->as_array()) return texts;
  for (const auto& item : *input->as_array())
    if (auto* text = item.as_string()) texts.push_back(*text);
  return texts;
}

std::optional<std::string> header_of(const net::HttpRequest& request, std::string_view name) {
  if (auto* value = request.header(name)) return *value;
  return std::nullopt;
}

FakeEmbeddings::VectorOf default_vector() {
  return [](const std::string& text) { return std::vector<float>{1.0f, static_cast<float>(text.size())}; };
}

}  // namespace

FakeEmbeddings::FakeEmbeddings() {
  auto bound = net::HttpServer::bind("127.0.0.1", 0);
  if (!bound) throw std::runtime_error("fake embeddings: " + bound.error());
  server_ = std::move(*bound);
  // The default answer is set before the server starts, because a request that met an empty
  // std::function would make the call throw.
  vectors_from(default_vector());
  server_->start([state = state_](net::HttpRequest request, net::Reply reply) { reply(state->answer(request)); });
}

// Stopping the server closes its connections from here while their threads may be inside an
// answer, or about to call the handler with a request already read: the test's answer (and what
// it refers to) must not run past this.
FakeEmbeddings::~FakeEmbeddings() {
  server_->stop();
  std::unique_lock lock(state_->mutex);
  state_->gone = true;
  // Waiting releases the mutex, which the finishing answers need to lower the count.
  state_->idle.wait(lock, [&] { return state_->answering == 0; });
}

std::string FakeEmbeddings::url() const { return "http://127.0.0.1:" + std::to_string(port()) + "/v1/embeddings"; }
std::uint16_t FakeEmbeddings::port() const { return server_->port(); }

std::vector<EmbedRequestSeen> FakeEmbeddings::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->seen;
}

std::vector<std::vector<std::string>> FakeEmbeddings::inputs() const {
  std::vector<std::vector<std::string>> out;
  for (auto& seen : requests()) out.push_back(seen.input);
  return out;
}

// Takes effect for requests that arrive later; an answer already running keeps the copy it took.
void FakeEmbeddings::answer_with(Answer answer) {
  std::lock_guard lock(state_->mutex);
  state_->answer_with = std::move(answer);
}

// Keeps the order of the input, one vector per text. With the default function, "abc" becomes {1,
// 3}.
void FakeEmbeddings::vectors_from(VectorOf vector_of) {
  answer_with([vector_of = std::move(vector_of)](const std::vector<std::string>& input) {
    std::vector<std::vector<float>> out;
    for (const auto& text : input) out.push_back(vector_of(text));
    return vectors(out);
  });
}

net::HttpResponse FakeEmbeddings::vectors(const std::vector<std::vector<float>>& vectors) {
  EmbedResponse response;
  for (const auto& v : vectors) response.data.push_back({v});
  return text(200, records::to_text(response));
}

net::HttpResponse FakeEmbeddings::text(int status, std::string body) {
  net::HttpResponse response;
  response.status = status;
  response.headers.push_back({"Content-Type", "application/json"});
  response.body = std::move(body);
  return response;
}

net::HttpResponse FakeEmbeddings::State::answer(const net::HttpRequest& request) {
  EmbedRequestSeen request_seen{request.body, header_of(request, "Content-Type"), header_of(request, "Authorization"),
                                input_texts(request.body)};
  Answer answer;
  {
    std::lock_guard lock(mutex);
    // Checked under the same lock that raises the count, so no answer can start once the
    // destructor has seen zero. A refused request is not recorded.
    if (gone) return text(503, R"({"error":"the endpoint is gone"})");
    seen.push_back(request_seen);
    answer = answer_with;
    ++answering;
  }
  // Lowers the count from a destructor, so an answer that throws cannot leave the endpoint's
  // destructor waiting forever.
  struct Done {
    State& state;
    ~Done() {
      std::lock_guard lock(state.mutex);
      if (--state.answering == 0) state.idle.notify_all();
    }
  } done{*this};
  // Runs without the mutex, so the test's function may call requests() or block without holding up
  // other requests.
  return answer(request_seen.input);
}

}  // namespace tes::test
