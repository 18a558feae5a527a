#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string>
#include <string_view>

// Reading JSON that comes from outside (asset files, server answers, stored documents):
// a size cap before parsing, bounded nesting (the document is freed recursively), and members
// read only after checking that they are there and of the right type.
namespace engine::bounded_json {

// Parses `text` into `doc`. False (with `why` set for a log line) when it is larger than
// `maxBytes`, nests deeper than `maxDepth` or is not JSON.
bool parse(rapidjson::Document& doc, std::string_view text, std::size_t maxBytes, int maxDepth,
           std::string* why = nullptr);

// The text of a string member, whole (with its own length). A missing member, a member that is
// not a string, or one longer than `maxBytes` reads as empty text.
std::string text(const rapidjson::Value& object, const char* name, std::size_t maxBytes);

// The member if `object` is an object that has it, else null.
const rapidjson::Value* member(const rapidjson::Value& object, const char* name);

// How deeply brackets nest outside strings.
int nestingDepth(std::string_view text);

}  // namespace engine::bounded_json
