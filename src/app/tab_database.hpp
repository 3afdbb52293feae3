#pragma once
// Opening a new tab with its own project database, and closing a tab.
#include <filesystem>
#include <string>
#include <string_view>

#include "app/app_state.hpp"
#include "app/tabs.hpp"

namespace tes {

// Creates a tab: a new UUID id, {projects}/{id}.db opened and brought to the current schema,
// `preset_id` made the active preset (unchecked; a failure keeps the seeded one), order one
// past the largest open order (0 when none), the tab made active, tabs.json written.
// Answers the new id. A failure before the tab is registered removes the database files it
// made. When tabs.json cannot be written the error is answered, but the tab stays open and
// active.
Result<std::string> open_tab_database(AppState& state, std::string_view name, std::string_view preset_id,
                                      GraphHashFn hash);

// Closes the tab with that id (it need not be open): records it as a recent project when it
// has a save path, closes its connection, deletes {id}.db, -wal and -shm when asked, the id
// named an open tab and it is a plain file-name part, makes the open tab with the lowest order active when the
// closed one was active, and writes tabs.json.
Status close_tab_database(AppState& state, std::string_view id, bool delete_db);

// Deletes a tab database's files: {id}.db, -wal and -shm; a missing one is no failure.
void remove_tab_database_files(const std::filesystem::path& db_path);

// Whether an id may name files to delete in the projects folder: no "/", "\", ":" or NUL,
// and neither "." nor "..".
bool tab_id_names_plain_file(std::string_view id);

}  // namespace tes
