/*
 * Keeps an XML tree whose nodes are themselves script objects: Children is the tree, each child's
 * Index caches its place there, and ChildArray is rebuilt or extended after each change so scripts
 * see the same order. Insert and Detach move nodes between parents and renumber from the changed
 * place. Clone and Markup walk with explicit work lists instead of recursion. TraceRefs marks
 * parent, children, array and attributes, so a reachable node keeps its neighbours alive.
 */
#include "flash/script/xml/XmlNode.h"

#include "flash/script/Heap.h"
#include "flash/script/Runtime.h"
#include "flash/script/xml/XmlParser.h"

#include <algorithm>
#include <utility>

namespace qb::script::xml {

void XmlNodeObject::TraceRefs(Marker& m) {
    Object::TraceRefs(m);
    m.Mark(Parent);
    for (XmlNodeObject* c : Children) m.Mark(c);
    m.Mark(ChildArray);
    m.Mark(Attributes);
}

XmlNodeObject* XmlNodeObject::Make(Runtime& rt, int type, Value nameOrValue) {
    // The prototype is looked up at each call, so nodes made after a script replaces
    // XMLNode.prototype inherit from the new object.
    return Make(rt, NodePrototype(rt), type, std::move(nameOrValue));
}

XmlNodeObject* XmlNodeObject::Make(Runtime& rt, Object* proto, int type, Value nameOrValue) {
    auto* n = rt.Objects().Make<XmlNodeObject>(proto);
    n->Type = type;
    (type == ElementNode ? n->Name : n->NodeValue) = std::move(nameOrValue);
    n->ChildArray = rt.NewArray();
    n->Attributes = rt.NewObject();
    return n;
}

bool XmlNodeObject::Insert(XmlNodeObject* child, size_t at) {
    // A child of this node already stays where it is.
    if (!child || child->Parent == this) return false;
    // Walking up from this node refuses inserting an ancestor into its own descendant, which would
    // make a cycle.
    for (const XmlNodeObject* a = this; a; a = a->Parent)
        if (a == child) return false;
    child->Detach();
    // An index past the end appends: at 99 with three children inserts at 3.
    at = std::min(at, Children.size());
    // Measured before the insert: if a script resized childNodes the lengths differ, and the array
    // is rebuilt instead of extended.
    const bool inStep = ChildArray && ChildArray->Elements.size() == Children.size();
    Children.insert(Children.begin() + static_cast<std::ptrdiff_t>(at), child);
    child->Parent = this;
    // Inserting x at 1 into [a, b, c] gives [a, x, b, c], so x, b and c get Index 1 to 3.
    Renumber(at);
    // Appending, as parsing does for every node, costs no more than that:
    // a document of many siblings is built in linear time.
    if (inStep && at + 1 == Children.size()) ChildArray->Elements.push_back(Value::Obj(child));
    else SyncArray();
    return true;
}

void XmlNodeObject::Detach() {
    if (!Parent) return;
    XmlNodeObject* from = std::exchange(Parent, nullptr);
    // Index is checked against the parent's list before erasing, so a stale Index never removes
    // another node.
    if (Index < from->Children.size() && from->Children[Index] == this) {
        from->Children.erase(from->Children.begin() + static_cast<std::ptrdiff_t>(Index));
        from->Renumber(Index);
    }
    from->SyncArray();
}

void XmlNodeObject::ClearChildren() {
    for (XmlNodeObject* c : Children) c->Parent = nullptr;
    Children.clear();
    SyncArray();
}

void XmlNodeObject::Renumber(size_t from) {
    for (size_t i = from; i < Children.size(); ++i) Children[i]->Index = i;
}

XmlNodeObject* XmlNodeObject::Sibling(int step) const {
    if (!Parent) return nullptr;
    const auto& kids = Parent->Children;
    // Only the sign of step matters: any negative step reads the previous child, zero or more the
    // next.
    if (step < 0) return Index > 0 ? kids[Index - 1] : nullptr;
    return Index + 1 < kids.size() ? kids[Index + 1] : nullptr;
}

void XmlNodeObject::SyncArray() {
    if (!ChildArray) return;
    ChildArray->Elements.clear();
    for (XmlNodeObject* c : Children) ChildArray->Elements.push_back(Value::Obj(c));
    ChildArray->Renumber();
}

XmlNodeObject* XmlNodeObject::Clone(Runtime& rt, bool deep) const {
    // Level by level rather than by recursion: a script may build a tree
    // deeper than any stack.
    auto copy = [&rt](const XmlNodeObject& from) {
        XmlNodeObject* n = Make(rt, from.Proto, from.Type, Value{});
        n->Name = from.Name;
        n->NodeValue = from.NodeValue;
        // Hidden (DontEnum) attributes are left out, and an accessor attribute is read through
        // rt.Get so the copy stores a plain value.
        for (const Property& p : from.Attributes->Props.Entries())
            if (!(p.Flags & DontEnum))
                n->Attributes->Props.Insert(p.Name).V = p.Getter ? rt.Get(from.Attributes, p.Name) : p.V;
        return n;
    };
    XmlNodeObject* root = copy(*this);
    if (!deep) return root;
    std::vector<std::pair<const XmlNodeObject*, XmlNodeObject*>> work{{this, root}};
    while (!work.empty()) {
        auto [from, to] = work.back();
        work.pop_back();
        // The copies are fresh, so Index and Parent are set directly without Insert's checks; each
        // copy's childNodes is built once all its children are in.
        for (const XmlNodeObject* c : from->Children) {
            XmlNodeObject* k = copy(*c);
            k->Index = to->Children.size();
            to->Children.push_back(k);
            k->Parent = to;
            work.emplace_back(c, k);
        }
        to->SyncArray();
    }
    return root;
}

std::string XmlNodeObject::Markup(Runtime& rt) const {
    std::string out;
    // An explicit stack: entering a node writes its start, leaving it its end.
    struct Step {
        const XmlNodeObject* Node;
        size_t Next;
    };
    // Next is the next child to visit; 0 marks a node being entered.
    std::vector<Step> stack{{this, 0}};
    while (!stack.empty()) {
        Step& s = stack.back();
        const XmlNodeObject& n = *s.Node;
        const bool named = n.Type == ElementNode && !n.Name.IsNullish();
        if (s.Next == 0) {
            if (n.Type != ElementNode) {
                if (!n.NodeValue.IsNullish()) out += EscapeXml(rt.ToString(n.NodeValue));
                stack.pop_back();
                continue;
            }
            if (named) {
                out += '<';
                out += rt.ToString(n.Name);
                for (const auto& [name, v] : n.AttributeList(rt)) out += ' ' + name + "=\"" + EscapeXml(rt.ToString(v)) + '"';
                if (n.Children.empty()) {
                    out += " />";
                    stack.pop_back();
                    continue;
                }
                out += '>';
            }
        }
        if (s.Next < n.Children.size()) {
            const XmlNodeObject* child = n.Children[s.Next++];
            // push_back may move the stack's storage, so `s` must not be used again before the
            // loop restarts.
            stack.push_back({child, 0});
            continue;
        }
        // Example: <a><b/>t</a> writes "<a>", then "<b />", then "t", and on the visit with Next
        // == 2, "</a>".
        if (named) out += "</" + rt.ToString(n.Name) + '>';
        stack.pop_back();
    }
    return out;
}

std::vector<std::pair<std::string, Value>> XmlNodeObject::AttributeList(Runtime& rt) const {
    std::vector<std::pair<std::string, Value>> out;
    const auto& attrs = Attributes->Props.Entries();
    for (auto it = attrs.rbegin(); it != attrs.rend(); ++it)
        if (!(it->Flags & DontEnum)) out.emplace_back(it->Name, it->Getter ? rt.Get(Attributes, it->Name) : it->V);
    return out;
}

XmlNodeObject* AsNode(Object* o) {
    // Only the object's class decides, so a node whose prototype a script changed still converts.
    return o && o->Class() == ObjectClass::XmlNode ? static_cast<XmlNodeObject*>(o) : nullptr;
}

XmlNodeObject* AsNode(const Value& v) { return v.IsObject() ? AsNode(v.O) : nullptr; }

Object* NodePrototype(Runtime& rt) {
    const Value ctor = rt.Get(rt.Global(), "XMLNode");
    if (ctor.IsObject()) {
        const Value proto = rt.Get(ctor.O, "prototype");
        if (proto.IsObject()) return proto.O;
    }
    return rt.Protos.XmlNode;
}

}  // namespace qb::script::xml
