/*
 * Expands template text in two passes. A parser first turns the text into a tree of nodes,
 * recursing for each branch and loop body; an expander then walks the tree, evaluates expressions
 * against the caller's scope and appends to the output. An include sends another file through both
 * passes with the same scope and output, so variables set there stay visible afterwards. Faults
 * inside a template come back as false with the source name and line, and what was appended before
 * the fault stays in the output.
 */
#include "SvgTemplate.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace assetgen {
namespace {

// The outermost text has depth 0 and text at depth 8 may not include anything, so a file that
// includes itself ends in an error instead of endless recursion.
constexpr int kMaxIncludeDepth = 8;
// Counted per run of a loop: an inner loop starts again from zero on each turn of the outer one.
constexpr long kMaxLoopIterations = 100000;

// Which fields are used depends on the kind. Expressions stay as text and are evaluated at each
// visit, which lets a loop body see its variable change.
struct Node {
    enum class Kind { Text, Value, Let, If, For, Include };
    Kind kind = Kind::Text;
    int line = 0;
    std::string text;                                        // text, expression, included file
    std::string name;                                        // let / for variable
    std::string from, to, step;                              // for bounds
    std::vector<std::string> conditions;                     // if / elif conditions ("" = else)
    std::vector<std::vector<std::unique_ptr<Node>>> bodies;  // one body per condition, or the loop body
};
using Body = std::vector<std::unique_ptr<Node>>;

// Blank input returns early because substr would throw on a start of npos.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// The word must end at the end of the string, a space or a tab, so "format" is not mistaken for a
// for tag.
bool startsWithWord(const std::string& s, const std::string& word) {
    return s.compare(0, word.size(), word) == 0 &&
           (s.size() == word.size() || s[word.size()] == ' ' || s[word.size()] == '\t');
}

// Recursive descent with pos_ and line_ as the shared cursor: a nested parseBody goes on where its
// caller stopped, and the caller resumes after the closing tag.
class TemplateParser {
public:
    TemplateParser(const std::string& text, const std::string& sourceName)
        : text_(text), sourceName_(sourceName) {}

    bool parse(Body& root, std::string& error) {
        std::string stop;
        if (!parseBody(root, stop, error)) return false;
        // Nothing is open at the top level, so a closing tag that comes back here has no partner.
        if (!stop.empty()) {
            error = where() + ": '" + stop + "' without a matching if or for";
            return false;
        }
        return true;
    }

private:
    std::string where() const { return sourceName_ + ":" + std::to_string(line_); }

