/*
 * Binds the XMLNode script class to XmlNodeObject: InstallXmlNode builds the prototype, records it
 * in rt.Protos.XmlNode and gives it accessor properties and methods, each a native function. Every
 * native first unwraps `this` with AsNode and returns the default Value when it is not a node, so
 * calling one on an ordinary object changes nothing. Tree edits go through the node's Insert and
 * Detach, which keep childNodes in step. The namespace lookups climb the parent chain, reading
 * xmlns attributes.
 */
#include "flash/script/builtins/Builtins.h"

#include "flash/script/xml/XmlNode.h"

#include <algorithm>

namespace qb::script {

namespace {

using xml::AsNode;
using xml::XmlNodeObject;

// Null rather than the default Value, so a missing child or parent reads as null.
Value NodeOrNull(XmlNodeObject* n) { return n ? Value::Obj(n) : Value::Null(); }

// new XMLNode(type, text): an element named `text`, or a text node holding it.
Value Construct(Runtime& rt, CallArgs& c) {
    // The callee's current prototype property is used, so a replaced XMLNode.prototype or a
    // subclass gets its own object; without a callee or an object there, the installed prototype
    // serves.
    const Value proto = c.Callee ? rt.Get(c.Callee, "prototype") : Value{};
    // Only type 1 makes an element: Make stores `text` as its name then, and as the node value for
    // any other type, so new XMLNode(3, "hi") is a text node holding "hi".
    const int type = static_cast<int>(rt.ToInteger(c.At(0)));
    // A missing or nullish second argument leaves the name or value null instead of converting it
    // to a string.
    Value text = c.At(1).IsNullish() ? Value::Null() : Value::Str(rt.ToString(c.At(1)));
    return Value::Obj(XmlNodeObject::Make(rt, proto.IsObject() ? proto.O : rt.Protos.XmlNode, type, std::move(text)));
}

// A property read from the node behind `this`; other objects have none.
template <Value (*Read)(XmlNodeObject&)>
Value Getter(Runtime&, CallArgs& c) {
    XmlNodeObject* n = AsNode(c.This);
    return n ? Read(*n) : Value{};
}

// Null for a childless node; otherwise the front or back of Children, which is the tree itself,
// not the script's childNodes array.
Value Child(XmlNodeObject& n, bool first) {
    return NodeOrNull(n.Children.empty() ? nullptr : first ? n.Children.front() : n.Children.back());
}
Value FirstChild(XmlNodeObject& n) { return Child(n, true); }
Value LastChild(XmlNodeObject& n) { return Child(n, false); }
// Sibling reads the parent's Children at this node's Index, so a detached node has neither
// sibling.
Value NextSibling(XmlNodeObject& n) { return NodeOrNull(n.Sibling(1)); }
Value PreviousSibling(XmlNodeObject& n) { return NodeOrNull(n.Sibling(-1)); }
Value ParentNode(XmlNodeObject& n) { return NodeOrNull(n.Parent); }
Value ChildNodes(XmlNodeObject& n) { return Value::Obj(n.ChildArray); }
Value NodeType(XmlNodeObject& n) { return Value::Num(n.Type); }
Value NodeName(XmlNodeObject& n) { return n.Name; }
Value NodeValue(XmlNodeObject& n) { return n.NodeValue; }
Value Attributes(XmlNodeObject& n) { return Value::Obj(n.Attributes); }

// The part of the name before and after its colon.
Value NamePart(Runtime& rt, CallArgs& c, bool prefix) {
    XmlNodeObject* n = AsNode(c.This);
    if (!n) return Value{};
    // Text nodes keep a null name, so prefix and localName read null for them.
    if (n->Name.IsNullish()) return Value::Null();
    const std::string name = rt.ToString(n->Name);
    // Only the first colon splits: "a:b:c" gives prefix "a" and local name "b:c"; "item" gives
    // prefix "" and local name "item".
    const size_t colon = name.find(':');
    if (colon == std::string::npos) return Value::Str(prefix ? "" : name);
    return Value::Str(prefix ? name.substr(0, colon) : name.substr(colon + 1));
}
Value Prefix(Runtime& rt, CallArgs& c) { return NamePart(rt, c, true); }

// The prefix an attribute declares, if it declares one: "xmlns:p" declares
// p; "xmlns", "xmlns:" and any other name starting so declare the default.
bool Declares(const std::string& attr, std::string& prefix) {
    if (attr.rfind("xmlns", 0) != 0) return false;
    prefix = attr.size() > 5 && attr[5] == ':' ? attr.substr(6) : "";
    return true;
}

// The nearest declaration, this node's first, each node's in document
// order: the namespace of a prefix, or (`byUri`) the prefix of a namespace.
Value FindDeclaration(Runtime& rt, XmlNodeObject* n, const std::string& key, bool byUri) {
    // Each node's attributes are searched before its parent's, so an inner declaration hides an
    // outer one: in <a xmlns:x="u1"><b xmlns:x="u2"/></a>, b finds x as "u2".
    for (; n; n = n->Parent)
        for (const auto& [name, v] : n->AttributeList(rt)) {
            std::string prefix;
            if (!Declares(name, prefix)) continue;
            const std::string uri = rt.ToString(v);
            if (byUri ? uri == key : prefix == key) return Value::Str(byUri ? prefix : uri);
        }
    return Value::Null();
}

Value NamespaceForPrefix(Runtime& rt, CallArgs& c) {
    XmlNodeObject* n = AsNode(c.This);
    return n ? FindDeclaration(rt, n, rt.ToString(c.At(0)), false) : Value{};
}

Value PrefixForNamespace(Runtime& rt, CallArgs& c) {
    XmlNodeObject* n = AsNode(c.This);
    return n ? FindDeclaration(rt, n, rt.ToString(c.At(0)), true) : Value{};
}

Value NamespaceUri(Runtime& rt, CallArgs& c) {
    XmlNodeObject* n = AsNode(c.This);
    if (!n) return Value{};
    const Value prefix = NamePart(rt, c, true);
    // An unnamed node yields a null prefix and so null; an unprefixed name yields "", which looks
    // up the default declaration.
    return prefix.IsString() ? FindDeclaration(rt, n, prefix.S, false) : Value::Null();
}
Value LocalName(Runtime& rt, CallArgs& c) { return NamePart(rt, c, false); }

// Names and values are text or null.
Value TextOrNull(Runtime& rt, const Value& v) { return v.IsNullish() ? Value::Null() : Value::Str(rt.ToString(v)); }

Value SetNodeName(Runtime& rt, CallArgs& c) {
    if (XmlNodeObject* n = AsNode(c.This)) n->Name = TextOrNull(rt, c.At(0));
    return Value{};
}

Value SetNodeValue(Runtime& rt, CallArgs& c) {
    if (XmlNodeObject* n = AsNode(c.This)) n->NodeValue = TextOrNull(rt, c.At(0));
    return Value{};
}

Value SetAttributes(Runtime&, CallArgs& c) {
    XmlNodeObject* n = AsNode(c.This);
    // A non-object argument is ignored; an object becomes the node's attributes itself, so changes
    // through either reference are shared.
    if (n && c.At(0).IsObject()) n->Attributes = c.At(0).O;
    return Value{};
}

Value AppendChild(Runtime&, CallArgs& c) {
    // A non-node argument becomes null, which Insert refuses, as it refuses a cycle or an existing
    // child.
    if (XmlNodeObject* n = AsNode(c.This)) n->Append(AsNode(c.At(0)));
    return Value{};
}

// insertBefore(child, before): `before` must be one of this node's children.
Value InsertBefore(Runtime&, CallArgs& c) {
    XmlNodeObject* n = AsNode(c.This);
    XmlNodeObject* before = AsNode(c.At(1));
    if (!n || !before || before->Parent != n) return Value{};
    const auto it = std::find(n->Children.begin(), n->Children.end(), before);
    // The index is taken before Insert detaches the child; it stays right because a child already
    // under n is refused and one from elsewhere does not shift n's children.
    n->Insert(AsNode(c.At(0)), static_cast<size_t>(it - n->Children.begin()));
    return Value{};
}

Value RemoveNode(Runtime&, CallArgs& c) {
    if (XmlNodeObject* n = AsNode(c.This)) n->Detach();
    return Value{};
}

Value CloneNode(Runtime& rt, CallArgs& c) {
    XmlNodeObject* n = AsNode(c.This);
    return n ? Value::Obj(n->Clone(rt, rt.ToBool(c.At(0)))) : Value{};
}

Value HasChildNodes(Runtime&, CallArgs& c) {
    XmlNodeObject* n = AsNode(c.This);
    return n ? Value::Bool(!n->Children.empty()) : Value{};
}

Value ToString(Runtime& rt, CallArgs& c) {
    XmlNodeObject* n = AsNode(c.This);
    return n ? Value::Str(n->Markup(rt)) : Value{};
}

}  // namespace

void InstallXmlNode(Runtime& rt) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.Object);
    // Set before DefineClass so Construct and NodePrototype have a fallback whenever the script's
    // XMLNode.prototype is not an object.
    rt.Protos.XmlNode = proto;
    DefineClass(rt, "XMLNode", Construct, Construct, proto);
    const struct {
        const char* Name;
        NativeFn Get;
        NativeFn Set;
    } accessors[] = {
        {"firstChild", Getter<FirstChild>, nullptr},   {"lastChild", Getter<LastChild>, nullptr},
        {"nextSibling", Getter<NextSibling>, nullptr}, {"previousSibling", Getter<PreviousSibling>, nullptr},
        {"parentNode", Getter<ParentNode>, nullptr},   {"childNodes", Getter<ChildNodes>, nullptr},
        {"nodeType", Getter<NodeType>, nullptr},       {"nodeName", Getter<NodeName>, SetNodeName},
        {"nodeValue", Getter<NodeValue>, SetNodeValue}, {"attributes", Getter<Attributes>, SetAttributes},
        {"prefix", Prefix, nullptr},           {"localName", LocalName, nullptr},
        {"namespaceURI", NamespaceUri, nullptr},
    };
    // Only nodeName, nodeValue and attributes are given a setter.
    for (const auto& a : accessors) Accessor(rt, proto, a.Name, a.Get, a.Set);
    rt.Method(proto, "appendChild", AppendChild);
    rt.Method(proto, "insertBefore", InsertBefore);
    rt.Method(proto, "removeNode", RemoveNode);
    rt.Method(proto, "cloneNode", CloneNode);
    rt.Method(proto, "hasChildNodes", HasChildNodes);
    rt.Method(proto, "toString", ToString);
    rt.Method(proto, "getNamespaceForPrefix", NamespaceForPrefix);
    rt.Method(proto, "getPrefixForNamespace", PrefixForNamespace);
}

}  // namespace qb::script
