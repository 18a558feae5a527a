// The binary form of a property list ("bplist00"): a header, the objects, a table of their
// offsets and a 32-byte trailer that says how wide offsets and references are and which object
// is the top one. Objects refer to each other by index, so a file may share or loop them: every
// reference is checked, loops are refused and shared objects count each time they are read.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/PlistReaders.h"

namespace engine::plist_detail {
namespace {

constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kTrailerBytes = 32;

// Appends one code point as one to four UTF-8 bytes: 0xE9 becomes C3 A9. It does not look for
// surrogate halves, so text() replaces those before calling.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Reads one file by walking down from the top object. The trailer's numbers are checked first, and
// the later bounds checks rely on them. Each method that fails leaves its message in error_ and
// returns false, which its callers pass straight up.
class BinaryReader {
public:
    explicit BinaryReader(std::string_view bytes) : b_(bytes) {}

    // The top object counts as depth 1. A failure part way drops whatever was already built. The
    // running totals are not reset, so a reader serves for one read.
    std::optional<PlistValue> read(std::string& error) {
        PlistValue root;
        if (!readTrailer() || !object(top_, 1, root)) {
            error = error_;
            return std::nullopt;
        }
        return root;
    }

private:
    // Big-endian: the bytes 01 02 give 258. There is no bounds check here, so callers must have
    // checked the range, and a width above 8 would push the leading bytes out of the result.
    std::uint64_t be(std::size_t at, std::size_t width) const {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(b_[at + i]);
        return v;
    }

    bool fail(const std::string& what) {
        error_ = what;
        return false;
    }
    bool failAt(std::uint64_t index, std::size_t at, const std::string& what) {
        return fail("object " + std::to_string(index) + " at byte " + std::to_string(at) + ": " + what);
    }

    bool readTrailer() {
        // substr() stops at the end of a shorter input, so this comparison may come before the
        // size check.
        if (b_.substr(0, kHeaderBytes) != "bplist00")
            return fail("\"" + std::string(b_.substr(0, kHeaderBytes)) +
                        "\" is another version; only \"bplist00\" is read");
        // Without this check the subtraction below could wrap around to a huge position.
        if (b_.size() < kHeaderBytes + 1 + 1 + kTrailerBytes)
            return fail("only " + std::to_string(b_.size()) +
                        " bytes, too short for one object and the trailer");
        const std::size_t t = b_.size() - kTrailerBytes;
        // From here `t` is where the trailer starts. The two widths are single bytes, the three
        // numbers after them eight bytes each.
        offsetWidth_ = static_cast<unsigned char>(b_[t + 6]);
        refWidth_ = static_cast<unsigned char>(b_[t + 7]);
        count_ = be(t + 8, 8);
        top_ = be(t + 16, 8);
        tableAt_ = be(t + 24, 8);
        if (offsetWidth_ < 1 || offsetWidth_ > 8 || refWidth_ < 1 || refWidth_ > 8)
            return fail("trailer gives offsets of " + std::to_string(offsetWidth_) + " and references of " +
                        std::to_string(refWidth_) + " bytes (1 to 8 are read)");
        // Every object takes at least a byte, so a count beyond the file's size is a lie.
        if (count_ < 1 || count_ > t) return fail("trailer gives " + std::to_string(count_) + " objects");
        if (top_ >= count_)
            return fail("top object " + std::to_string(top_) + " is not one of the " +
                        std::to_string(count_));
        // The table must lie between the objects and the trailer. Dividing the room by the width,
        // instead of multiplying the count, cannot overflow, and once this holds every index below
        // count_ has its whole entry in range.
        if (tableAt_ < kHeaderBytes + 1 || tableAt_ > t || (t - tableAt_) / offsetWidth_ < count_)
            return fail("offset table at byte " + std::to_string(tableAt_) +
                        " does not fit before the trailer");
        // One flag for each object index. The count is at most the file's size by now, so a small
        // file cannot ask for a huge allocation.
        onPath_.assign(static_cast<std::size_t>(count_), false);
        return true;
    }

