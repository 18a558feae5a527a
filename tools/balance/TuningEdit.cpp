/*
 * Changes single values inside a tuning's JSON text and returns the new text. parseTuningChange
 * splits an argument into key and value; applyTuningChanges then parses the JSON once, and for
 * each change lets find walk the key to a value that it overwrites in place. The first refusal
 * ends the work with a reason in error and no text, so a partly changed tuning is never returned.
 */
#include "TuningEdit.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>

#include "common/TuningReader.h"
#include "engine/base/BoundedJson.h"
#include "engine/base/DecimalNumber.h"

namespace balance {

namespace {

using rapidjson::Value;

// The value the key names, or null with the reason.
Value* find(Value& root, const std::string& key, std::string& error) {
    // Walks the key one part at a time, with i at the start of the next part. For
    // levelWeights.Nri[3], i goes from 0 to 13 past the dot, then to 16 at the bracket, then to
    // 19, the end.
    Value* at = &root;
    std::size_t i = 0;
    auto refuse = [&](const std::string& why) {
        error = "--set " + key + ": " + why;
        return nullptr;
    };
    if (key.empty()) return refuse("the key is empty");
    while (i < key.size()) {
        if (key[i] == '[') {
            const std::size_t close = key.find(']', i);
            double index = 0;
            if (close == std::string::npos ||
                !engine::parseWholeDecimal(key.substr(i + 1, close - i - 1), index) || index < 0 ||
                index != std::floor(index))
                return refuse("\"" + key.substr(i) + "\" is not a list element such as [0]");
            if (!at->IsArray()) return refuse(key.substr(0, i) + " is not a list");
            // The index is still a double here, so a huge one is refused before the cast to
            // SizeType could spoil it.
            if (index >= at->Size())
                return refuse(key.substr(0, i) + " has " + std::to_string(at->Size()) +
                              " elements, from [0]");
            at = &(*at)[static_cast<rapidjson::SizeType>(index)];
            i = close + 1;
            if (i < key.size() && key[i] == '.') ++i;
            continue;
        }
        std::size_t end = key.find_first_of(".[", i);
        if (end == std::string::npos) end = key.size();
        const std::string name = key.substr(i, end - i);
        const std::string soFar = key.substr(0, end);
        if (name.empty()) return refuse("a key has an empty part");
        if (!at->IsObject()) return refuse(key.substr(0, i ? i - 1 : 0) + " has no keys");
        auto m = at->FindMember(name.c_str());
        if (m == at->MemberEnd()) return refuse(soFar + " is not a key of the tuning");
        at = &m->value;
        // A dot is skipped but a bracket is left in place, since the list branch above recognises
        // its part by it.
        i = end < key.size() && key[end] == '.' ? end + 1 : end;
    }
    // Overwriting a group would drop the values below it, so a key has to reach down to a single
    // one.
    if (at->IsObject() || at->IsArray()) return refuse("names a group of values, not one value");
    return at;
}

}  // namespace

std::optional<TuningChange> parseTuningChange(const std::string& text, std::string& error) {
    // The first = splits the text, so a value may contain more of them; an empty key or an empty
    // value is refused.
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) {
        error = "--set \"" + text + "\": not key=value";
        return std::nullopt;
    }
    return TuningChange{text.substr(0, eq), text.substr(eq + 1)};
}

std::optional<std::string> applyTuningChanges(const std::string& json,
                                              const std::vector<TuningChange>& changes, std::string& error) {
    rapidjson::Document doc;
    std::string why;
    if (!engine::bounded_json::parse(doc, json, TuningReader::kMaxBytes, TuningReader::kMaxDepth, &why)) {
        error = "the tuning is not JSON: " + why;
        return std::nullopt;
    }
    for (const TuningChange& c : changes) {
        // Looked up in the document as earlier changes left it, so when a key is given twice the
        // later value wins.
        Value* v = find(doc, c.key, error);
        if (!v) return std::nullopt;
        if (v->IsString()) {
            // Passing the allocator makes the document hold its own copy of the characters.
            v->SetString(c.value.c_str(), static_cast<rapidjson::SizeType>(c.value.size()),
                         doc.GetAllocator());
            continue;
        }
        double x = 0;
        // Neither true, false nor null is a string or a number, so values of those kinds cannot be
        // changed.
        if (!v->IsNumber() || !engine::parseWholeDecimal(c.value, x)) {
            error = "--set " + c.text() + ": " + c.key + " takes a number";
            return std::nullopt;
        }
        // A whole number stays whole: the reader tells 40 from 40.5 where a count is asked for.
        if (x == std::floor(x) && std::fabs(x) < 1e15)
            v->SetInt64(static_cast<std::int64_t>(x));
        else
            v->SetDouble(x);
    }
    rapidjson::StringBuffer out;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
    // Keeps each list on one line instead of one element per line.
    writer.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    doc.Accept(writer);
    return std::string(out.GetString(), out.GetSize()) + "\n";
}

}  // namespace balance
