/*
 * Turns raw request heads into HttpRequest values and HttpResponse values into bytes, with no
 * sockets or shared state involved. parseRequestHead checks the request line and then each header
 * line, stopping at the first error with a status and a message for the answer. It stores header
 * names in lower case, and header() and keepAlive() depend on that because they compare names
 * exactly. serializeResponse does the reverse and writes the Content-Length and Connection lines
 * itself.
 */
#include "HttpMessage.h"

#include <cctype>

namespace profile_server {
namespace {

// Letters, digits and the punctuation HTTP allows in a token; methods and header names are both
// held to it. The cast to unsigned char matters because isalnum is undefined for negative values,
// which a plain char above 0x7f can be.
bool isTokenChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) return true;
    switch (c) {
        case '!':
        case '#':
        case '$':
        case '%':
        case '&':
        case '\'':
        case '*':
        case '+':
        case '-':
        case '.':
        case '^':
        case '_':
        case '`':
        case '|':
        case '~': return true;
        default: return false;
    }
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns a view into the caller's text, so it lives no longer than that text. Only spaces and
// tabs go; a stray CR stays in place for the control character check to find.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// True when a comma-separated header value holds `token`, in any case.
bool listHas(const std::string& value, std::string_view token) {
    // Only the list items are lowered, so `token` must come in lower case. With "Upgrade,
    // Keep-Alive" the second item is trimmed and lowered to "keep-alive" and matches.
    std::string_view rest = value;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        // Without a comma, substr takes everything that is left, so the last item needs no case of
        // its own.
        if (lower(trim(rest.substr(0, comma))) == token) return true;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

// The first match wins when a name is repeated. The pointer leads into `headers` and goes stale
// when that vector changes or the request is moved or destroyed.
const std::string* HttpRequest::header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (n == name) return &v;
    }
    return nullptr;
}

// HTTP/1.0 closes unless the client asks for keep-alive; HTTP/1.1 stays open unless it asks for
// close.
bool HttpRequest::keepAlive() const {
    const std::string* connection = header("connection");
    if (minorVersion == 0) return connection && listHas(*connection, "keep-alive");
    return !(connection && listHas(*connection, "close"));
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 411: return "Length Required";
        case 413: return "Payload Too Large";
        case 415: return "Unsupported Media Type";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        default: return "Unknown";
    }
}

std::string serializeResponse(const HttpResponse& response, bool keepAlive) {
    std::string out;
    // 160 bytes leave room for the head beside the body; a longer head only costs a reallocation.
    out.reserve(160 + response.body.size());
    out += "HTTP/1.1 ";
    out += std::to_string(response.status);
    out += ' ';
    out += reasonPhrase(response.status);
    out += "\r\nContent-Type: ";
    out += response.contentType;
    out += "\r\nContent-Length: ";
    out += std::to_string(response.body.size());
    // Both variants first end the Content-Length line and then their own, so the extra headers
    // below start on a fresh line.
    out += keepAlive ? "\r\nConnection: keep-alive\r\n" : "\r\nConnection: close\r\n";
    for (const auto& [name, value] : response.headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    out += "\r\n";
    out += response.body;
    return out;
}

// Fills `request` as it goes, so after a false return it may hold only part of the request.
bool parseRequestHead(std::string_view head, HttpRequest& request, int& status, std::string& error) {
    // Malformed input is the usual refusal; only the version check and the header count set
    // another status.
    status = 400;
    const std::size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    const std::size_t sp1 = line.find(' ');
    // Exactly two spaces must split the line: in "GET /a HTTP/1.1" they sit at 3 and 6, and a
    // third one is refused below.
    const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp1 == std::string_view::npos || sp2 == std::string_view::npos ||
        line.find(' ', sp2 + 1) != std::string_view::npos) {
        error = "malformed request line";
        return false;
    }
    const std::string_view method = line.substr(0, sp1);
    const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = line.substr(sp2 + 1);
    if (method.empty()) {
        error = "malformed request line";
        return false;
    }
    for (char c : method) {
        if (!isTokenChar(c)) {
            error = "malformed method";
            return false;
        }
    }
    if (target.empty() || target.front() != '/') {
        error = "the target must be a path";
        return false;
    }
    // Spaces, control characters, DEL and bytes beyond ASCII are refused, so such characters must
    // arrive percent-escaped. The escapes themselves are not decoded here.
    for (char c : target) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u >= 0x7f) {
            error = "malformed target";
            return false;
        }
    }
    if (version == "HTTP/1.1") {
        request.minorVersion = 1;
    } else if (version == "HTTP/1.0") {
        request.minorVersion = 0;
    } else {
        // rfind from position 0 is a prefix test: "HTTP/2.0" gets 505, while "FTP/1.0" is no HTTP
        // at all and gets 400.
        status = version.rfind("HTTP/", 0) == 0 ? 505 : 400;
        error = "only HTTP/1.0 and HTTP/1.1 are spoken here";
        return false;
    }
    request.method = std::string(method);
    request.target = std::string(target);
    // For "/a?b=1" the mark is at 2, giving path "/a" and query "b=1". Later question marks stay
    // in the query.
    const std::size_t q = target.find('?');
    request.path = std::string(target.substr(0, q));
    request.query = q == std::string_view::npos ? std::string() : std::string(target.substr(q + 1));

    std::string_view rest = lineEnd == std::string_view::npos ? std::string_view{} : head.substr(lineEnd + 2);
    while (!rest.empty()) {
        const std::size_t end = rest.find("\r\n");
        const std::string_view field = rest.substr(0, end);
        // Moves on before the checks, so that skipping an empty line cannot loop forever.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
        if (field.empty()) continue;
        if (field.front() == ' ' || field.front() == '\t') {
            error = "folded header lines are not accepted";
            return false;
        }
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            error = "malformed header line";
            return false;
        }
        const std::string_view name = field.substr(0, colon);
        // No space counts as a token character, so "Host : x" is refused rather than stored under
        // a name with a trailing space.
        for (char c : name) {
            if (!isTokenChar(c)) {
                error = "malformed header name";
                return false;
            }
        }
        const std::string_view value = trim(field.substr(colon + 1));
        for (char c : value) {
            const auto u = static_cast<unsigned char>(c);
            // A tab may stand inside a value and bytes from 0x80 up pass unchanged; a lone CR or
            // LF is below the space and fails.
            if ((u < ' ' && u != '\t') || u == 0x7f) {
                error = "control character in a header";
                return false;
            }
        }
        request.headers.emplace_back(lower(name), std::string(value));
        // Checked after the append: 100 headers pass and the 101st fails.
        if (request.headers.size() > 100) {
            status = 431;
            error = "too many header lines";
            return false;
        }
    }
    return true;
}

}  // namespace profile_server
