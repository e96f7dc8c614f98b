/*
 * Parses XML text in one forward pass, telling an XmlSink each start tag, end, text run,
 * declaration and doctype as it meets them. Run alternates between Markup for anything at a '<'
 * and Text for the rest. open_ holds the names of elements still open, used both to match end tags
 * and to bound depth. The first fault stops parsing and returns its status, with earlier events
 * already delivered.
 */
#include "flash/script/xml/XmlParser.h"

#include "flash/script/Value.h"

#include <cctype>
#include <cstdlib>

namespace qb::script::xml {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool StartsWith(std::string_view s, size_t at, std::string_view prefix) { return s.substr(at, prefix.size()) == prefix; }

// End tags match their start without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b) {
    // Compares byte by byte after tolower, so <Item> is closed by </ITEM>.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

bool AllSpace(std::string_view s) {
    for (char c : s)
        if (!IsSpace(c)) return false;
    return true;
}

// `<!DOCTYPE x [ ... ]>`: the '>' that ends it lies outside the brackets.
size_t DocTypeEnd(std::string_view s, size_t from) {
    // Brackets are counted, so a '>' inside an internal subset such as [<!ENTITY e "x">] does not
    // end the declaration.
    int brackets = 0;
    for (size_t i = from; i < s.size(); ++i) {
        if (s[i] == '[') ++brackets;
        else if (s[i] == ']' && brackets > 0) --brackets;
        else if (s[i] == '>' && brackets == 0) return i;
    }
    return std::string_view::npos;
}

class Parser {
public:
    Parser(std::string_view s, bool ignoreWhite, XmlSink& sink) : s_(s), ignoreWhite_(ignoreWhite), sink_(sink) {}

    int Run() {
        while (pos_ < s_.size()) {
            const int status = s_[pos_] == '<' ? Markup() : Text();
            if (status != XmlOk) return status;
        }
        // Input that ends with elements open, as "<a><b></b>", is an unmatched start.
        return open_.empty() ? XmlOk : XmlUnmatchedStart;
    }

private:
    int Text() {
        size_t end = s_.find('<', pos_);
        if (end == std::string_view::npos) end = s_.size();
        const std::string_view raw = s_.substr(pos_, end - pos_);
        pos_ = end;
        if (!(ignoreWhite_ && AllSpace(raw))) sink_.Text(DecodeEntities(raw));
        return XmlOk;
    }

    // Skips to past `close`, reporting what lay between; `open` when it never comes.
    bool Until(std::string_view close, std::string_view& whole) {
        const size_t end = s_.find(close, pos_);
        if (end == std::string_view::npos) return false;
        // `whole` runs from the opener at pos_ through the closing string.
        whole = s_.substr(pos_, end + close.size() - pos_);
        pos_ = end + close.size();
        return true;
    }

    int Markup() {
        std::string_view whole;
        if (StartsWith(s_, pos_, "<!--")) return Until("-->", whole) ? XmlOk : XmlCommentOpen;
        if (StartsWith(s_, pos_, "<![CDATA[")) {
            if (!Until("]]>", whole)) return XmlCdataOpen;
            // 9 is the length of "<![CDATA[" and 12 adds "]]>": "<![CDATA[x]]>" (13 bytes) yields
            // "x", not entity-decoded.
            sink_.Text(std::string(whole.substr(9, whole.size() - 12)));
            return XmlOk;
        }
        // Any other "<!" markup, not only DOCTYPE, is passed whole to the sink as a doctype.
        if (StartsWith(s_, pos_, "<!")) {
            const size_t end = DocTypeEnd(s_, pos_);
            if (end == std::string_view::npos) return XmlDocTypeOpen;
            sink_.DocType(std::string(s_.substr(pos_, end + 1 - pos_)));
            pos_ = end + 1;
            return XmlOk;
        }
        if (StartsWith(s_, pos_, "<?")) {
            if (!Until("?>", whole)) return XmlDeclarationOpen;
            if (StartsWith(whole, 0, "<?xml")) sink_.Declaration(std::string(whole));
            return XmlOk;
        }
        if (StartsWith(s_, pos_, "</")) return EndTag();
        return StartTag();
    }

    int EndTag() {
        const size_t end = s_.find('>', pos_);
        if (end == std::string_view::npos) return XmlMalformedElement;
        // The name runs from after "</" to the '>', with trailing white space trimmed.
        std::string_view name = s_.substr(pos_ + 2, end - pos_ - 2);
        while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
        pos_ = end + 1;
        if (!open_.empty() && SameName(name, open_.back())) {
            open_.pop_back();
            sink_.EndElement();
            return XmlOk;
        }
        // An element further out of that name was left open inside it;
        // with none, the end tag has no start.
        for (const std::string& outer : open_)
            if (SameName(name, outer)) return XmlUnmatchedStart;
        return XmlUnmatchedEnd;
    }

