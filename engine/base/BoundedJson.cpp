/*
 * Puts limits in front of RapidJSON and gives checked access to what it parsed. parse() tests the
 * size, then scans the brackets for depth, and only then builds the document, so oversized or
 * deeply nested input costs no tree. The accessors turn a missing or mistyped member into null or
 * empty text instead of tripping RapidJSON's assertions.
 */
#include "engine/base/BoundedJson.h"

#include <rapidjson/error/en.h>

#include <algorithm>

namespace engine::bounded_json {

// Brackets in strings do not count: {"a":"[["} gives 1. Mismatched brackets go unnoticed here and
// are left to the parser.
int nestingDepth(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

bool parse(rapidjson::Document& doc, std::string_view text, std::size_t maxBytes, int maxDepth,
           std::string* why) {
    if (text.size() > maxBytes) {
        if (why) *why = "larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    if (nestingDepth(text) > maxDepth) {
        if (why) *why = "nested deeper than " + std::to_string(maxDepth);
        return false;
    }
    // The iterative flag keeps the parser from recursing once for each level of nesting.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        if (why) {
            *why = std::string("not JSON (") + rapidjson::GetParseError_En(doc.GetParseError()) +
                   " at byte " + std::to_string(doc.GetErrorOffset()) + ")";
        }
        return false;
    }
    return true;
}

// The pointer leads into `object` and lasts no longer than it does.
const rapidjson::Value* member(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::string text(const rapidjson::Value& object, const char* name, std::size_t maxBytes) {
    const rapidjson::Value* v = member(object, name);
    if (!v || !v->IsString() || v->GetStringLength() > maxBytes) return {};
    return std::string(v->GetString(), v->GetStringLength());
}

}  // namespace engine::bounded_json
