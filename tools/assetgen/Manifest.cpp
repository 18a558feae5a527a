/*
 * Parses the line-based manifest into entries for the generator. parseManifest cuts comments,
 * splits each line at whitespace and reads an unindented line as a new entry, an indented one as a
 * frame of the sheet above it. Word counts, ranges and output paths are checked on the way, and
 * the first error ends the parse with its line number. The generator relies on these checks, for
 * instance when it indexes an entry's outputs. After a failure `entries` may hold the part already
 * read, so it should be used only when the result is true.
 */
#include "Manifest.h"

#include <set>
#include <sstream>

namespace assetgen {
namespace {

// Any run of whitespace separates words, and there is no quoting, so a path cannot contain a
// space. A carriage return counts as whitespace, so files with Windows line ends parse the same.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Splits name=value parameters off the end of a line; values are numbers.
bool takeParams(std::vector<std::string>& w, size_t firstParam, Scope& params, std::string& error) {
    for (size_t i = firstParam; i < w.size(); ++i) {
        // The first '=' divides name and value: "scale=1.5" sets scale to 1.5, while "=3" is
        // refused for lack of a name.
        auto eq = w[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            error = "expected name=value, got '" + w[i] + "'";
            return false;
        }
        std::string name = w[i].substr(0, eq), value = w[i].substr(eq + 1);
        char* end = nullptr;
        double v = std::strtod(value.c_str(), &end);
        // strtod stops at the first character that is not part of a number, so "12px" leaves `end`
        // on the 'p' and is refused. An empty value needs its own test, because there `end`
        // already points at the terminator.
        if (value.empty() || *end != '\0') {
            error = "parameter '" + name + "' needs a number, got '" + value + "'";
            return false;
        }
        // A name given twice keeps its last value.
        params[name] = v;
    }
    // Leaves only the fixed words. The min prevents resize from adding empty words to a line
    // shorter than firstParam.
    w.resize(std::min(w.size(), firstParam));
    return true;
}

// A test on the plain text, without resolving the path, so it also refuses a harmless name like
// "a..b.png".
bool safeOutput(const std::string& path) {
    return !path.empty() && path[0] != '/' && path.find("..") == std::string::npos;
}

}  // namespace

bool parseManifest(const std::string& text, std::vector<ManifestEntry>& entries, std::string& error) {
    entries.clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Outputs of the whole manifest so far. Entries run in parallel, so two of them writing one
    // file would make the result depend on timing.
    std::set<std::string> outputs;
    // Always returns false, so a caller can report and leave in one statement. lineNo is captured
    // by reference and gives the line being read.
    auto fail = [&](const std::string& m) {
        error = "manifest.txt:" + std::to_string(lineNo) + ": " + m;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        auto hash = line.find('#');
        if (hash != std::string::npos) line = line.substr(0, hash);
        // Must be determined before words() drops the leading space. Blank and comment-only lines
        // are skipped just below, so they don't end a sheet.
        bool indented = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        auto w = words(line);
        if (w.empty()) continue;
        std::string perr;
        if (indented) {
            // Frames attach to the latest entry, so they must follow their sheet line with no
            // other entry between.
            if (entries.empty() || entries.back().kind != ManifestEntry::Kind::Sheet)
                return fail("an indented line belongs under a sheet");
            SheetPart part;
            if (w[0] == "frame" && w.size() >= 3) {
                part.name = w[1];
                part.drawing.source = w[2];
                if (!takeParams(w, 3, part.drawing.params, perr)) return fail(perr);
            } else if (w[0] == "frames" && w.size() >= 4) {
                part.name = w[1];
                // atoi gives 0 for text that is not a number, which the range check then refuses.
                // A count of at least 1 is also how the generator tells a series from a single
                // frame.
                part.count = std::atoi(w[2].c_str());
                part.drawing.source = w[3];
                if (part.count < 1 || part.count > 1000) return fail("frames needs a count from 1 to 1000");
                if (part.name.find('%') == std::string::npos)
                    return fail("frames needs a name format with %d");
                if (!takeParams(w, 4, part.drawing.params, perr)) return fail(perr);
            } else {
                return fail("expected 'frame NAME SOURCE' or 'frames FORMAT COUNT SOURCE'");
            }
            entries.back().parts.push_back(part);
            continue;
        }
        ManifestEntry e;
        e.line = lineNo;
        const std::string& kind = w[0];
        // Kinds with parameters test for a minimum number of words. Sheet, sound and copy need an
        // exact number, so a surplus word there ends in the final else.
        if (kind == "image" && w.size() >= 3) {
            e.kind = ManifestEntry::Kind::Image;
            e.outputs = {w[1]};
            e.drawing.source = w[2];
            if (!takeParams(w, 3, e.drawing.params, perr)) return fail(perr);
        } else if (kind == "jpeg" && w.size() >= 3) {
            e.kind = ManifestEntry::Kind::Jpeg;
            e.outputs = {w[1]};
            e.drawing.source = w[2];
            if (!takeParams(w, 3, e.drawing.params, perr)) return fail(perr);
            // quality stays among the parameters, so the template can see it as a variable too. A
            // fraction is cut off: 85.9 becomes 85.
            auto q = e.drawing.params.find("quality");
            if (q != e.drawing.params.end()) {
                e.quality = static_cast<int>(q->second);
                if (e.quality < 1 || e.quality > 100) return fail("quality goes from 1 to 100");
            }
        } else if (kind == "sheet" && w.size() == 3) {
            e.kind = ManifestEntry::Kind::Sheet;
            e.outputs = {w[1], w[2]};
        } else if (kind == "font" && w.size() >= 4) {
            e.kind = ManifestEntry::Kind::Font;
            e.outputs = {w[1], w[2]};
            e.source = w[3];
            // Font parameters are settings and not template variables, so they go into a local
            // scope and an unknown name is an error.
            Scope p;
            if (!takeParams(w, 4, p, perr)) return fail(perr);
            for (const auto& [k, v] : p) {
                if (k == "size")
                    e.fontSize = static_cast<int>(v);
                else if (k == "outline")
                    e.fontOutline = static_cast<int>(v);
                else
                    return fail("unknown font parameter '" + k + "'");
            }
            // Tested after the loop, so the check covers default values as well as given ones.
            if (e.fontSize < 6 || e.fontSize > 200 || e.fontOutline < 0 || e.fontOutline > 10)
                return fail("font size 6..200, outline 0..10");
        } else if (kind == "sound" && w.size() == 3) {
            e.kind = ManifestEntry::Kind::Sound;
            e.outputs = {w[1]};
            e.source = w[2];
        } else if (kind == "copy" && w.size() == 3) {
            e.kind = ManifestEntry::Kind::Copy;
            e.outputs = {w[1]};
            e.source = w[2];
        } else {
            return fail("cannot read '" + line + "'");
        }
        // Done once for all kinds. Inserting into the set also catches a sheet or font that names
        // the same file for both of its outputs.
        for (const auto& o : e.outputs) {
            if (!safeOutput(o))
                return fail("output '" + o + "' must be a relative path inside the output folder");
            if (!outputs.insert(o).second) return fail("'" + o + "' is written twice");
        }
        entries.push_back(std::move(e));
    }
    // Frames follow their sheet line, so a sheet is known to be empty only after the whole text is
    // read. By then lineNo is at the end, so the message uses the entry's own line.
    for (const auto& e : entries)
        if (e.kind == ManifestEntry::Kind::Sheet && e.parts.empty()) {
            error = "manifest.txt:" + std::to_string(e.line) + ": sheet without frames";
            return false;
        }
    return true;
}

}  // namespace assetgen
