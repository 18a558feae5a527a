/*
 * Builds binary property lists byte by byte and feeds them, along with XML texts and paired data
 * files, to `Plist::parse`. A test fills `Bplist::objects` with the small encoders, where `array`
 * and `dict` take indexes into that same list, and `bytes()` then lays out header, objects, offset
 * table and trailer. Readable plists are checked value by value. `badBplists` pairs each broken
 * plist with a part of the message its refusal must hold. The encoders write references one byte
 * wide and put a length in the marker's low four bits, so objects must stay few and short.
 */
#include "engine/base/Plist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/Files.h"

namespace engine {
using namespace std::string_literals;
namespace {

using test::readFile;

const std::string kData = std::string(KOBAR_SOURCE_DIR) + "/tests/data/";

// Writes a binary plist from objects given as their encodings (references one byte wide), so a
// test can break any part of it: the header, an object, the offset table or the trailer.
struct Bplist {
    // An object's position here is the number by which others refer to it, so inserting one in the
    // middle shifts the references after it.
    std::vector<std::string> objects;
    std::uint64_t top = 0;
    // With one-byte offsets the objects must all start below byte 256. Changing `refWidth` alters
    // only what the trailer claims, because `refs` goes on writing single bytes.
    int offsetWidth = 1, refWidth = 1;
    std::string header = "bplist00";
    std::int64_t tableShift = 0;  // moves the offset table's start as the trailer gives it

