// The binary form, version 3: "BMF", the version byte, then blocks of a type byte and a
// little-endian 32-bit size: 1 info, 2 common, 3 page names, 4 chars (20 bytes each), 5 kerning
// pairs (10 bytes each).
#include <cstdint>

#include "engine/text/BMFontBuilder.h"

namespace engine::bmfont_detail {
namespace {

constexpr std::size_t kInfoBytes = 14;  // before the face name
constexpr std::size_t kCommonBytes = 15;
constexpr std::size_t kCharBytes = 20;
constexpr std::size_t kKerningBytes = 10;

// Walks the blocks in whatever order they come, decodes their fields and passes them to the
// builder, which checks the values. The first failure ends the reading. Which blocks may not be
// missing is decided by the builder's finish, once all bytes are used. The builder collects state,
// so one reader serves one font.
class BinaryFontReader {
public:
    explicit BinaryFontReader(std::string_view b) : b_(b), builder_(BMFontData::Form::Binary) {}

    std::optional<BMFontData> read(std::string& error) {
        // The size test comes first so that byte 3 exists when it is read; the message below
        // repeats the test for the same reason.
        if (b_.size() < 4 || static_cast<unsigned char>(b_[3]) != 3) {
            error = "binary BMFont version 3 is read; this file is " +
                    (b_.size() < 4 ? std::string("cut short in its header")
                                   : "version " + std::to_string(static_cast<unsigned char>(b_[3])));
            return std::nullopt;
        }
        // Indexed by block type like kNames, with slot 0 unused.
        bool seen[6] = {};
        std::size_t at = 4;
        while (at < b_.size()) {
            // `at` is below the size here, so the subtraction cannot wrap. Five bytes are what u8
            // and le read next, and neither checks bounds.
            if (b_.size() - at < 5) return fail(error, at, "a block header cut short");
            const unsigned type = u8(at);
            const std::uint32_t size = static_cast<std::uint32_t>(le(at + 1, 4));
            const std::size_t start = at + 5;
            // Has to come before kNames and seen are indexed with the type.
            if (type < 1 || type > 5)
                return fail(error, at, "block type " + std::to_string(type) + " (1 to 5 are read)");
            const std::string name = kNames[type];
            if (seen[type]) return fail(error, at, "a second " + name + " block");
            seen[type] = true;
            // Compares with the bytes left instead of adding start and size, which could overflow
            // a 32-bit size_t. In a 100-byte file with start 9, a size of 92 is refused because 91
            // remain.
            if (size > b_.size() - start)
                return fail(error, at,
                            name + " block of " + std::to_string(size) + " bytes runs past the end");
            const std::string_view block = b_.substr(start, size);
            bool ok = true;
            switch (type) {
                case 1: ok = info(block); break;
                case 2: ok = common(block); break;
                case 3: ok = pages(block); break;
                case 4: ok = chars(block, start); break;
                case 5: ok = kernings(block); break;
            }
            if (!ok) return fail(error, at, name + " block: " + builder_.what());
            // Moves on by at least the 5 header bytes, so a block of size 0 cannot stall the loop.
            at = start + size;
        }
        return builder_.finish(error);
    }

private:
    static constexpr const char* kNames[6] = {"", "info", "common", "pages", "chars", "kerning pairs"};

