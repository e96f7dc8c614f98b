#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qb::script::xml {

// What the parser found, in document order. An empty element <a/> is a
// start followed at once by an end.
class XmlSink {
public:
    virtual ~XmlSink() = default;
    virtual void StartElement(const std::string& name, const std::vector<std::pair<std::string, std::string>>& attrs) = 0;
    virtual void EndElement() = 0;
    virtual void Text(const std::string& value) = 0;
    virtual void Declaration(const std::string& decl) = 0;  // <?xml ...?>
    virtual void DocType(const std::string& decl) = 0;      // <!DOCTYPE ...>
};

// The status codes a script reads from XML.status.
enum XmlStatus : int {
    XmlOk = 0,
    XmlCdataOpen = -2,
    XmlDeclarationOpen = -3,
    XmlDocTypeOpen = -4,
    XmlCommentOpen = -5,
    XmlMalformedElement = -6,
    XmlAttributeOpen = -8,
    XmlUnmatchedStart = -9,
    XmlUnmatchedEnd = -10,
};

// Parses as the player does: lenient, stopping at the first fault with
// what came before it already told to the sink. Comments and processing
// instructions other than the declaration are dropped; end tags match
// their start in any case; of a repeated attribute the first stands; with
// ignoreWhite, text of white space alone is dropped too. Nesting deeper
// than kMaxDepth is a malformed element, so hostile input cannot exhaust
// the stack of whoever walks the tree.
int ParseXml(std::string_view text, bool ignoreWhite, XmlSink& sink);

constexpr size_t kMaxDepth = 4096;

// &lt; &gt; &amp; &quot; &apos; and character references; anything else
// stays as written.
std::string DecodeEntities(std::string_view s);
// Text and attribute values as toString writes them.
std::string EscapeXml(std::string_view s);

}  // namespace qb::script::xml