    // Where an object starts; false when the table points outside the objects.
    bool offsetOf(std::uint64_t index, std::size_t& at) {
        // `index` must be below count_: top_ is checked by the trailer and other indexes by
        // reference().
        const std::uint64_t v = be(static_cast<std::size_t>(tableAt_ + index * offsetWidth_), offsetWidth_);
        if (v < kHeaderBytes || v >= tableAt_)
            return fail("object " + std::to_string(index) + " is said to be at byte " + std::to_string(v) +
                        ", outside the objects");
        at = static_cast<std::size_t>(v);
        return true;
    }

    // The length that follows a marker: its low four bits, or an integer object after it when
    // they are all set. `pos` moves past what was read.
    bool length(std::uint64_t index, std::size_t at, std::size_t& pos, std::uint64_t& n) {
        // For example, 5F 10 20 starts a string of 32 characters: the low bits are all set, 10
        // announces a one-byte integer, 20 is the length, and `pos` ends three bytes past the
        // marker.
        n = static_cast<unsigned char>(b_[at]) & 0x0F;
        pos = at + 1;
        if (n != 0x0F) return true;
        if (pos >= tableAt_) return failAt(index, at, "its length runs into the offset table");
        const unsigned char m = static_cast<unsigned char>(b_[pos]);
        // Only integers of 1, 2, 4 or 8 bytes pass, so the length fits in 64 bits.
        if ((m & 0xF0) != 0x10 || (m & 0x0F) > 3) return failAt(index, at, "its length is not an integer");
        const std::size_t width = std::size_t{1} << (m & 0x0F);
        if (pos + 1 + width > tableAt_) return failAt(index, at, "its length runs into the offset table");
        n = be(pos + 1, width);
        pos += 1 + width;
        return true;
    }

    // Whether `n` units of `unit` bytes fit between `pos` and the offset table. The first test
    // keeps the subtraction from wrapping, and the division keeps a huge `n` from overflowing a
    // product.
    bool fits(std::size_t pos, std::uint64_t n, std::size_t unit) const {
        return pos <= tableAt_ && (tableAt_ - pos) / unit >= n;
    }

    // Sets no error itself; the caller knows which item or entry to name. The bytes must already
    // have passed fits().
    bool reference(std::size_t at, std::uint64_t& index) const {
        index = be(at, refWidth_);
        return index < count_;
    }

    // Reads the object into `out`, which must be a fresh value because text, items and members are
    // appended to it. The offset comes first since the messages below need it, and the limits are
    // checked before any content is read. Arrays and dictionaries come back here for their
    // children with depth + 1.
    bool object(std::uint64_t index, int depth, PlistValue& out) {
        std::size_t at = 0;
        if (!offsetOf(index, at)) return false;
        if (depth > Plist::kMaxDepth)
            return failAt(index, at, "nested deeper than " + std::to_string(Plist::kMaxDepth));
        if (onPath_[static_cast<std::size_t>(index)]) return failAt(index, at, "it contains itself");
        // Counting visits instead of distinct objects bounds the work: a few arrays that each
        // refer twice to the next would otherwise double the output at every level.
        if (++values_ > Plist::kMaxValues)
            return fail("more than " + std::to_string(Plist::kMaxValues) +
                        " values (a shared object counts each time it is used)");
        const unsigned char marker = static_cast<unsigned char>(b_[at]);
        const unsigned info = marker & 0x0F;
        // The high four bits choose the kind, the low four carry a size or a detail of it.
        switch (marker >> 4) {
            case 0x0:
                if (marker != 0x08 && marker != 0x09)
                    return failAt(index, at, "marker " + hex(marker) + " (null or fill) is no value");
                out.type = PlistValue::Type::Bool;
                out.flag = marker == 0x09;
                return true;
            case 0x1: return integer(index, at, info, out);
            case 0x2:
            case 0x3: return real(index, at, marker, out);
            case 0x4:
            case 0x5:
            case 0x6: return text(index, at, marker, out);
            case 0x8: return failAt(index, at, "a UID (keyed archives are not read)");
            case 0xA:
            // Sets (0xC) are laid out like arrays and become arrays here.
            case 0xC: return array(index, at, depth, out);
            case 0xD: return dict(index, at, depth, out);
            default: return failAt(index, at, "unknown marker " + hex(marker));
        }
    }