    // For the array `a1 01` and the string `51 78` the objects start at bytes 8 and 10, so the
    // table is `08 0a` at byte 12 and the 32-byte trailer follows it.
    std::string bytes() const {
        std::string out = header;
        std::vector<std::uint64_t> offsets;
        for (const std::string& o : objects) {
            offsets.push_back(out.size());
            out += o;
        }
        // Taken once the objects are written and before the offsets are, as this is where the
        // table starts.
        const std::uint64_t table = out.size();
        for (std::uint64_t at : offsets) out += be(at, offsetWidth);
        out += std::string(6, '\0') + char(offsetWidth) + char(refWidth);
        return out + be(objects.size(), 8) + be(top, 8) + be(table + tableShift, 8);
    }
    // Big-endian, keeping the lowest `width` bytes: 200 in two bytes is `00 c8`. A width of 0
    // gives an empty string, which leaves the table empty in the case of offsets without width.
    static std::string be(std::uint64_t v, int width) {
        std::string s(width, '\0');
        for (int i = width - 1; i >= 0; --i, v >>= 8) s[i] = char(v & 0xff);
        return s;
    }
};

// The length shares the marker byte, so "name" becomes `54` and its letters. It must stay below
// 15, since a low half of 15 announces a separate length object.
std::string ascii(const std::string& s) {
    return std::string(1, char(0x50 | s.size())) + s;
}
// `power` is the exponent of the byte count: 0 writes one byte and 3 writes eight, so
// `integer(200, 0)` is `10 c8`.
std::string integer(std::uint64_t v, int power) {
    return std::string(1, char(0x10 | power)) + Bplist::be(v, 1 << power);
}
std::string refs(char marker, const std::vector<int>& r) {
    std::string s(1, char(marker | r.size()));
    for (int i : r) s += char(i);
    return s;
}
std::string array(const std::vector<int>& r) {
    return refs(char(0xA0), r);
}
// Key references come first and value references after them, so the two lists must be equally long
// and in the same order.
std::string dict(const std::vector<int>& keys, const std::vector<int>& values) {
    std::vector<int> all = keys;
    all.insert(all.end(), values.begin(), values.end());
    std::string s = refs(char(0xD0), all);
    // The marker counts pairs, not references. Nine pairs are 18 references, which `refs` would
    // have merged into `d2`; the byte is replaced with `d9`.
    s[0] = char(0xD0 | keys.size());
    return s;
}
std::string real64(double d) {
    // The bits are copied rather than converted, so a NaN also reaches the file as it stands.
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return "\x23" + Bplist::be(bits, 8);
}

TEST(Plist, BothFormsOfAFileReadAlike) {
    for (const char* stem : {"sheets/two-frames", "particles/steady"}) {
        std::string error;
        auto xml = Plist::parse(readFile(kData + stem + ".plist"), &error);
        ASSERT_TRUE(xml) << stem << ": " << error;
        auto binary = Plist::parse(readFile(kData + stem + "-binary.plist"), &error);
        ASSERT_TRUE(binary) << stem << ": " << error;
        EXPECT_EQ(xml->form, PlistForm::Xml);
        EXPECT_EQ(binary->form, PlistForm::Binary);
        // The roots alone are compared, because `form` has to differ between the two files.
        EXPECT_EQ(xml->root, binary->root) << stem;
    }
}

TEST(Plist, BinaryValuesOfEveryKind) {
    Bplist p;
    // Marker `64` announces four UTF-16 units. `d83d de00` is one character as a pair, and the `s`
    // suffix keeps the zero bytes that would otherwise end the literal.
    const std::string utf16 =
        std::string("\x64") + "\x00\xe9\xd8\x3d\xde\x00\xdc\x00"s;  // é, 😀, a lone low half
    // Object 0 is the root, 1 to 9 are its keys, 10 to 17 the values, and 18 and 19 the booleans
    // inside the set. "list" and "again" both refer to object 17.
    p.objects = {
        dict({1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 17}),
        ascii("name"),
        ascii("small"),
        ascii("negative"),
        ascii("wide"),
        ascii("half"),
        ascii("when"),
        ascii("bytes"),
        ascii("list"),
        ascii("again"),
        utf16,
        integer(200, 0),                             // one byte, unsigned
        integer(static_cast<std::uint64_t>(-5), 3),  // eight bytes, signed
        std::string(1, '\x14') + std::string(8, '\xff') + Bplist::be(static_cast<std::uint64_t>(-7), 8),
        std::string("\x22\x3f\x00\x00\x00", 5),  // 0.5 as a 32-bit float
        "\x33" + Bplist::be(0, 8),               // a date
        std::string("\x43\x00\x01\x02", 4),
        refs(char(0xC0), {18, 19}),  // a set reads as an array, shared by two keys
        "\x09",
        "\x08",
    };
    std::string error;
    auto plist = Plist::parse(p.bytes(), &error);
    ASSERT_TRUE(plist) << error;
    const PlistValue& r = plist->root;
    // The unpaired half at the end comes out as U+FFFD, `ef bf bd`, instead of failing the whole
    // file.
    EXPECT_EQ(r.find("name")->text, "\xc3\xa9\xf0\x9f\x98\x80\xef\xbf\xbd");
    // Read as signed, the byte `c8` would be -56.
    EXPECT_EQ(r.find("small")->integer, 200);
    EXPECT_EQ(r.find("negative")->integer, -5);
    // The upper eight bytes are all ones, the sign extension of -7, so this 16-byte integer still
    // fits in 64 bits. The refusals hold one whose upper half is 1.
    EXPECT_EQ(r.find("wide")->integer, -7);
    EXPECT_EQ(r.find("half")->real, 0.5);
    EXPECT_EQ(r.find("when")->type, PlistValue::Type::Date);
    EXPECT_EQ(r.find("bytes")->text, std::string("\x00\x01\x02", 3));
    ASSERT_EQ(r.find("list")->items.size(), 2u);
    EXPECT_TRUE(r.find("list")->items[0].flag);
    // Reaching an object twice is allowed as long as it is not inside itself.
    EXPECT_EQ(*r.find("again"), *r.find("list"));
}

// `what` labels a failed case, and `reason` need only occur somewhere in the message.
struct BadBplist {
    const char* what;
    std::string bytes;
    const char* reason;
};

std::vector<BadBplist> badBplists() {
    // Each call starts from a fresh array holding the string "x", so a change cannot leak into the
    // next case.
    auto with = [](auto change) {
        Bplist p;
        p.objects = {array({1}), ascii("x")};
        change(p);
        return p.bytes();
    };
    Bplist chain;  // 40 arrays each holding the next
    for (int i = 0; i < 40; ++i) chain.objects.push_back(i < 39 ? array({i + 1}) : ascii("end"));
    // Counted each time it is reached, that is 2^21 - 1 = 2097151 values, past the limit of
    // 524288. The nesting of 21 levels stays under 32, so the depth limit cannot be what refuses
    // it.
    Bplist doubling;  // 21 arrays each holding the next twice: two million values from 21 objects
    for (int i = 0; i < 21; ++i) doubling.objects.push_back(i < 20 ? array({i + 1, i + 1}) : ascii("leaf"));
    // 46 bytes: 8 of header, 4 of objects, 2 of table and 32 of trailer. The trailer case drops
    // the last one.
    const std::string good = with([](Bplist&) {});
    return {
        {"another version", with([](Bplist& p) { p.header = "bplist01"; }), "only \"bplist00\" is read"},
        {"cut to its header", "bplist00" + std::string(10, '\0'), "too short"},
        {"cut in the trailer", good.substr(0, good.size() - 1), "trailer"},
        {"offsets of no width", with([](Bplist& p) { p.offsetWidth = 0; }), "offsets of 0"},
        {"references too wide", with([](Bplist& p) { p.refWidth = 9; }), "references of 9"},
        {"top object beyond the count", with([](Bplist& p) { p.top = 2; }), "top object 2"},
        {"table past the trailer", with([](Bplist& p) { p.tableShift = 100; }), "offset table at byte"},
        {"table inside the header", with([](Bplist& p) { p.tableShift = -100; }), "offset table at byte"},
        {"reference to nothing", with([](Bplist& p) { p.objects[0] = array({7}); }),
         "item 0 refers to no object"},
        {"array holding itself", with([](Bplist& p) { p.objects[0] = array({0}); }), "contains itself"},
        {"nested too deep", chain.bytes(), "nested deeper than 32"},
        {"shared without end", doubling.bytes(), "more than 524288 values"},
        {"integer key", with([](Bplist& p) {
             // Key and value both refer to object 1, the integer 3.
             p.objects = {dict({1}, {1}), integer(3, 0)};
         }),
         "key is a integer, not a string"},
        {"a UID", with([](Bplist& p) { p.objects[1] = "\x80\x01"; }), "a UID"},
        {"null", with([](Bplist& p) { p.objects[1] = std::string(1, '\0'); }), "null or fill"},
        {"unknown marker", with([](Bplist& p) { p.objects[1] = "\x70"; }), "unknown marker 0x70"},
        {"string past the objects", with([](Bplist& p) {
             // Marker `5e` promises 14 characters and two follow. The literal is split because a
             // `\x` escape takes every hex digit after it, and "a" and "b" are hex digits.
             p.objects[1] =
                 "\x5e"
                 "ab";
         }),
         "run into the offset table"},
        {"length that is no integer", with([](Bplist& p) { p.objects[1] = "\x5f\x50"; }),
         "length is not an integer"},
        {"huge length", with([](Bplist& p) { p.objects[1] = "\x4f\x13" + Bplist::be(~0ull, 8); }),
         "run into the offset table"},
        {"integer beyond 64 bits",
         with([](Bplist& p) { p.objects[1] = "\x14" + Bplist::be(1, 8) + Bplist::be(0, 8); }),
         "beyond 64 bits"},
        {"not a number", with([](Bplist& p) { p.objects[1] = real64(std::nan("")); }), "not finite"},
        {"a real of three bytes", with([](Bplist& p) { p.objects[1] = "\x21\x00\x00"; }), "no real or date"},
    };
}

TEST(Plist, BinaryRefusalsNameTheFormAndTheFault) {
    for (const BadBplist& c : badBplists()) {
        std::string error;
        EXPECT_FALSE(Plist::parse(c.bytes, &error)) << c.what;
        // `rfind` from position 0 can match at the very start alone, so this tests for a prefix.
        EXPECT_EQ(error.rfind("binary plist: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": got \"" << error << "\"";
    }
}

TEST(Plist, XmlValuesAndRefusals) {
    std::string error;
    auto ok = Plist::parse(
        "<plist><dict><key>d</key><data>aGVs\n bG8=</data><key>n</key><integer>12.5</integer>"
        "<key>s</key><string>a&amp;b<![CDATA[<c>]]></string><key>e</key><array/></dict></plist>",
        &error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->root.find("d")->text, "hello");
    EXPECT_EQ(ok->root.find("n")->real, 12.5);  // a writer's <integer> that is not whole
    // The decoded entity and the CDATA section join into one text, and the markup inside CDATA
    // stays literal.
    EXPECT_EQ(ok->root.find("s")->text, "a&b<c>");
    EXPECT_TRUE(ok->root.find("e")->items.empty());

    std::string deep;
    for (int i = 0; i < 40; ++i) deep += "<array>";
    for (int i = 0; i < 40; ++i) deep += "</array>";
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "not a plist (XML and binary \"bplist00\" plists are read): the file is empty"},
        {"\x89PNG\r\n\x1a\n....", "it starts with bytes 89 50 4e 47 0d 0a 1a 0a"},
        {"<plist><dict><key>a</key><data>@@</data></dict></plist>",
         "line 1: \"a\" is <data> that is not base64"},
        {"<plist><dict><key>a</key>\n<integer>ten</integer></dict></plist>", "line 2: \"a\" is not a number"},
        {"<plist><dict><key>a</key><real>nan</real></dict></plist>", "\"a\" is not a number"},
        {"<plist><dict><key>a</key><colour/></dict></plist>", "is a <colour>, which is no plist value"},
        {"<plist/>", "<plist> holds no value"},
        {"<plist>" + deep + "</plist>", "nested deeper than 32"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Plist::parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": got \"" << error << "\"";
    }
}

}  // namespace
}  // namespace engine
