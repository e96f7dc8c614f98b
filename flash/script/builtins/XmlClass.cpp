/*
 * Defines the XML class, where a document is an XmlNodeObject whose children come from parsing
 * text. Parse empties the document, drops old declarations and runs the parser with a TreeBuilder
 * as the sink. The TreeBuilder moves a cursor down on each start tag and up on each end tag,
 * appending nodes where the cursor stands. The parser's status lands in the document's status
 * property, and toString writes the declarations before the node markup.
 */
#include "flash/script/builtins/Builtins.h"
#include "flash/script/builtins/Loading.h"

#include "flash/script/xml/XmlNode.h"
#include "flash/script/xml/XmlParser.h"

namespace qb::script {

namespace {

using xml::AsNode;
using xml::XmlNodeObject;

// Builds the parsed tree under a document node.
class TreeBuilder : public xml::XmlSink {
public:
    // The cursor starts at the document, and every parsed node gets the shared node prototype.
    TreeBuilder(Runtime& rt, XmlNodeObject* doc) : rt_(rt), doc_(doc), at_(doc), proto_(xml::NodePrototype(rt)) {}

    void StartElement(const std::string& name, const std::vector<std::pair<std::string, std::string>>& attrs) override {
        XmlNodeObject* n = XmlNodeObject::Make(rt_, proto_, xml::ElementNode, Value::Str(name));
        // Last to first: a for-in loop, newest first, then visits them in
        // document order. Straight into the map: a name such as __proto__
        // is only a name here.
        for (auto it = attrs.rbegin(); it != attrs.rend(); ++it)
            n->Attributes->Props.Insert(it->first).V = Value::Str(it->second);
        at_->Append(n);
        // The new element becomes the cursor, so the content that follows nests inside it.
        at_ = n;
    }
    void EndElement() override {
        // An extra end tag cannot move the cursor above the document.
        if (at_ != doc_ && at_->Parent) at_ = at_->Parent;
    }
    void Text(const std::string& value) override {
        at_->Append(XmlNodeObject::Make(rt_, proto_, xml::TextNode, Value::Str(value)));
    }
    void Declaration(const std::string& decl) override {
        // Each one found adds to what the document holds.
        const Value had = rt_.Get(doc_, "xmlDecl");
        // Declarations A and then B leave xmlDecl as "AB"; only the first one sets it outright.
        rt_.Set(doc_, "xmlDecl", Value::Str(had.IsUndefined() ? decl : rt_.ToString(had) + decl));
    }
    // A later doctype replaces an earlier one.
    void DocType(const std::string& decl) override { rt_.Set(doc_, "docTypeDecl", Value::Str(decl)); }

private:
    Runtime& rt_;
    XmlNodeObject* doc_;
    XmlNodeObject* at_;
    Object* proto_;
};

void Parse(Runtime& rt, XmlNodeObject* doc, const std::string& text) {
    // Children and declarations are cleared first, so a reparse replaces the whole tree.
    doc->ClearChildren();
    rt.Delete(doc, "xmlDecl");
    rt.Delete(doc, "docTypeDecl");
    TreeBuilder builder(rt, doc);
    // ignoreWhite is read at each parse, so setting it before parseXML takes effect.
    const int status = xml::ParseXml(text, rt.ToBool(rt.Get(doc, "ignoreWhite")), builder);
    rt.Set(doc, "status", Value::Num(status));
}

Value Construct(Runtime& rt, CallArgs& c) {
    // Takes the prototype from the callee, so a subclass keeps its own, and falls back to the XML
    // prototype.
    const Value proto = c.Callee ? rt.Get(c.Callee, "prototype") : Value{};
    XmlNodeObject* doc =
        XmlNodeObject::Make(rt, proto.IsObject() ? proto.O : rt.Protos.Xml, xml::ElementNode, Value::Null());
    // A document that has not been parsed reports success.
    rt.Set(doc, "status", Value::Num(xml::XmlOk));
    // Null or undefined gives an empty document with no parsing.
    if (!c.At(0).IsNullish()) Parse(rt, doc, rt.ToString(c.At(0)));
    return Value::Obj(doc);
}

Value ParseXml(Runtime& rt, CallArgs& c) {
    // Does nothing when this is not a node.
    if (XmlNodeObject* doc = AsNode(c.This)) Parse(rt, doc, rt.ToString(c.At(0)));
    return Value{};
}

Value CreateElement(Runtime& rt, CallArgs& c) {
    return Value::Obj(XmlNodeObject::Make(rt, xml::ElementNode, Value::Str(rt.ToString(c.At(0)))));
}

Value CreateTextNode(Runtime& rt, CallArgs& c) {
    return Value::Obj(XmlNodeObject::Make(rt, xml::TextNode, Value::Str(rt.ToString(c.At(0)))));
}

// The declaration and document type come first, as the document holds them.
Value ToString(Runtime& rt, CallArgs& c) {
    XmlNodeObject* doc = AsNode(c.This);
    if (!doc) return Value{};
    std::string out;
    for (const char* name : {"xmlDecl", "docTypeDecl"})
        if (const Value v = rt.Get(doc, name); !v.IsNullish()) out += rt.ToString(v);
    // Nullish declarations are skipped, and the others are written as stored, before the tree.
    return Value::Str(out + doc->Markup(rt));
}

}  // namespace

void InstallXml(Runtime& rt) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.XmlNode);
    rt.Protos.Xml = proto;
    DefineClass(rt, "XML", Construct, Construct, proto);
    InstallLoading(rt, proto, LoadedText::Xml);
    rt.Method(proto, "parseXML", ParseXml);
    rt.Method(proto, "createElement", CreateElement);
    rt.Method(proto, "createTextNode", CreateTextNode);
    rt.Method(proto, "toString", ToString);
}

}  // namespace qb::script
