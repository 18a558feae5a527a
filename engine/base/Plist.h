#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// One value of a property list, as the XML and the binary form both hold it.
struct PlistValue {
    enum class Type { Dict, Array, String, Integer, Real, Bool, Data, Date };

    Type type = Type::String;
    bool flag = false;              // Bool
    std::int64_t integer = 0;       // Integer
    double real = 0;                // Real; Date: seconds since 2001-01-01 in the binary form
    std::string text;               // String (UTF-8), Data (the bytes), Date (as written in XML)
    std::vector<PlistValue> items;  // Array
    std::vector<std::pair<std::string, PlistValue>> members;  // Dict, in the file's order

    bool operator==(const PlistValue&) const = default;

    bool isNumber() const { return type == Type::Integer || type == Type::Real; }
    double number() const { return type == Type::Integer ? static_cast<double>(integer) : real; }
    // The member of a dict; a key given twice reads as its last value, as a dict built in order would.
    const PlistValue* find(std::string_view key) const;
    // "dict", "string", ...: the element names of the XML form, for messages.
    const char* typeName() const;
};

enum class PlistForm { Xml, Binary };

struct Plist {
    // Caps for files from outside: far beyond any sheet or emitter, small enough to hold in memory.
    static constexpr std::size_t kMaxValues = 1u << 19;
    static constexpr int kMaxDepth = 32;
    static constexpr std::size_t kMaxTextBytes = 64u << 20;  // strings and data, all together

    PlistForm form = PlistForm::Xml;
    PlistValue root;

    // Reads either form, told apart by its first bytes. On failure returns nothing and puts one
    // line in *error naming the form seen (or the forms read, when it is neither) and the fault.
    static std::optional<Plist> parse(std::string_view bytes, std::string* error);
    // "XML plist" or "binary plist".
    static const char* formName(PlistForm form);
};

}  // namespace engine
