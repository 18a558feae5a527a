// The text form: one record a line, a tag and key=value fields, values quoted when they hold spaces.
#include "engine/base/RefusalText.h"
#include "engine/text/BMFontBuilder.h"

namespace engine::bmfont_detail {
namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits one line into its tag and key=value fields.
std::string_view splitLine(std::string_view line, std::vector<Field>& fields) {
    // The caller passes the same vector for each line, so the last line's fields go first. Keys
    // and values are views into the line, not copies.
    fields.clear();
    std::size_t i = 0, n = line.size();
    while (i < n && isSpace(line[i])) ++i;
    std::size_t tagStart = i;
    while (i < n && !isSpace(line[i])) ++i;
    std::string_view tag = line.substr(tagStart, i - tagStart);
    while (i < n) {
        while (i < n && isSpace(line[i])) ++i;
        if (i >= n) break;
        std::size_t keyStart = i;
        while (i < n && line[i] != '=' && !isSpace(line[i])) ++i;
        std::string_view key = line.substr(keyStart, i - keyStart);
        // A bare word with no '=' becomes a key with an empty value.
        if (i >= n || line[i] != '=') {
            fields.push_back({key, {}});
            continue;
        }
        ++i;  // '='
        std::string_view value;
        if (i < n && line[i] == '"') {
            // face="Open Sans" size=20 gives Open Sans without the quotes, and the scan goes on
            // after the closing one. Without a closing quote the value runs to the end of the
            // line.
            std::size_t valueStart = ++i;
            while (i < n && line[i] != '"') ++i;
            value = line.substr(valueStart, i - valueStart);
            if (i < n) ++i;
        } else {
            std::size_t valueStart = i;
            while (i < n && !isSpace(line[i])) ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        fields.push_back({key, value});
    }
    return tag;
}

}  // namespace

std::optional<BMFontData> readText(std::string_view text, std::string& error) {
    BMFontBuilder b(BMFontData::Form::Text);
    // Text is the form parse falls back to, so an unrelated binary file can land here; a NUL byte
    // gives it away before any line is split.
    if (text.find('\0') != std::string_view::npos) {
        error =
            "not a BMFont (the text, XML and binary version 3 forms are read): a NUL byte, so not text, "
            "and it starts with " +
            describeLeadingBytes(text);
        return std::nullopt;
    }
    std::vector<Field> fields;
    bool anyKnown = false;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // For the last line end is text.size(), so pos goes one past it and ends the loop: "a\nb"
        // steps pos through 0, 2, 4 against a size of 3.
        pos = end + 1;
        ++lineNo;
        const std::string_view tag = splitLine(line, fields);
        // Blank lines yield no record but were counted, so reported line numbers match the file.
        if (tag.empty()) continue;
        const std::string where = "line " + std::to_string(lineNo);
        bool known = false;
        if (!applyRecord(tag, fields, where, b, known)) {
            error = b.located(where, b.what());
            return std::nullopt;
        }
        anyKnown = anyKnown || known;
    }
    // Not one line of a font: some other file, which the reader should say rather than miss a line.
    if (!anyKnown && !text.empty()) {
        error = "not a BMFont (the text, XML and binary version 3 forms are read): it starts with " +
                describeLeadingBytes(text);
        return std::nullopt;
    }
    // An empty file also gets here, leaving the builder to judge it.
    return b.finish(error);
}

}  // namespace engine::bmfont_detail