    size_t Name() {
        const size_t start = pos_;
        // A name ends at white space, '>', '/' or '=', so "<br/>" gives "br".
        while (pos_ < s_.size() && !IsSpace(s_[pos_]) && s_[pos_] != '>' && s_[pos_] != '/' && s_[pos_] != '=')
            ++pos_;
        return pos_ - start;
    }

    void SkipSpace() {
        while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
    }

    int StartTag() {
        ++pos_;
        const size_t nameStart = pos_;
        const size_t nameLen = Name();
        if (nameLen == 0) return XmlMalformedElement;
        std::string name(s_.substr(nameStart, nameLen));
        std::vector<std::pair<std::string, std::string>> attrs;
        while (true) {
            SkipSpace();
            if (pos_ >= s_.size()) return XmlMalformedElement;
            if (s_[pos_] == '>' || StartsWith(s_, pos_, "/>")) break;
            const size_t attrStart = pos_;
            const size_t attrLen = Name();
            if (attrLen == 0) return XmlMalformedElement;
            SkipSpace();
            if (pos_ >= s_.size() || s_[pos_] != '=') return XmlMalformedElement;
            ++pos_;
            SkipSpace();
            // Values must be quoted with ' or "; only the same quote closes, so the other kind may
            // appear inside.
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) return XmlMalformedElement;
            const char quote = s_[pos_++];
            const size_t close = s_.find(quote, pos_);
            if (close == std::string_view::npos) return XmlAttributeOpen;
            std::string attrName(s_.substr(attrStart, attrLen));
            std::string value = DecodeEntities(s_.substr(pos_, close - pos_));
            pos_ = close + 1;
            // A repeated name is ignored: the first one stands.
            bool seen = false;
            for (const auto& a : attrs) seen = seen || a.first == attrName;
            if (!seen) attrs.emplace_back(std::move(attrName), std::move(value));
        }
        // The loop left pos_ on '>' or "/>", so a '/' here marks an empty element.
        const bool empty = s_[pos_] == '/';
        pos_ += empty ? 2 : 1;
        // Only elements that stay open count toward kMaxDepth; an empty one ends at once and never
        // grows open_.
        if (!empty && open_.size() >= kMaxDepth) return XmlMalformedElement;
        sink_.StartElement(name, attrs);
        if (empty) {
            sink_.EndElement();
        } else {
            open_.push_back(std::move(name));
        }
        return XmlOk;
    }

    std::string_view s_;
    bool ignoreWhite_;
    XmlSink& sink_;
    size_t pos_ = 0;
    std::vector<std::string> open_;
};

// The code a reference names, or -1 when it is none.
long CharacterReference(std::string_view body) {
    // "#65" and "#x41" both give 65; anything not starting with '#' is no reference.
    if (body.size() < 2 || body[0] != '#') return -1;
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string digits(body.substr(hex ? 2 : 1));
    if (digits.empty() || digits.size() > 6) return -1;
    char* end = nullptr;
    const long code = std::strtol(digits.c_str(), &end, hex ? 16 : 10);
    // Trailing junk, zero and codes past 0xFFFF are rejected, leaving the reference as written.
    if (*end != '\0' || code <= 0 || code > 0xFFFF) return -1;
    return code;
}

}  // namespace

int ParseXml(std::string_view text, bool ignoreWhite, XmlSink& sink) { return Parser(text, ignoreWhite, sink).Run(); }

std::string DecodeEntities(std::string_view s) {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const size_t semi = s[i] == '&' ? s.find(';', i) : std::string_view::npos;
        // Only a '&' with a ';' at most ten bytes on is a candidate, so the body is at most nine
        // bytes.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += s[i];
            continue;
        }
        const std::string_view body = s.substr(i + 1, semi - i - 1);
        bool done = false;
        for (const auto& [name, c] : kNamed)
            if (body == name) out += c, done = true;
        if (!done) {
            const long code = CharacterReference(body);
            // An unknown name keeps the '&' alone and the loop copies the rest byte by byte, so
            // "&foo;" comes through unchanged.
            if (code < 0) {
                out += s[i];
                continue;
            }
            out += Utf8(static_cast<uint32_t>(code));
        }
        // Resuming after the ';' consumes the whole reference.
        i = semi;
    }
    return out;
}

std::string EscapeXml(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // Quotes are escaped too, so the result fits both text and a double-quoted attribute.
    for (char c : s) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace qb::script::xml
