// The XML form: <font> holding <info>, <common>, <pages> of <page>, <chars> of <char> and
// <kernings> of <kerning>, the fields as attributes named as in the text form.
#include <pugixml.hpp>

#include "engine/base/RefusalText.h"
#include "engine/text/BMFontBuilder.h"

namespace engine::bmfont_detail {
std::optional<BMFontData> readXml(std::string_view bytes, std::string& error) {
    BMFontBuilder b(BMFontData::Form::Xml);
    pugi::xml_document doc;
    // load_buffer parses a private copy, so bytes stays as it was and offsets can still be turned
    // into line numbers. Names and values in fields point into doc, which must outlive each apply.
    const pugi::xml_parse_result ok = doc.load_buffer(bytes.data(), bytes.size());
    if (!ok) {
        error = b.located("line " + std::to_string(lineAtOffset(bytes, ok.offset)),
                          std::string("not well-formed XML (") + ok.description() + ")");
        return std::nullopt;
    }
    const pugi::xml_node font = doc.document_element();
    if (std::string_view(font.name()) != "font") {
        error = "XML BMFont is read; this file's root element is <" + std::string(font.name()) +
                ">, not <font> (the text and binary version 3 forms are read too)";
        return std::nullopt;
    }
    std::vector<Field> fields;
    // Turns one element into the tag and fields applyRecord takes, so XML and text records share
    // the same checks. False means error is already filled and the reader must stop.
    auto apply = [&](pugi::xml_node n) {
        fields.clear();
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            fields.push_back({a.name(), a.value()});
        const std::string where = "line " + std::to_string(lineAtOffset(bytes, n.offset_debug()));
        bool known = false;
        if (applyRecord(n.name(), fields, where, b, known)) return true;
        error = b.located(where, "<" + std::string(n.name()) + "> " + b.what());
        return false;
    };
    for (pugi::xml_node n = font.first_child(); n; n = n.next_sibling()) {
        // Text between elements is a node too and holds no record.
        if (n.type() != pugi::node_element) continue;
        const std::string_view name = n.name();
        // These three only group records: their child elements are applied and their own
        // attributes, such as a count, are not read. Other elements under the root are applied as
        // records themselves.
        if (name == "pages" || name == "chars" || name == "kernings") {
            for (pugi::xml_node item = n.first_child(); item; item = item.next_sibling())
                if (item.type() == pugi::node_element && !apply(item)) return std::nullopt;
        } else if (!apply(n)) {
            return std::nullopt;
        }
    }
    return b.finish(error);
}

}  // namespace engine::bmfont_detail
