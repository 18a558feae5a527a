/*
 * Picks the XML or binary reader from the leading bytes and turns its result into a Plist. The
 * readers report only the fault, and parse puts the form's name in front of it. Lookup by key and
 * the names used in messages are here too.
 */
#include "engine/base/Plist.h"

#include "engine/base/PlistReaders.h"
#include "engine/base/RefusalText.h"

namespace engine {

const PlistValue* PlistValue::find(std::string_view key) const {
    // Searching from the back makes the later of two equal keys the first hit. A value without
    // members gives null.
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (it->first == key) return &it->second;
    return nullptr;
}

const char* PlistValue::typeName() const {
    switch (type) {
        case Type::Dict: return "dict";
        case Type::Array: return "array";
        case Type::String: return "string";
        case Type::Integer: return "integer";
        case Type::Real: return "real";
        case Type::Bool: return "bool";
        case Type::Data: return "data";
        case Type::Date: return "date";
    }
    return "value";
}

const char* Plist::formName(PlistForm form) {
    return form == PlistForm::Binary ? "binary plist" : "XML plist";
}

std::optional<Plist> Plist::parse(std::string_view bytes, std::string* error) {
    Plist plist;
    std::string why;
    std::optional<PlistValue> root;
    if (bytes.substr(0, 6) == "bplist") {
        plist.form = PlistForm::Binary;
        root = plist_detail::readBinary(bytes, why);
    } else {
        // i skips a UTF-8 byte order mark and white space only for this check and its message; the
        // reader still gets all the bytes.
        std::size_t i = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
        while (i < bytes.size() &&
               (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
            ++i;
        // UTF-16 text opens with its byte order mark, not with '<', so it skips the check and the
        // XML parser deals with the encoding.
        const bool utf16 = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
        if (!utf16 && (i == bytes.size() || bytes[i] != '<')) {
            if (error)
                *error = "not a plist (XML and binary \"bplist00\" plists are read): " +
                         (i == bytes.size() ? std::string("the file is empty")
                                            : "it starts with " + describeLeadingBytes(bytes.substr(i)));
            return std::nullopt;
        }
        root = plist_detail::readXml(bytes, why);
    }
    if (!root) {
        if (error) *error = std::string(formName(plist.form)) + ": " + why;
        return std::nullopt;
    }
    plist.root = std::move(*root);
    return plist;
}

}  // namespace engine
