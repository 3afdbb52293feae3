#pragma once
// A shared AppState over a temp projects folder and an event sink that records what it is sent.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/app_state.hpp"
#include "app/event_sink.hpp"
#include "support/temp_dir.hpp"

namespace tes::test {

struct RecordingEvents final : EventSink {
  std::vector<std::pair<std::string, std::string>> sent;
  void emit(std::string_view name, std::string payload_json) override {
    sent.emplace_back(std::string(name), std::move(payload_json));
  }
};

class TabsFixture : public ::testing::Test {
 protected:
  TempDir dir;
  SharedAppState shared{AppState{"", dir.path(), {}}};
  RecordingEvents events;

  AppState& state() { return *shared.lock(); }
  std::string file(const std::string& name) const { return read_file(dir / name); }
};

}  // namespace tes::test
