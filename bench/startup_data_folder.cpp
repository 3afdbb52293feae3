// Writes a data folder for the start-up benchmark (bench/startup_bench.py): one open tab,
// active, holding the generated graph (10,000 nodes and 20,000 edges by default), made with
// the app's own tab functions and import, so tabs.json and the tab database are what the app
// itself writes.
//
//   startup_data_folder DATA_FOLDER [nodes=10000] [edges=20000]
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/app_state.hpp"
#include "app/data_folder.hpp"
#include "app/tab_database.hpp"
#include "app/tabs.hpp"
#include "commands/graph_export.hpp"
#include "commands/graph_import.hpp"
#include "db/seed.hpp"
#include "db/sqlite.hpp"
#include "generated_graph.hpp"
#include "util/result.hpp"

using namespace tes;

namespace {

Status write_folder(const std::filesystem::path& data, int node_count, int edge_count) {
  TRY(create_private_folder(data));
  const auto projects = data / "projects";
  TRY(create_folders(projects));
  AppState state{"", projects, {}};
  TRY(open_tab_database(state, "Project 1", db::kMacroEconomicsPresetId, graph_hash_of));
  db::Connection* conn = TRY(active_connection(state));
  return import_graph_export(*conn, bench::generated_graph(node_count, edge_count));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_data_folder DATA_FOLDER [nodes] [edges]\n");
    return 2;
  }
  const int node_count = argc > 2 ? std::atoi(argv[2]) : 10000;
  const int edge_count = argc > 3 ? std::atoi(argv[3]) : 20000;
  if (auto written = write_folder(argv[1], node_count, edge_count); !written) {
    std::fprintf(stderr, "startup_data_folder: %s\n", written.error().c_str());
    return 1;
  }
  return 0;
}
