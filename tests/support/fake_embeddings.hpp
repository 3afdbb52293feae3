#pragma once
// An embeddings endpoint for tests on the program's own HTTP server, 127.0.0.1 port 0: it
// records each request and answers as the test sets, by default one vector per input text.
// Letting go of it waits for the answers under way, and a request that reaches the server
// later is answered 503 without the test's answer.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/http_message.hpp"
#include "net/http_server.hpp"

namespace tes::test {

struct EmbedRequestSeen {
  std::string body;
  std::optional<std::string> content_type;
  std::optional<std::string> authorization;
  std::vector<std::string> input;  // the texts, when the body held a list of them
};

class FakeEmbeddings {
 public:
  // Answers the texts of one request (the server waits for it).
  using Answer = std::function<net::HttpResponse(const std::vector<std::string>& input)>;
  // The vector of one text for the default answer.
  using VectorOf = std::function<std::vector<float>(const std::string& text)>;

  FakeEmbeddings();
  ~FakeEmbeddings();

  std::string url() const;
  std::uint16_t port() const;
  std::vector<EmbedRequestSeen> requests() const;
  // The inputs of each request, in order.
  std::vector<std::vector<std::string>> inputs() const;

  void answer_with(Answer answer);
  // The default answer with this vector per text (at first {1, the text's length}).
  void vectors_from(VectorOf vector_of);

  // {"data":[{"embedding":[…]},…]}
  static net::HttpResponse vectors(const std::vector<std::vector<float>>& vectors);
  static net::HttpResponse text(int status, std::string body);

 private:
  // What the server's handler keeps: the server's connections call it on their own threads
  // and may still hold it once the endpoint is gone.
  struct State {
    net::HttpResponse answer(const net::HttpRequest& request);

    mutable std::mutex mutex;
    std::condition_variable idle;  // no answer is under way
    std::vector<EmbedRequestSeen> seen;
    Answer answer_with;
    int answering = 0;  // the test's answers under way
    bool gone = false;  // the endpoint has been let go of
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::unique_ptr<net::HttpServer> server_;
};

}  // namespace tes::test