    static std::string hex(unsigned char m) {
        const char* digits = "0123456789abcdef";
        return std::string("0x") + digits[m >> 4] + digits[m & 0x0F];
    }

    bool integer(std::uint64_t index, std::size_t at, unsigned info, PlistValue& out) {
        if (info > 4) return failAt(index, at, "an integer of 2^" + std::to_string(info) + " bytes");
        // The low bits are a power of two: 0x12 means 2^2, so four bytes follow.
        const std::size_t width = std::size_t{1} << info;
        if (at + 1 + width > tableAt_) return failAt(index, at, "integer runs into the offset table");
        out.type = PlistValue::Type::Integer;
        if (width == 16) {
            // 128-bit integers hold 64-bit values with their sign spread over the high half.
            const std::uint64_t high = be(at + 1, 8), low = be(at + 9, 8);
            const bool negative = static_cast<std::int64_t>(low) < 0;
            if (high != (negative ? ~std::uint64_t{0} : 0))
                return failAt(index, at, "integer beyond 64 bits");
            out.integer = static_cast<std::int64_t>(low);
        } else {
            const std::uint64_t v = be(at + 1, width);
            // Up to four bytes are unsigned; eight are the two's complement of a signed value.
            out.integer = static_cast<std::int64_t>(v);
        }
        return true;
    }

    bool real(std::uint64_t index, std::size_t at, unsigned char marker, PlistValue& out) {
        // Dates share the layout of reals but come only in eight bytes. Their number is kept in
        // `real` as it stands, with only the type telling the two apart.
        const bool date = marker >> 4 == 0x3;
        const unsigned info = marker & 0x0F;
        if ((date && info != 3) || (!date && info != 2 && info != 3))
            return failAt(index, at, "marker " + hex(marker) + " is no real or date");
        const std::size_t width = std::size_t{1} << info;
        if (at + 1 + width > tableAt_) return failAt(index, at, "number runs into the offset table");
        const std::uint64_t bits = be(at + 1, width);
        double d = 0;
        if (width == 4) {
            // be() has already put the bytes in order, so the integer holds the IEEE 754 pattern
            // and copying it gives the number: 3F 80 00 00 becomes 1.0.
            const std::uint32_t b32 = static_cast<std::uint32_t>(bits);
            float f = 0;
            std::memcpy(&f, &b32, sizeof f);
            d = f;
        } else {
            std::memcpy(&d, &bits, sizeof d);
        }
        // Refuses infinities and NaN, so code that uses the value never meets them.
        if (!std::isfinite(d)) return failAt(index, at, "a number that is not finite");
        out.type = date ? PlistValue::Type::Date : PlistValue::Type::Real;
        out.real = d;
        return true;
    }

    // Reads data (0x4), one-byte strings (0x5) and UTF-16 strings (0x6). The length counts bytes
    // for the first two and 16-bit units for the last, which is why fits() is given a unit of 2
    // there.
    bool text(std::uint64_t index, std::size_t at, unsigned char marker, PlistValue& out) {
        std::size_t pos = 0;
        std::uint64_t n = 0;
        if (!length(index, at, pos, n)) return false;
        const bool utf16 = marker >> 4 == 0x6;
        if (!fits(pos, n, utf16 ? 2 : 1)) return failAt(index, at, "its bytes run into the offset table");
        const std::size_t count = static_cast<std::size_t>(n);
        // Added up before anything is copied, so a string shared many times is stopped before its
        // copies take the memory.
        textBytes_ += count;
        if (textBytes_ > Plist::kMaxTextBytes)
            return fail("more than " + std::to_string(Plist::kMaxTextBytes >> 20) +
                        " MiB of text and data (a shared object counts each time it is used)");
        if (marker >> 4 == 0x4) {
            out.type = PlistValue::Type::Data;
            out.text.assign(b_.substr(pos, count));
            return true;
        }
        out.type = PlistValue::Type::String;
        if (!utf16) {
            // Meant to be ASCII; a stray high byte is taken as Latin-1 so the text stays UTF-8.
            for (std::size_t i = 0; i < count; ++i)
                appendUtf8(out.text, static_cast<unsigned char>(b_[pos + i]));
            return true;
        }
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t u = static_cast<std::uint32_t>(be(pos + 2 * i, 2));
            // The test on i + 1 keeps the look-ahead inside this string when a high half is its
            // last unit.
            if (u >= 0xD800 && u < 0xDC00 && i + 1 < count) {
                const std::uint32_t low = static_cast<std::uint32_t>(be(pos + 2 * i + 2, 2));
                if (low >= 0xDC00 && low < 0xE000) {
                    // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600.
                    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                    // The low half is used up and must not be read again as a character of its
                    // own.
                    ++i;
                }
            }
            if (u >= 0xD800 && u < 0xE000) u = 0xFFFD;  // a half of a pair, alone
            appendUtf8(out.text, u);
        }
        return true;
    }

