// Reading each graph record from JSON text: missing, null and defaulted fields in the
// object form, short arrays naming the field number, and the position of each error.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "records/edge.hpp"
#include "records/field_table.hpp"
#include "records/graph_export.hpp"
#include "records/node.hpp"
#include "records/preset.hpp"
#include "records/region.hpp"

namespace tes {
namespace {

// Reads a whole text as R and writes it back as compact text, or "error: " and the text.
template <class R>
std::string read_back(std::string_view text) {
  // The view is only read during this call and the result is a new string, so callers may pass
  // literals or temporaries.
  auto record = records::decode_json<R>(text);
  // The prefix lets one expected string stand for either outcome. A written record starts with a
  // brace, so it can't be taken for an error. An unexpected failure shows up as a plain string
  // mismatch that already contains the message and its position.
  if (!record) return "error: " + record.error();
  // Writing the record back shows every field, even those the input left out, so one comparison
  // covers defaults, dropped members and number forms. For example,
  // `{"x":5,"z":{"q":[1]},"y":-0.5}` read as a WaypointPoint gives `{"x":5.0,"y":-0.5}`: the
  // unknown `z` is skipped with all its contents, and 5 is written as a double.
  return records::to_text(*record);
}

using ReadBack = std::function<std::string(std::string_view)>;

// Links the record name in a case to the matching instance of read_back. The template argument has
// to be fixed at compile time while the cases are plain data, so the choice goes through this map.
// A record type needs an entry here before any case can name it.
const std::map<std::string, ReadBack>& readers() {
  // A static local is built on the first call and kept, so the loop over the cases doesn't rebuild
  // the map each time. It also avoids depending on the order in which globals are initialised.
  static const std::map<std::string, ReadBack> table{
      {"NodeLink", read_back<NodeLink>},
      {"NodeMedia", read_back<NodeMedia>},
      {"NodeParamValue", read_back<NodeParamValue>},
      {"TesNode", read_back<TesNode>},
      {"EdgeParamValue", read_back<EdgeParamValue>},
      {"WaypointPoint", read_back<WaypointPoint>},
      {"TesEdge", read_back<TesEdge>},
      {"TesRegion", read_back<TesRegion>},
      {"NodeParamOption", read_back<NodeParamOption>},
      {"EdgeParamOption", read_back<EdgeParamOption>},
      {"NodeParamDef", read_back<NodeParamDef>},
      {"EdgeParamDef", read_back<EdgeParamDef>},
      {"GraphExportSettings", read_back<GraphExportSettings>},
      {"GraphExport", read_back<GraphExport>},
  };
  return table;
}

// All three members are pointers to string literals, which last for the whole program, so the
// table owns nothing. The cases fill them by position and the types are the same, so swapping the
// input and the expected text would still compile and only show as a failing comparison.
struct ReadCase {
  // Has to match a key in readers() exactly. The lookup uses at(), which throws for an unknown
  // name and so ends the loop before the remaining cases run.
  const char* record;
  // Member names in the input match by exact case. `NodeId` is an unknown member and is dropped,
  // so the NodeLink case that uses it fails with `nodeId` missing. Where the intended field is
  // optional or defaulted, the misspelling passes without an error: `SourceHandle` leaves the
  // edge's `sourceHandle` null, and `IsLocked` leaves the region's `isLocked` false. A repeated
  // known name is refused even when its first value was null.
  const char* text;
  // The record written back as compact text, or "error: " and the error text.
  const char* expected;
};

// A missing optional field is none, a missing defaulted field takes its default, null is
// refused for required and defaulted fields; arrays may stop early only before defaulted
// fields, and the error names the first field that has no element.
const ReadCase kCases[] = {
    {"NodeLink", R"({"id":"l1","nodeId":"n1","url":"u"})", R"({"id":"l1","nodeId":"n1","url":"u","label":null})"},
    {"NodeLink", R"({"id":"l1","nodeId":"n1","url":"u","label":null})",
     R"({"id":"l1","nodeId":"n1","url":"u","label":null})"},
    {"NodeLink", R"(["l1","n1","u",null])", R"({"id":"l1","nodeId":"n1","url":"u","label":null})"},
    {"NodeLink", R"({"id":"l1","NodeId":"n1","url":"u"})", R"(error: missing field `nodeId` at line 1 column 35)"},
    {"NodeLink", R"({"id":"l1","nodeId":null,"url":"u"})",
     R"(error: invalid type: null, expected a string at line 1 column 24)"},
    {"NodeLink", R"(["l1","n1","u"])",
     R"(error: invalid length 3, expected struct NodeLink with 4 elements at line 1 column 15)"},
    {"NodeLink", R"({"id":"l1","label":null,"label":"x","nodeId":"n1","url":"u"})",
     R"(error: duplicate field `label` at line 1 column 31)"},
    {"NodeMedia",
     R"({"id":"m1","nodeId":"n1","label":"","src":"/a.png","srcType":"file","mediaType":"image","sortOrder":-3,"showOnCard":true})",
     R"({"id":"m1","nodeId":"n1","label":"","src":"/a.png","srcType":"file","mediaType":"image","sortOrder":-3,"showOnCard":true})"},
    {"NodeMedia", R"({"id":"m1","nodeId":"n1","label":null})",
     R"(error: invalid type: null, expected a string at line 1 column 37)"},
    {"NodeMedia",
     R"({"id":"m1","nodeId":"n1","label":"","src":"/a.png","srcType":"file","mediaType":"image","sortOrder":0})",
     R"(error: missing field `showOnCard` at line 1 column 102)"},
    {"NodeMedia", R"({"id":"m1","nodeId":"n1","label":"","src":"/a.png","srcType":"file","mediaType":"image"})",
     R"(error: missing field `sortOrder` at line 1 column 88)"},
    {"NodeMedia",
     R"({"id":"m1","nodeId":"n1","label":"","src":"/a.png","srcType":"file","mediaType":"image","sortOrder":1.0,"showOnCard":true})",
     R"(error: invalid type: floating point `1.0`, expected i64 at line 1 column 103)"},
    {"NodeMedia", R"(["m1","n1","","/a.png","file","image",0])",
     R"(error: invalid length 7, expected struct NodeMedia with 8 elements at line 1 column 40)"},
    {"NodeParamValue", R"({"id":"v1","nodeId":"n1","paramDefId":"d1","isEnabled":true,"showOnCard":false})",
     R"({"id":"v1","nodeId":"n1","paramDefId":"d1","value":null,"isEnabled":true,"showOnCard":false})"},
    {"NodeParamValue", R"({"id":"v1","nodeId":"n1","paramDefId":"d1","value":"x","showOnCard":false})",
     R"(error: missing field `isEnabled` at line 1 column 74)"},
    {"NodeParamValue", R"({"id":"v1","nodeId":"n1","paramDefId":"d1","isEnabled":true,"showOnCard":null})",
     R"(error: invalid type: null, expected a boolean at line 1 column 77)"},
    {"NodeParamValue", R"(["v1","n1","d1",null,true])",
     R"(error: invalid length 5, expected struct NodeParamValue with 6 elements at line 1 column 26)"},
    {"TesNode", R"({"id":"n1","title":"T","dateAdded":"d","x":1,"y":2.5,"links":[],"paramValues":[]})",
     R"({"id":"n1","title":"T","description":null,"eventDate":null,"dateAdded":"d","x":1.0,"y":2.5,"color":null,"confidence":null,"impactMagnitude":null,"externalId":null,"tags":[],"dataSource":null,"links":[],"media":[],"paramValues":[],"isPinned":false,"isExpandPinned":false,"zOrder":0,"kind":"standard","width":null,"height":null,"renderMarkdown":true,"showThumbnail":true})"},
    {"TesNode",
     R"({"id":"n1","title":"T","dateAdded":"d","x":1,"y":2.5,"links":[],"paramValues":[],"description":null,"dataSource":null,"width":null})",
     R"({"id":"n1","title":"T","description":null,"eventDate":null,"dateAdded":"d","x":1.0,"y":2.5,"color":null,"confidence":null,"impactMagnitude":null,"externalId":null,"tags":[],"dataSource":null,"links":[],"media":[],"paramValues":[],"isPinned":false,"isExpandPinned":false,"zOrder":0,"kind":"standard","width":null,"height":null,"renderMarkdown":true,"showThumbnail":true})"},
    {"TesNode",
     R"({"id":"n1","title":"T","dateAdded":"d","x":1,"y":2.5,"links":[],"paramValues":[],"kind":"","event_date":"x","ID":"y"})",
     R"({"id":"n1","title":"T","description":null,"eventDate":null,"dateAdded":"d","x":1.0,"y":2.5,"color":null,"confidence":null,"impactMagnitude":null,"externalId":null,"tags":[],"dataSource":null,"links":[],"media":[],"paramValues":[],"isPinned":false,"isExpandPinned":false,"zOrder":0,"kind":"","width":null,"height":null,"renderMarkdown":true,"showThumbnail":true})"},
    {"TesNode",
     R"({"id":"n1","title":"T","dateAdded":"d","x":1,"y":2.5,"links":[],"paramValues":[],"dataSource":{"b":[1,{"z":0,"a":-1}],"a":"x"}})",
     R"({"id":"n1","title":"T","description":null,"eventDate":null,"dateAdded":"d","x":1.0,"y":2.5,"color":null,"confidence":null,"impactMagnitude":null,"externalId":null,"tags":[],"dataSource":{"a":"x","b":[1,{"a":-1,"z":0}]},"links":[],"media":[],"paramValues":[],"isPinned":false,"isExpandPinned":false,"zOrder":0,"kind":"standard","width":null,"height":null,"renderMarkdown":true,"showThumbnail":true})"},
    {"TesNode",
     R"(["n1","T",null,null,"d",1,2.5,null,null,null,null,[],null,[],[],[]])", R"({"id":"n1","title":"T","description":null,"eventDate":null,"dateAdded":"d","x":1.0,"y":2.5,"color":null,"confidence":null,"impactMagnitude":null,"externalId":null,"tags":[],"dataSource":null,"links":[],"media":[],"paramValues":[],"isPinned":false,"isExpandPinned":false,"zOrder":0,"kind":"standard","width":null,"height":null,"renderMarkdown":true,"showThumbnail":true})"},
    {"TesNode", R"({"id":"n1","dateAdded":"d","y":2,"links":[],"paramValues":[]})",
     R"(error: missing field `title` at line 1 column 61)"},
    {"TesNode", R"({"ID":"n1","title":"T","dateAdded":"d","x":1,"y":2,"links":[],"paramValues":[]})",
     R"(error: missing field `id` at line 1 column 79)"},
    {"TesNode", R"({"id":"n1","title":"T","dateAdded":"d","x":1,"y":2,"paramValues":[]})",
     R"(error: missing field `links` at line 1 column 68)"},
    {"TesNode", R"({"id":"n1","title":"T","dateAdded":"d","x":1,"y":2.5,"links":[],"paramValues":[],"kind":null})",
     R"(error: invalid type: null, expected a string at line 1 column 92)"},
    {"TesNode", R"({"id":"n1","title":"T","dateAdded":"d","x":1,"y":2.5,"links":[],"paramValues":[],"tags":null})",
     R"(error: invalid type: null, expected a sequence at line 1 column 92)"},
    {"TesNode", R"({"id":"n1","title":"T","dateAdded":"d","x":1,"y":2.5,"links":[],"paramValues":[],"media":null})",
     R"(error: invalid type: null, expected a sequence at line 1 column 93)"},
    {"TesNode", R"({"id":"n1","title":"T","dateAdded":"d","x":1,"y":2.5,"links":[],"paramValues":[],"zOrder":1.5})",
     R"(error: invalid type: floating point `1.5`, expected i64 at line 1 column 93)"},
    {"TesNode", R"({"id":"n1","title":"T","dateAdded":"d","x":1,"y":2.5,"links":[],"paramValues":[],"isPinned":null})",
     R"(error: invalid type: null, expected a boolean at line 1 column 96)"},
    {"TesNode",
     R"({"id":"n1","title":"T","dateAdded":"d","x":1,"y":2.5,"links":[],"paramValues":[],"tags":[],"tags":[]})",
     R"(error: duplicate field `tags` at line 1 column 97)"},
    {"TesNode", R"(["n1","T",null,null,"d",1,2,null,null,null])",
     R"(error: invalid length 13, expected struct TesNode with 24 elements at line 1 column 43)"},
    {"TesNode", R"(["n1","T",null,null,"d",1,2,null,null,null,null,[],null,[]])",
     R"(error: invalid length 15, expected struct TesNode with 24 elements at line 1 column 59)"},
    {"TesNode", R"(["n1","T",null,null,"d",1,2])",
     R"(error: invalid length 7, expected struct TesNode with 24 elements at line 1 column 28)"},
    {"TesNode", R"("n1")", R"(error: invalid type: string "n1", expected struct TesNode at line 1 column 4)"},
    {"EdgeParamValue", R"({"id":"ev","edgeId":"e1","paramDefId":"d1","isEnabled":false})",
     R"({"id":"ev","edgeId":"e1","paramDefId":"d1","value":null,"isEnabled":false})"},
    {"EdgeParamValue", R"({"id":"ev","edgeId":"e1","paramDefId":"d1","value":"a"})",
     R"(error: missing field `isEnabled` at line 1 column 55)"},
    {"EdgeParamValue", R"({"id":"ev","edgeId":"e1","paramDefId":"d1","isEnabled":1})",
     R"(error: invalid type: integer `1`, expected a boolean at line 1 column 56)"},
    {"EdgeParamValue", R"(["ev","e1","d1",null])",
     R"(error: invalid length 4, expected struct EdgeParamValue with 5 elements at line 1 column 21)"},
    {"WaypointPoint", R"({"x":5,"z":{"q":[1]},"y":-0.5})", R"({"x":5.0,"y":-0.5})"},
    {"WaypointPoint", R"([10,20])", R"({"x":10.0,"y":20.0})"},
    {"WaypointPoint", R"({"y":1})", R"(error: missing field `x` at line 1 column 7)"},
    {"WaypointPoint", R"({"x":null,"y":1})", R"(error: invalid type: null, expected f64 at line 1 column 9)"},
    {"WaypointPoint", R"({"x":"5","y":1})", R"(error: invalid type: string "5", expected f64 at line 1 column 8)"},
    {"WaypointPoint", R"([10])",
     R"(error: invalid length 1, expected struct WaypointPoint with 2 elements at line 1 column 4)"},
    {"TesEdge", R"({"id":"e1","sourceId":"a","targetId":"b","paramValues":[]})",
     R"({"id":"e1","sourceId":"a","targetId":"b","sourceHandle":null,"targetHandle":null,"paramValues":[],"waypoints":null,"externalId":null,"label":null,"color":null})"},
    {"TesEdge",
     R"({"id":"e1","sourceId":"a","targetId":"b","sourceHandle":null,"SourceHandle":"top","paramValues":[],"waypoints":null})",
     R"({"id":"e1","sourceId":"a","targetId":"b","sourceHandle":null,"targetHandle":null,"paramValues":[],"waypoints":null,"externalId":null,"label":null,"color":null})"},
    {"TesEdge", R"({"id":"e1","sourceId":"a","targetId":"b","paramValues":[],"waypoints":[]})",
     R"({"id":"e1","sourceId":"a","targetId":"b","sourceHandle":null,"targetHandle":null,"paramValues":[],"waypoints":[],"externalId":null,"label":null,"color":null})"},
    {"TesEdge", R"(["e1","a","b",null,null,[]])",
     R"({"id":"e1","sourceId":"a","targetId":"b","sourceHandle":null,"targetHandle":null,"paramValues":[],"waypoints":null,"externalId":null,"label":null,"color":null})"},
    {"TesEdge", R"({"id":"e1","targetId":"b"})", R"(error: missing field `sourceId` at line 1 column 26)"},
    {"TesEdge", R"({"id":"e1","sourceId":"a","targetId":"b"})",
     R"(error: missing field `paramValues` at line 1 column 41)"},
    {"TesEdge", R"({"id":"e1","sourceId":"a","targetId":"b","paramValues":null})",
     R"(error: invalid type: null, expected a sequence at line 1 column 59)"},
    {"TesEdge", R"({"id":"e1","sourceId":"a","targetId":"b","paramValues":[],"waypoints":{}})",
     R"(error: invalid type: map, expected a sequence at line 1 column 70)"},
    {"TesEdge", R"(["e1","a","b",null,null])",
     R"(error: invalid length 5, expected struct TesEdge with 10 elements at line 1 column 24)"},
    {"TesRegion", R"({"id":"r1","title":"R","x":0,"y":1,"width":250,"height":2.5,"createdAt":"c"})",
     R"({"id":"r1","title":"R","x":0.0,"y":1.0,"width":250.0,"height":2.5,"color":null,"zOrder":0,"isLocked":false,"isMinimized":false,"createdAt":"c"})"},
    {"TesRegion",
     R"({"id":"r1","title":"R","x":0,"y":1,"width":250,"height":2.5,"color":null,"IsLocked":true,"createdAt":"c"})",
     R"({"id":"r1","title":"R","x":0.0,"y":1.0,"width":250.0,"height":2.5,"color":null,"zOrder":0,"isLocked":false,"isMinimized":false,"createdAt":"c"})"},
    {"TesRegion", R"(["r1","R",0,1,250,2.5,null,0,false,false,"c"])",
     R"({"id":"r1","title":"R","x":0.0,"y":1.0,"width":250.0,"height":2.5,"color":null,"zOrder":0,"isLocked":false,"isMinimized":false,"createdAt":"c"})"},
    {"TesRegion", R"({"id":"r1","title":"R","x":0,"y":1,"width":250,"height":2.5,"zOrder":null,"createdAt":"c"})",
     R"(error: invalid type: null, expected i64 at line 1 column 73)"},
    {"TesRegion", R"({"id":"r1","title":"R","x":0,"y":1,"width":250,"height":2.5})",
     R"(error: missing field `createdAt` at line 1 column 60)"},
    {"TesRegion", R"({"id":"r1","x":0,"y":1,"width":250,"height":2.5})",
     R"(error: missing field `title` at line 1 column 48)"},
    {"TesRegion",
     R"({"id":"r1","title":"R","x":0,"y":1,"width":250,"height":2.5,"zOrder":9223372036854775808,"createdAt":"c"})",
     R"(error: invalid value: integer `9223372036854775808`, expected i64 at line 1 column 88)"},
    {"TesRegion", R"(["r1","R",0,1,250,2.5,null,0,false,false])",
     R"(error: invalid length 10, expected struct TesRegion with 11 elements at line 1 column 41)"},
    {"TesRegion", R"(["r1","R",0,1,250,2.5,null])",
     R"(error: invalid length 10, expected struct TesRegion with 11 elements at line 1 column 27)"},
    {"TesRegion", R"(["r1","R",0,1,250,2.5])",
     R"(error: invalid length 6, expected struct TesRegion with 11 elements at line 1 column 22)"},
    {"NodeParamOption",
     R"({"id":"o1","paramDefId":"d1","valueSlug":"in_progress","label":"In progress","sortOrder":0})",
     R"({"id":"o1","paramDefId":"d1","valueSlug":"in_progress","label":"In progress","color":null,"sortOrder":0})"},
    {"EdgeParamOption", R"(["o1","d1","in_progress","In progress",null,0])",
     R"({"id":"o1","paramDefId":"d1","valueSlug":"in_progress","label":"In progress","color":null,"sortOrder":0})"},
    {"NodeParamOption",
     R"({"id":"o1","paramDefId":"d1","valueSlug":"in_progress","label":"In progress","color":"#388bfd","sortorder":0})",
     R"(error: missing field `sortOrder` at line 1 column 109)"},
    {"EdgeParamOption",
     R"({"id":"o1","paramDefId":"d1","valueSlug":"in_progress","label":"In progress","color":null,"color":null,"sortOrder":0})",
     R"(error: duplicate field `color` at line 1 column 97)"},
    {"EdgeParamOption", R"(["o1","d1","in_progress","In progress",null])",
     R"(error: invalid length 5, expected struct EdgeParamOption with 6 elements at line 1 column 44)"},
    {"NodeParamOption", R"(7)",
     R"(error: invalid type: integer `7`, expected struct NodeParamOption at line 1 column 1)"},
    {"NodeParamDef",
     R"({"id":"d1","presetId":"p1","displayName":"Status","paramType":"select","drivesColor":true,"showOnCardDefault":false,"sortOrder":9223372036854775807,"options":[],"drivesArrow":true})",
     R"({"id":"d1","presetId":"p1","displayName":"Status","paramType":"select","defaultValue":null,"drivesColor":true,"showOnCardDefault":false,"sortOrder":9223372036854775807,"options":[]})"},
    {"NodeParamDef", R"(["d1","p1","Status","select",null,true,false,9223372036854775807,[]])",
     R"({"id":"d1","presetId":"p1","displayName":"Status","paramType":"select","defaultValue":null,"drivesColor":true,"showOnCardDefault":false,"sortOrder":9223372036854775807,"options":[]})"},
    {"NodeParamDef",
     R"({"id":"d1","presetId":"p1","displayName":"Status","paramType":"select","drivesColor":true,"showOnCardDefault":false,"sortOrder":0})",
     R"(error: missing field `options` at line 1 column 130)"},
    {"NodeParamDef",
     R"({"id":"d1","presetId":"p1","displayName":"Status","paramType":"select","drivesColor":true,"showOnCardDefault":false,"sortOrder":0,"options":null})",
     R"(error: invalid type: null, expected a sequence at line 1 column 144)"},
    {"NodeParamDef", R"({"id":"d1","presetId":"p1","displayName":"Status","paramType":"select","drivesColor":"true"})",
     R"(error: invalid type: string "true", expected a boolean at line 1 column 91)"},
    {"NodeParamDef", R"({"id":"d1","presetId":"p1","displayName":"Status","paramType":"select","sortOrder":3.0})",
     R"(error: invalid type: floating point `3.0`, expected i64 at line 1 column 86)"},
    {"NodeParamDef", R"(["d1","p1","Status","select",null,true,false,0])",
     R"(error: invalid length 8, expected struct NodeParamDef with 9 elements at line 1 column 47)"},
    {"EdgeParamDef",
     R"({"id":"d1","presetId":"p1","displayName":"Status","paramType":"select","defaultValue":"step","drivesArrow":false,"drivesStyle":true,"drivesColor":false,"drivesWidth":false,"sortOrder":-1,"options":[],"showOnCardDefault":true})",
     R"({"id":"d1","presetId":"p1","displayName":"Status","paramType":"select","defaultValue":"step","drivesArrow":false,"drivesStyle":true,"drivesColor":false,"drivesWidth":false,"sortOrder":-1,"options":[]})"},
    {"EdgeParamDef",
     R"({"id":"d1","presetId":"p1","displayName":"Status","paramType":"select","drivesArrow":false,"drivesStyle":true,"drivesColor":false,"sortOrder":0,"options":[]})",
     R"(error: missing field `drivesWidth` at line 1 column 157)"},
    {"EdgeParamDef", R"(["d1","p1","Status","select",null,false,true,false,false,0])",
     R"(error: invalid length 10, expected struct EdgeParamDef with 11 elements at line 1 column 59)"},
    {"GraphExportSettings", R"(["p",[],[]])", R"({"presetName":"p","paramDefs":[],"edgeParamDefs":[]})"},
    {"GraphExportSettings", R"({"presetName":"p","paramDefs":[]})",
     R"(error: missing field `edgeParamDefs` at line 1 column 33)"},
    {"GraphExportSettings", R"(["p",[]])",
     R"(error: invalid length 2, expected struct GraphExportSettings with 3 elements at line 1 column 8)"},
    {"GraphExport",
     R"({"version":10,"exportedAt":"t","settings":{"presetName":"p","paramDefs":[],"edgeParamDefs":[]},"nodes":[],"edges":[]})",
     R"({"version":10,"exportedAt":"t","settings":{"presetName":"p","paramDefs":[],"edgeParamDefs":[]},"nodes":[],"edges":[],"regions":[],"bookmarks":null,"graphNotes":null})"},
    {"GraphExport", R"([10,"t",["p",[],[]],[],[]])",
     R"({"version":10,"exportedAt":"t","settings":{"presetName":"p","paramDefs":[],"edgeParamDefs":[]},"nodes":[],"edges":[],"regions":[],"bookmarks":null,"graphNotes":null})"},
    {"GraphExport",
     R"({"version":10,"exportedAt":"t","settings":{"presetName":"p","paramDefs":[],"edgeParamDefs":[]},"nodes":[],"edges":[],"bookmarks":null,"graphNotes":"a\nb"})",
     R"({"version":10,"exportedAt":"t","settings":{"presetName":"p","paramDefs":[],"edgeParamDefs":[]},"nodes":[],"edges":[],"regions":[],"bookmarks":null,"graphNotes":"a\nb"})"},
    {"GraphExport", R"({})", R"(error: missing field `version` at line 1 column 2)"},
    {"GraphExport",
     R"({"Version":10,"exportedAt":"t","settings":{"presetName":"p","paramDefs":[],"edgeParamDefs":[]},"nodes":[],"edges":[]})",
     R"(error: missing field `version` at line 1 column 117)"},
    {"GraphExport",
     R"({"version":10,"exportedAt":"t","settings":{"presetName":"p","paramDefs":[],"edgeParamDefs":[]},"nodes":[],"edges":[],"regions":null})",
     R"(error: invalid type: null, expected a sequence at line 1 column 131)"},
    {"GraphExport",
     R"({"version":10,"exportedAt":"t","settings":{"presetName":"p","paramDefs":[],"edgeParamDefs":[]},"nodes":[],"nodes":[],"edges":[]})",
     R"(error: duplicate field `nodes` at line 1 column 113)"},
    {"GraphExport", R"({"version":10.5})",
     R"(error: invalid type: floating point `10.5`, expected u32 at line 1 column 15)"},
    {"GraphExport", R"({"version":-1})", R"(error: invalid value: integer `-1`, expected u32 at line 1 column 13)"},
    {"GraphExport", R"({"version":4294967296})",
     R"(error: invalid value: integer `4294967296`, expected u32 at line 1 column 21)"},
    {"GraphExport",
     R"({"version":10,"exportedAt":"t","settings":{"presetName":"p","paramDefs":[],"edgeParamDefs":[]},"nodes":[],"edges":[],"bookmarks":[]})",
     R"(error: invalid type: sequence, expected a string at line 1 column 129)"},
    {"GraphExport",
     R"({"version":10,"exportedAt":"t","settings":{"presetName":"p","paramDefs":[],"edgeParamDefs":[]},"nodes":[],"edges":[],"bookmarks":5})",
     R"(error: invalid type: integer `5`, expected a string at line 1 column 130)"},
    {"GraphExport", R"([10,"t",["p",[],[]],[]])",
     R"(error: invalid length 4, expected struct GraphExport with 8 elements at line 1 column 23)"},
};

// Columns count from 1 and depend on the kind of error. A missing field is found only at the
// closing brace, so `{"y":1}` reports column 7. A wrong scalar is reported at its last character,
// so the null in `{"x":null,"y":1}` gives column 9. A wrong list or object is reported just before
// its opening bracket: in the `bookmarks` cases the value starts at column 130, and `5` gives 130
// but `[]` gives 129. A repeated field is reported at the closing quote of its second name.
// Changing the spacing or length of an input therefore changes its expected column.
TEST(RecordReading, MissingNullAndDefaultedFields) {
  // The length in a short array's error is the zero-based number of the first field that needs an
  // element, which can be more than the elements given. A TesNode array with 10 elements reports
  // 13, because fields 10 to 12 (`externalId`, `tags`, `dataSource`) are filled in and `links` is
  // number 13. With 7 elements it reports 7, because `color` needs an element in array form
  // although an object may leave it out. In the same way, a TesRegion array with 7 elements
  // reports 10, the number of `createdAt`.
  for (const ReadCase& c : kCases) {
    // Every case goes through the same assertion line, so the trace is what tells which record and
    // input failed. It lasts for one pass of the loop, so messages don't collect the inputs of
    // earlier cases.
    SCOPED_TRACE(std::string(c.record) + " " + c.text);
    // Integer fields take only integers in range. 9223372036854775807 is accepted as an i64 while
    // one more is an invalid value, and -1 and 4294967296 both fall outside u32. A number with a
    // decimal point is an invalid type even when it is whole, as with `1.0` for `sortOrder`. The
    // other direction is allowed: `1` is accepted for a double and written as `1.0`. Inside
    // `dataSource` integers stay integers, but object keys come back sorted, so `b` before `a` in
    // the input is written as `a` before `b`.
    EXPECT_EQ(readers().at(c.record)(c.text), c.expected);
  }
}

// Too many elements give a different error from too few. The reader takes one element for each
// field and then expects the closing bracket, so what follows the last field counts as trailing
// characters and no length is reported. The column is that of the first character of the extra
// element, not its last as for a wrong scalar.
TEST(RecordReading, ArrayFormLongerThanTheRecordIsRefused) {
  // NodeLink has four fields, which end with the null at column 19. The comma is column 20, and
  // the opening quote of the fifth element is column 21.
  EXPECT_EQ(read_back<NodeLink>(R"(["l1","n1","u",null,"x"])"), "error: trailing characters at line 1 column 21");
  // Ten elements fill the edge, the last null ending at column 46. After the comma at 47 the extra
  // `1` stands at column 48.
  EXPECT_EQ(read_back<TesEdge>(R"(["e1","a","b",null,null,[],null,null,null,null,1])"),
            "error: trailing characters at line 1 column 48");
  // The first part holds 16 elements, up to `paramValues`. The second holds the eight defaulted
  // fields that follow and then one `true` too many, the 25th element for 24 fields. The defaulted
  // fields have to be written out here, since the surplus begins only once every field has its
  // element.
  std::string node = R"(["n1","T",null,null,"d",1,2,null,null,null,null,[],null,[],[],[],)"
                     R"(false,false,0,"standard",null,null,true,true,true])";
  // The first part of the text is 65 characters long, and the extra `true` begins 46 characters
  // into the second, which gives column 111.
  EXPECT_EQ(read_back<TesNode>(node), "error: trailing characters at line 1 column 111");
}

// A list is read as a whole or not at all: two good definitions ahead of the bad one don't give a
// partial result. The position counts from the start of the whole text, not from the start of the
// failing element.
TEST(RecordReading, AFailingElementFailsTheWholeDocument) {
  // The third definition lacks `paramType`.
  const std::string def = R"({"id":"d","presetId":"p","displayName":"D","paramType":"text",)"
                          R"("drivesColor":false,"showOnCardDefault":false,"sortOrder":0,"options":[]})";
  // Differs from the good definition only in the absent member, so no other rule can be what
  // refuses it.
  const std::string bad = R"({"id":"d","presetId":"p","displayName":"D",)"
                          R"("drivesColor":false,"showOnCardDefault":false,"sortOrder":0,"options":[]})";
  // The bad element comes last, so its closing brace is the last character but one of the text.
  // The column expected below depends on this: anything added after it would move the brace.
  const std::string text = "[" + def + "," + def + "," + bad + "]";
  // The same entry point that reads single records takes a vector of them, so the checks on fields
  // and the error positions are the same inside a list.
  auto list = records::decode_json<std::vector<NodeParamDef>>(text);
  // Stops the test if the list was read after all, since there would then be no error to look at
  // below.
  ASSERT_FALSE(list);
  // The column is worked out from the length, so it follows any change to the definitions above.
  // With columns counted from 1, the final bracket is at size() and the brace that ends the bad
  // element is at size() - 1, where the missing field is noticed.
  EXPECT_EQ(list.error(), "missing field `paramType` at line 1 column " + std::to_string(text.size() - 1));
}

// White space may stand before, inside and after a value, but nothing else may follow it. A
// complete record at the front of the text isn't enough for success.
TEST(RecordReading, TrailingWhiteSpaceOnlyAfterAWholeText) {
  // Covers blank, tab, CR and LF, the four characters JSON counts as white space. The coordinates
  // are given as integers and come back as doubles.
  EXPECT_EQ(read_back<WaypointPoint>("  [1, 2]\r\n\t "), R"({"x":1.0,"y":2.0})");
  // The array ends at column 5 and the blank at 6 is skipped, so the error points at the `x` in
  // column 7 and not at the end of the array.
  EXPECT_EQ(read_back<WaypointPoint>("[1,2] x"), "error: trailing characters at line 1 column 7");
}

}  // namespace
}  // namespace tes
