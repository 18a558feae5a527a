// The XML form of a property list: <plist> around one value; <dict> alternates <key> and value.
#include <pugixml.hpp>

#include <charconv>
#include <cmath>

#include "engine/base/Base64.h"
#include "engine/base/DecimalNumber.h"
#include "engine/base/PlistReaders.h"
#include "engine/base/RefusalText.h"

namespace engine::plist_detail {
namespace {

// The result is a view into the argument, so the string behind it has to outlive it: value() keeps
// a number's text in a local, and a date is copied out before its temporary goes.
std::string_view trimmed(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

bool isElement(pugi::xml_node n) {
    return n.type() == pugi::node_element;
}

// Text between elements is stepped over, not refused. At the end the null node comes back, which
// tests false and ends the callers' loops.
pugi::xml_node nextElement(pugi::xml_node n) {
    for (n = n.next_sibling(); n && !isElement(n); n = n.next_sibling()) {
    }
    return n;
}

pugi::xml_node firstElement(pugi::xml_node n) {
    pugi::xml_node c = n.first_child();
    return (c && !isElement(c)) ? nextElement(c) : c;
}

// Text and CDATA children together: "a&amp;b" and "<![CDATA[...]]>" read as written.
std::string textOf(pugi::xml_node n) {
    // Only direct text children count; an element nested inside adds nothing.
    std::string s;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
    return s;
}

// Turns one document into a PlistValue tree: read() checks the wrapper, then value() recurses
// through the elements, filling each value in place. The first fault stops everything: fail()
// records it in error_, each level returns false, and read() drops the half-built tree.
class XmlReader {
public:
    explicit XmlReader(std::string_view bytes) : bytes_(bytes) {}

    std::optional<PlistValue> read(std::string& error) {
        pugi::xml_document doc;
        const pugi::xml_parse_result ok = doc.load_buffer(bytes_.data(), bytes_.size());
        if (!ok) {
            error = "not well-formed XML at line " + std::to_string(lineAt(ok.offset)) + " (" +
                    ok.description() + ")";
            return std::nullopt;
        }
        const pugi::xml_node plist = doc.document_element();
        if (std::string_view(plist.name()) != "plist") {
            error = "the root element is <" + std::string(plist.name()) + ">, not <plist>";
            return std::nullopt;
        }
        // Only the first element is read; siblings after it are ignored.
        const pugi::xml_node top = firstElement(plist);
        if (!top) {
            error = "<plist> holds no value";
            return std::nullopt;
        }
        PlistValue root;
        // The root is depth 1, so with kMaxDepth at 32 a value on level 32 is read and one on
        // level 33 refused.
        if (!value(top, "", 1, root)) {
            error = error_;
            return std::nullopt;
        }
        return root;
    }

private:
    int lineAt(std::ptrdiff_t offset) const { return lineAtOffset(bytes_, offset); }

    bool fail(pugi::xml_node at, const std::string& what) {
        error_ = "line " + std::to_string(lineAt(at.offset_debug())) + ": " + what;
        return false;
    }

    // `key` names the dict entry the value belongs to, for messages.
    bool value(pugi::xml_node n, const std::string& key, int depth, PlistValue& out) {
        // Checked before descending, which also bounds this function's own recursion.
        if (depth > Plist::kMaxDepth)
            return fail(n, "nested deeper than " + std::to_string(Plist::kMaxDepth));
        // Counts containers as well as leaves, over the whole document; keys are not counted.
        if (++values_ > Plist::kMaxValues)
            return fail(n, "more than " + std::to_string(Plist::kMaxValues) + " values");
        const std::string_view tag = n.name();
        const std::string what = key.empty() ? "<" + std::string(tag) + ">" : "\"" + key + "\"";
        if (tag == "dict") {
            out.type = PlistValue::Type::Dict;
            for (pugi::xml_node k = firstElement(n); k; k = nextElement(k)) {
                if (std::string_view(k.name()) != "key")
                    return fail(k, "<" + std::string(k.name()) + "> where a <key> belongs");
                const std::string name = textOf(k);
                const pugi::xml_node v = nextElement(k);
                if (!v) return fail(k, "key \"" + name + "\" has no value");
                out.members.emplace_back(name, PlistValue{});
                // The reference into members stays valid during the call, since the recursion
                // grows only the child's own vectors and this one gets its next entry after it
                // returns.
                if (!value(v, name, depth + 1, out.members.back().second)) return false;
                // Continue from the value, so the loop's nextElement() lands on the following key.
                k = v;
            }
        } else if (tag == "array") {
            out.type = PlistValue::Type::Array;
            for (pugi::xml_node v = firstElement(n); v; v = nextElement(v)) {
                out.items.emplace_back();
                // Items have no key of their own, so messages about them carry the key of the
                // enclosing array.
                if (!value(v, key, depth + 1, out.items.back())) return false;
            }
        } else if (tag == "string") {
            out.type = PlistValue::Type::String;
            out.text = textOf(n);
        } else if (tag == "integer" || tag == "real") {
            const std::string text = textOf(n);
            const std::string_view t = trimmed(text);
            const char* b = t.data();
            const char* e = b + t.size();
            // std::from_chars accepts a leading minus but no plus, so "+5" is read from the 5.
            if (!t.empty() && *b == '+') ++b;
            std::int64_t i = 0;
            auto [ip, iec] = std::from_chars(b, e, i);
            // The whole text must be used up: "12" becomes Integer 12, while "12.0" stops at the
            // point and falls through to Real 12. An integer beyond 64 bits, such as
            // 9223372036854775808, also falls through and may lose digits as a double. A <real>
            // stays Real even when its text is whole.
            if (tag == "integer" && iec == std::errc() && ip == e && b != e) {
                out.type = PlistValue::Type::Integer;
                out.integer = i;
            } else {
                // Writers put "12.0" in an <integer> now and then; any finite number is taken.
                double d = 0;
                auto [dp, dec] = parseDecimal(b, e, d);
                if (dec != std::errc() || dp != e || b == e || !std::isfinite(d))
                    return fail(n, what + " is not a number (<" + std::string(tag) + ">" +
                                       text.substr(0, 40) + "</" + std::string(tag) + ">)");
                out.type = PlistValue::Type::Real;
                out.real = d;
            }
        } else if (tag == "true" || tag == "false") {
            out.type = PlistValue::Type::Bool;
            out.flag = tag == "true";
        } else if (tag == "data") {
            auto bytes = decodeBase64(textOf(n), bytes_.size());
            if (!bytes) return fail(n, what + " is <data> that is not base64");
            out.type = PlistValue::Type::Data;
            out.text = std::move(*bytes);
        } else if (tag == "date") {
            out.type = PlistValue::Type::Date;
            // The text is not checked as a date, and `real` stays 0 in this form.
            out.text = std::string(trimmed(textOf(n)));
        } else {
            return fail(n, what + " is a <" + std::string(tag) + ">, which is no plist value");
        }
        return true;
    }

    // A view, not a copy: the caller's buffer must stay alive through read(), as line numbers in
    // messages are worked out from it.
    std::string_view bytes_;
    std::size_t values_ = 0;
    std::string error_;
};

}  // namespace

// A new reader for each call, so the value count and the error start afresh.
std::optional<PlistValue> readXml(std::string_view bytes, std::string& error) {
    return XmlReader(bytes).read(error);
}

}  // namespace engine::plist_detail
