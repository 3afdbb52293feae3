// Tessarin's entry: hands the main thread to `run`.
#include "assets/embedded_assets.hpp"
#include "shell/shell.hpp"
#include "startup/run.hpp"

int main(int argc, char** argv) { tes::run(argc, argv, tes::shell::run_shell, tes::EmbeddedAssets::built_in()); }