    // Reads nodes until the end of the text or a closing tag (end / elif / else), which it leaves
    // in `stop` for the caller.
    bool parseBody(Body& body, std::string& stop, std::string& error) {
        // An empty stop tells the caller that the text ran out, which an open if or for reports as
        // a missing end.
        stop.clear();
        while (pos_ < text_.size()) {
            size_t open = text_.find("{{", pos_);
            if (open == std::string::npos) open = text_.size();
            if (open > pos_) {
                auto node = std::make_unique<Node>();
                node->kind = Node::Kind::Text;
                node->line = line_;
                node->text = text_.substr(pos_, open - pos_);
                countLines(pos_, open);
                body.push_back(std::move(node));
            }
            pos_ = open;
            if (pos_ >= text_.size()) break;
            // The first "}}" closes the tag, even when it stands inside a quoted name or a
            // comment.
            size_t close = text_.find("}}", pos_ + 2);
            if (close == std::string::npos) {
                error = where() + ": '{{' without '}}'";
                return false;
            }
            std::string tag = trim(text_.substr(pos_ + 2, close - pos_ - 2));
            // Taken before the tag's own line breaks are counted, so a node carries the line on
            // which its tag opens.
            int tagLine = line_;
            countLines(pos_, close + 2);
            pos_ = close + 2;
            // These tags leave no node, but a line break after them is ordinary text and stays in
            // the output.
            if (tag.empty() || tag[0] == '#') continue;
            if (tag == "end" || tag == "else" || startsWithWord(tag, "elif")) {
                stop = tag;
                return true;
            }
            auto node = std::make_unique<Node>();
            node->line = tagLine;
            if (startsWithWord(tag, "let")) {
                std::string rest = trim(tag.substr(3));
                // Splits at the first '=', so "let a = b == c" names a and keeps "b == c" as the
                // expression.
                size_t eq = rest.find('=');
                if (eq == std::string::npos) {
                    error = where() + ": let needs 'name = value'";
                    return false;
                }
                node->kind = Node::Kind::Let;
                node->name = trim(rest.substr(0, eq));
                node->text = trim(rest.substr(eq + 1));
            } else if (startsWithWord(tag, "if")) {
                node->kind = Node::Kind::If;
                std::string condition = trim(tag.substr(2));
                // Each turn parses one branch, and the tag that ended it supplies the next
                // condition: if x, elif y, else gives the conditions x, y and 1 with three bodies.
                for (;;) {
                    node->conditions.push_back(condition);
                    node->bodies.emplace_back();
                    std::string inner;
                    if (!parseBody(node->bodies.back(), inner, error)) return false;
                    if (inner == "end") break;
                    if (inner == "else") {
                        // An else is stored as a condition that holds, so run needs no separate
                        // case for it.
                        condition = "1";
                        continue;
                    }
                    if (startsWithWord(inner, "elif")) {
                        condition = trim(inner.substr(4));
                        continue;
                    }
                    // The text ended with the if still open; the opening tag's line is more use
                    // here than the last line.
                    error = sourceName_ + ":" + std::to_string(tagLine) + ": if without end";
                    return false;
                }
            } else if (startsWithWord(tag, "for")) {
                std::string rest = trim(tag.substr(3));
                size_t eq = rest.find('=');
                if (eq == std::string::npos) {
                    error = where() + ": for needs 'name = from, to'";
                    return false;
                }
                node->kind = Node::Kind::For;
                node->name = trim(rest.substr(0, eq));
                std::vector<std::string> parts = splitTopLevelCommas(rest.substr(eq + 1));
                if (parts.size() < 2 || parts.size() > 3) {
                    error = where() + ": for needs 'name = from, to[, step]'";
                    return false;
                }
                node->from = parts[0];
                node->to = parts[1];
                node->step = parts.size() == 3 ? parts[2] : "1";
                node->bodies.emplace_back();
                std::string inner;
                if (!parseBody(node->bodies.back(), inner, error)) return false;
                // An elif or else directly inside a loop also ends up here, since a loop has a
                // single body.
                if (inner != "end") {
                    error = sourceName_ + ":" + std::to_string(tagLine) + ": for without end";
                    return false;
                }
            } else if (startsWithWord(tag, "include")) {
                std::string rest = trim(tag.substr(7));
                if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') {
                    error = where() + ": include needs a quoted file name";
                    return false;
                }
                node->kind = Node::Kind::Include;
                node->text = rest.substr(1, rest.size() - 2);
            } else {
                // Whatever is no known tag counts as an expression, so a misspelt keyword passes
                // the parser and is left to evaluate.
                node->kind = Node::Kind::Value;
                node->text = tag;
            }
            body.push_back(std::move(node));
        }
        return true;
    }

    // Commas inside parentheses do not split: "0, max(2, 3)" gives "0" and "max(2, 3)". The last
    // part is added after the loop, so even empty input yields one part.
    static std::vector<std::string> splitTopLevelCommas(const std::string& s) {
        std::vector<std::string> parts;
        int depth = 0;
        std::string cur;
        for (char c : s) {
            if (c == '(') ++depth;
            if (c == ')') --depth;
            if (c == ',' && depth == 0) {
                parts.push_back(trim(cur));
                cur.clear();
            } else {
                cur += c;
            }
        }
        parts.push_back(trim(cur));
        return parts;
    }

    // Must be called once for each stretch the cursor passes, or later error lines drift.
    void countLines(size_t from, size_t to) {
        for (size_t i = from; i < to && i < text_.size(); ++i)
            if (text_[i] == '\n') ++line_;
    }

    // A reference, so the text must outlive the parser; expandText keeps it alive for the whole
    // call.
    const std::string& text_;
    std::string sourceName_;
    size_t pos_ = 0;
    int line_ = 1;
};

// Binary mode keeps the bytes as they are. An empty file gives true with empty text.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

class Expander {
public:
    Expander(const std::string& includeRoot, Scope& scope) : includeRoot_(includeRoot), scope_(scope) {}