    bool array(std::uint64_t index, std::size_t at, int depth, PlistValue& out) {
        std::size_t pos = 0;
        std::uint64_t n = 0;
        if (!length(index, at, pos, n)) return false;
        if (!fits(pos, n, refWidth_)) return failAt(index, at, "its references run into the offset table");
        out.type = PlistValue::Type::Array;
        // Stays set while the children are read, so a reference back to this array is refused. It
        // is cleared afterwards because a sibling may rightly refer to the same array again.
        // Failures leave it set, which does not matter as the whole read ends.
        onPath_[static_cast<std::size_t>(index)] = true;
        for (std::uint64_t i = 0; i < n; ++i) {
            std::uint64_t ref = 0;
            if (!reference(pos + i * refWidth_, ref))
                return failAt(index, at, "item " + std::to_string(i) + " refers to no object");
            // The child is built in place. Reading it grows only its own containers, so the
            // reference to it stays valid.
            out.items.emplace_back();
            if (!object(ref, depth + 1, out.items.back())) return false;
        }
        onPath_[static_cast<std::size_t>(index)] = false;
        return true;
    }

    bool dict(std::uint64_t index, std::size_t at, int depth, PlistValue& out) {
        std::size_t pos = 0;
        std::uint64_t n = 0;
        if (!length(index, at, pos, n)) return false;
        // All the key references come first, then all the value references, so each entry needs
        // two.
        if (!fits(pos, n, 2 * std::size_t{refWidth_}))
            return failAt(index, at, "its references run into the offset table");
        out.type = PlistValue::Type::Dict;
        onPath_[static_cast<std::size_t>(index)] = true;
        for (std::uint64_t i = 0; i < n; ++i) {
            std::uint64_t keyRef = 0, valueRef = 0;
            // With three entries and two-byte references, the value of entry 1 is at pos + (3 + 1)
            // * 2 = pos + 8.
            if (!reference(pos + i * refWidth_, keyRef) || !reference(pos + (n + i) * refWidth_, valueRef))
                return failAt(index, at, "entry " + std::to_string(i) + " refers to no object");
            PlistValue key;
            // Keys are read like any other object, so they count towards the limits on values,
            // depth and text too.
            if (!object(keyRef, depth + 1, key)) return false;
            if (key.type != PlistValue::Type::String)
                return failAt(
                    index, at,
                    "entry " + std::to_string(i) + "'s key is a " + key.typeName() + ", not a string");
            // Entries keep the file's order, and a key that occurs twice is added twice.
            out.members.emplace_back(std::move(key.text), PlistValue{});
            if (!object(valueRef, depth + 1, out.members.back().second)) return false;
        }
        onPath_[static_cast<std::size_t>(index)] = false;
        return true;
    }

    // Only a view: the bytes must outlive the reader.
    std::string_view b_;
    unsigned offsetWidth_ = 0, refWidth_ = 0;
    // tableAt_ is also where the objects end, the limit that their bounds checks use.
    std::uint64_t count_ = 0, top_ = 0, tableAt_ = 0;
    std::vector<bool> onPath_;  // objects being read, outermost first: a reference back is a loop
    // This and textBytes_ are totals for the whole file, not for one branch.
    std::size_t values_ = 0;
    std::size_t textBytes_ = 0;
    std::string error_;
};

}  // namespace

std::optional<PlistValue> readBinary(std::string_view bytes, std::string& error) {
    return BinaryReader(bytes).read(error);
}

}  // namespace engine::plist_detail