    unsigned u8(std::size_t at) const { return static_cast<unsigned char>(b_[at]); }
    std::uint64_t le(std::size_t at, std::size_t width) const {
        std::uint64_t v = 0;
        // Goes from the last byte to the first, so the bytes 10 27 00 00 give 0x2710, which is
        // 10000.
        for (std::size_t i = width; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b_[at + i]);
        return v;
    }
    static int u16(std::string_view b, std::size_t at) {
        // The casts keep a byte of 0x80 or more from being sign-extended where char is signed.
        // Callers must make sure that at + 1 lies inside the view.
        return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
    }
    // The bytes FE FF read as 65534 and come out as -2.
    static int s16(std::string_view b, std::size_t at) { return static_cast<std::int16_t>(u16(b, at)); }
    static std::uint32_t u32(std::string_view b, std::size_t at) {
        // The upper half is made unsigned before the shift, so that it cannot run into the sign
        // bit of an int.
        return static_cast<std::uint32_t>(u16(b, at)) | (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
    }

    std::optional<BMFontData> fail(std::string& error, std::size_t at, const std::string& what) {
        error = builder_.located("byte " + std::to_string(at), what);
        return std::nullopt;
    }

    bool info(std::string_view block) {
        // The extra byte is the NUL of an empty face name, the shortest block that can be valid.
        if (block.size() < kInfoBytes + 1)
            return builder_.fail("shorter than " + std::to_string(kInfoBytes + 1) + " bytes");
        const std::string_view rest = block.substr(kInfoBytes);
        const std::size_t nul = rest.find('\0');
        if (nul == std::string_view::npos) return builder_.fail("the face name has no terminating NUL");
        builder_.info(std::string(rest.substr(0, nul)), s16(block, 0));
        return true;
    }

    bool common(std::string_view block) {
        // A longer block is accepted and its extra bytes are not looked at.
        if (block.size() < kCommonBytes)
            return builder_.fail("shorter than " + std::to_string(kCommonBytes) + " bytes");
        CommonFields c;
        c.lineHeight = u16(block, 0);
        c.base = u16(block, 2);
        c.scaleW = u16(block, 4);
        c.scaleH = u16(block, 6);
        c.pages = u16(block, 8);
        c.packed = (static_cast<unsigned char>(block[10]) & 0x80) ? 1 : 0;  // bit 7; the others are reserved
        c.alpha = static_cast<unsigned char>(block[11]);
        c.red = static_cast<unsigned char>(block[12]);
        c.green = static_cast<unsigned char>(block[13]);
        c.blue = static_cast<unsigned char>(block[14]);
        return builder_.common(c);
    }

    // NUL-terminated names, page 0 first.
    bool pages(std::string_view block) {
        // Ids come from position alone: "a.png" NUL "b.png" NUL gives page 0 and page 1. An empty
        // name, such as a NUL at the start, is refused by the builder.
        int id = 0;
        while (!block.empty()) {
            const std::size_t nul = block.find('\0');
            if (nul == std::string_view::npos)
                return builder_.fail("page " + std::to_string(id) + "'s name has no terminating NUL");
            if (!builder_.page(id, block.substr(0, nul))) return false;
            block.remove_prefix(nul + 1);
            ++id;
        }
        return true;
    }

    bool chars(std::string_view block, std::size_t start) {
        // With a whole number of records, the fixed offsets up to 19 in the loop stay inside the
        // block: 40 bytes are two chars, 45 are refused.
        if (block.size() % kCharBytes != 0)
            return builder_.fail(std::to_string(block.size()) + " bytes, not a whole number of " +
                                 std::to_string(kCharBytes) + "-byte chars");
        for (std::size_t at = 0; at < block.size(); at += kCharBytes) {
            BMFontGlyph g;
            g.x = u16(block, at + 4);
            g.y = u16(block, at + 6);
            g.width = u16(block, at + 8);
            g.height = u16(block, at + 10);
            g.xOffset = s16(block, at + 12);
            g.yOffset = s16(block, at + 14);
            g.xAdvance = s16(block, at + 16);
            g.page = static_cast<unsigned char>(block[at + 18]);
            g.channel = static_cast<unsigned char>(block[at + 19]);
            // `start` turns the offset within the block into one within the file: with start 100,
            // the second char is "char 1 at byte 120". The builder keeps this text because finish
            // may still reject the char after all blocks are read.
            const std::string where =
                "char " + std::to_string(at / kCharBytes) + " at byte " + std::to_string(start + at);
            if (!builder_.glyph(u32(block, at), g, where))
                return builder_.fail(where + ": " + builder_.what());
        }
        return true;
    }

    bool kernings(std::string_view block) {
        if (block.size() % kKerningBytes != 0)
            return builder_.fail(std::to_string(block.size()) + " bytes, not a whole number of " +
                                 std::to_string(kKerningBytes) + "-byte pairs");
        // Each pair is two 32-bit ids, then a signed 16-bit amount at offset 8.
        for (std::size_t at = 0; at < block.size(); at += kKerningBytes)
            if (!builder_.kerning(u32(block, at), u32(block, at + 4), s16(block, at + 8))) return false;
        return true;
    }

    std::string_view b_;
    BMFontBuilder builder_;
};

}  // namespace

std::optional<BMFontData> readBinary(std::string_view bytes, std::string& error) {
    // The result does not refer to `bytes`, since the builder copies the face and page names into
    // strings of its own.
    return BinaryFontReader(bytes).read(error);
}

}  // namespace engine::bmfont_detail
