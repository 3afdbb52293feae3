#pragma once
// The graph file document of a project database, its content hash, and the command that
// saves the active tab's graph to a file.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.hpp"
#include "db/sqlite.hpp"
#include "records/graph_export.hpp"
#include "util/result.hpp"

namespace tes {

inline constexpr std::uint32_t kGraphFileVersion = 10;

// Version 10, the export time, the active preset's name ("Unnamed" when no preset has the
// active id) and definitions, every node, edge and region, and the bookmarks and notes
// settings. Reads only; the first failing load ends it with its text.
Result<GraphExport> build_graph_export(db::Connection& conn);

// Appends the compact text of that document, each node, edge and region written as its row
// is read, without a list of records; the same bytes as the compact writer gives for it (but
// for the export time). After a failure `out` holds part of a document. When given,
// `written` is called with `out` before each list's rows are read and after each record, and
// may take what it holds so far (the rest of the document is then appended to what it leaves).
Status append_graph_export(db::Connection& conn, std::string& out,
                           const std::function<void(std::string&)>& written = {});

// One app setting's text; none when missing, not text, or on any error.
std::optional<std::string> read_export_setting(db::Connection& conn, std::string_view key);

// The content hash of the database's graph, or the build's error text.
Result<std::uint64_t> current_graph_hash(db::Connection& conn);
// The same, absent when the export fails: the hash behind every tab's dirty flag.
std::optional<std::uint64_t> graph_hash_of(db::Connection& conn);

// Command save_graph_to_path: writes the active tab's graph to `path` (folders created,
// the file replaced atomically) and marks the tab that was active at the start clean with
// the hash of what was written. Answers `path` unchanged.
Result<std::string> save_graph_to_path(SharedAppState& state, std::string path);

// The last step of a save: the tab noted when the save began (not whichever is active now)
// gets the hash of what was written and is clean; a tab closed meanwhile is left alone.
void mark_tab_saved(AppState& state, std::string_view tab_id, std::uint64_t hash);

}  // namespace tes