    bool expandText(const std::string& text, const std::string& sourceName, std::string& out,
                    std::string& error, int depth) {
        Body root;
        TemplateParser parser(text, sourceName);
        if (!parser.parse(root, error)) return false;
        return run(root, sourceName, out, error, depth);
    }

private:
    // Evaluates in the shared scope and puts the template's place in front of the evaluator's
    // message.
    bool value(const std::string& expr, const std::string& where, double& v, std::string& error) {
        std::string e;
        auto r = evaluate(expr, scope_, e);
        if (!r) {
            error = where + ": " + e;
            return false;
        }
        v = *r;
        return true;
    }

    // Branches and loop bodies recurse with the same depth, because depth counts nested files and
    // not blocks.
    bool run(const Body& body, const std::string& src, std::string& out, std::string& error, int depth) {
        for (const auto& n : body) {
            std::string where = src + ":" + std::to_string(n->line);
            double v = 0;
            switch (n->kind) {
                case Node::Kind::Text: out += n->text; break;
                case Node::Kind::Value:
                    if (!value(n->text, where, v, error)) return false;
                    out += formatNumber(v);
                    break;
                case Node::Kind::Let:
                    if (!value(n->text, where, v, error)) return false;
                    // There is no block scope: the value replaces an earlier one and outlives the
                    // branch, loop or file that set it.
                    scope_[n->name] = v;
                    break;
                case Node::Kind::If:
                    for (size_t i = 0; i < n->conditions.size(); ++i) {
                        if (!value(n->conditions[i], where, v, error)) return false;
                        if (v != 0) {
                            if (!run(n->bodies[i], src, out, error, depth)) return false;
                            break;
                        }
                    }
                    break;
                case Node::Kind::For: {
                    double from = 0, to = 0, step = 0;
                    // The bounds are evaluated once, so a body that changes a variable used in
                    // them does not change the loop.
                    if (!value(n->from, where, from, error) || !value(n->to, where, to, error) ||
                        !value(n->step, where, step, error))
                        return false;
                    if (step == 0) {
                        error = where + ": for with a step of 0";
                        return false;
                    }
                    long count = 0;
                    // The tolerance keeps the last step despite rounding: from 0 to 0.3 by 0.1 the
                    // sum reaches 0.30000000000000004, which a plain comparison would drop. A
                    // negative step counts down.
                    for (double i = from; step > 0 ? i <= to + 1e-9 : i >= to - 1e-9; i += step) {
                        if (++count > kMaxLoopIterations) {
                            error = where + ": for runs more than " + std::to_string(kMaxLoopIterations) +
                                    " times";
                            return false;
                        }
                        // Set afresh from i each turn, so a let on this name in the body cannot
                        // change the count. The last value stays in the scope after the loop.
                        scope_[n->name] = i;
                        if (!run(n->bodies[0], src, out, error, depth)) return false;
                    }
                    break;
                }
                case Node::Kind::Include: {
                    if (depth >= kMaxIncludeDepth) {
                        error = where + ": includes nested too deeply";
                        return false;
                    }
                    // Relative to the include root even when the including file lies in a
                    // subfolder.
                    std::string path = includeRoot_ + "/" + n->text;
                    std::string text;
                    if (!readFile(path, text)) {
                        error = where + ": cannot read include '" + n->text + "'";
                        return false;
                    }
                    if (!expandText(text, n->text, out, error, depth + 1)) return false;
                    break;
                }
            }
        }
        return true;
    }

    std::string includeRoot_;
    Scope& scope_;
};

}  // namespace

bool expandTemplate(const std::string& text, const std::string& sourceName, const std::string& includeRoot,
                    Scope& scope, std::string& out, std::string& error) {
    // Cleared once here and not in expandText, which includes also call to append to the same
    // output.
    out.clear();
    return Expander(includeRoot, scope).expandText(text, sourceName, out, error, 0);
}

bool expandTemplateFile(const std::string& path, const std::string& includeRoot, Scope& scope,
                        std::string& out, std::string& error) {
    std::string text;
    if (!readFile(path, text)) {
        error = "cannot read " + path;
        return false;
    }
    std::string name = path;
    // Names the file as an include tag would: "svg/parts/a.svg" under the root "svg" shows up in
    // errors as "parts/a.svg".
    if (name.compare(0, includeRoot.size() + 1, includeRoot + "/") == 0)
        name = name.substr(includeRoot.size() + 1);
    return expandTemplate(text, name, includeRoot, scope, out, error);
}

}  // namespace assetgen
