// The save record's JSON text, written and read without building a JSON document in between.
//
// The save file is written at every level completion and pause and read at every start-up, with one
// record per category played, so both directions stream. The text is exactly what the generic
// record mapping gives (engine/io/Json.h: `eng::toJsonText(record, true)`, 4-space indent, fields in
// declaration order), and reading accepts exactly what it accepts; anything the fast reader does not
// recognise is handed to the generic reader, which decides and names the fault.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "game/data/DataToSave.h"

namespace save_json {

// Indented JSON of the record.
std::string write(const DataToSave& record);
// The record from JSON text; nothing when the text is not a save record (`why` then names the fault).
std::optional<DataToSave> read(std::string_view text, std::string* why = nullptr);
// The fast reader alone (tests compare it with the generic one): nothing when it does not recognise
// the text, which does not mean the generic reader would refuse it.
std::optional<DataToSave> readFast(std::string_view text);

}  // namespace save_json
