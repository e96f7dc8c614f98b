#pragma once
#include "flash/script/Object.h"

#include <string>
#include <vector>

namespace qb::script {

class ArrayObject;
class Runtime;

namespace xml {

enum NodeType : int { ElementNode = 1, TextNode = 3 };

// A node of an XML tree, which is also its script object. The tree lives
// here; childNodes is an array kept in step with it for scripts to read.
class XmlNodeObject : public Object {
public:
    using Object::Object;
    ObjectClass Class() const override { return ObjectClass::XmlNode; }
    void TraceRefs(Marker& m) override;

    // A node with its attributes object and childNodes array, its
    // prototype XMLNode's as the script sees it now.
    static XmlNodeObject* Make(Runtime& rt, int type, Value nameOrValue);
    static XmlNodeObject* Make(Runtime& rt, Object* proto, int type, Value nameOrValue);

    // False (and nothing changes) when `child` is this node or holds it (a
    // tree cannot contain itself) or is already its child. A child of
    // another parent leaves it first.
    bool Insert(XmlNodeObject* child, size_t at);
    bool Append(XmlNodeObject* child) { return Insert(child, Children.size()); }
    void Detach();
    void ClearChildren();
    // The next (+1) or previous (-1) child of this node's parent.
    XmlNodeObject* Sibling(int step) const;
    XmlNodeObject* Clone(Runtime& rt, bool deep) const;
    // The markup of this node and below; a document (an element without
    // a name) writes its children alone.
    std::string Markup(Runtime& rt) const;
    // The attributes in document order (a for-in loop's, newest first:
    // parsing sets them last to first), each with its value.
    std::vector<std::pair<std::string, Value>> AttributeList(Runtime& rt) const;

    int Type = ElementNode;
    Value Name = Value::Null();
    Value NodeValue = Value::Null();
    XmlNodeObject* Parent = nullptr;
    size_t Index = 0;  // its place among the parent's children
    std::vector<XmlNodeObject*> Children;
    ArrayObject* ChildArray = nullptr;
    Object* Attributes = nullptr;

private:
    void SyncArray();
    void Renumber(size_t from);
    void Markup(Runtime& rt, std::string& out, size_t depth) const;
};

// The node a value holds, if it holds one.
XmlNodeObject* AsNode(const Value& v);
XmlNodeObject* AsNode(Object* o);
// XMLNode.prototype as the script has left it.
Object* NodePrototype(Runtime& rt);

}  // namespace xml
}  // namespace qb::script
