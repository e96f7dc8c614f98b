/*
 * Runs a movie's action bytecode. RunFrameCode and RunFunction each build an Activation, set its
 * code, scope chain, target clip and registers, install a Restore guard for the runtime's running
 * function and acting clip, and call Run. Run steps through the actions (a one-byte code, followed
 * by a two-byte length and a payload when the high bit is set), and Do executes each one on a
 * value stack. With and try recurse through Block over sub-ranges of the same code. Names resolve
 * through Scope objects made on the heap, and paths resolve through the faces of clips.
 */
#include "flash/script/Interpreter.h"

#include "flash/movie/Clip.h"
#include "flash/movie/Movie.h"
#include "flash/script/ClipObject.h"
#include "flash/script/Runtime.h"
#include "flash/swf/Reader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

namespace qb::script {

namespace {

// Push aborts the script once the stack holds this many values.
constexpr size_t kMaxStack = 1 << 16;
// A pushed string longer than this is cut to this many bytes.
constexpr size_t kMaxString = 1 << 24;
// Block aborts once with and try blocks nest deeper than this.
constexpr int kMaxBlockNesting = 64;
// PopArgs and object initialisation read at most this many entries, whatever count the script
// pushed.
constexpr size_t kMaxArgs = 1 << 16;
// The two frame-loaded checks treat any frame above this as not loaded.
constexpr int kMaxFrame = 16000;

// A single run of bytecode, either a frame script or a function call. It is a Holder registered
// through hold_, so its stack, registers and returned string count toward the heap budget while it
// lives. Its public fields are set by the two entry functions before Run is called.
class Activation : public Holder {
public:
    // v_ is the movie's version or minVersion, whichever is higher. RunFunction passes 5, so
    // function bodies follow the fifth version's rules.
    explicit Activation(Runtime& rt, int minVersion = 0)
        : rt_(rt), v_(std::max(rt.Version(), minVersion)), hold_(rt.Objects(), *this) {}

    // The count uses the capacity of the stack and registers, not their size, so reserved but
    // empty slots still count. The heap bytes of every string in them are added on top.
    size_t HeldBytes() const override {
        size_t n = (stack_.capacity() + regs.capacity()) * sizeof(Value) + HeapBytes(ret.S);
        for (const Value& v : stack_) n += HeapBytes(v.S);
        for (const Value& v : regs) n += HeapBytes(v.S);
        return n;
    }

    Runtime& rt_;
    int v_;
    // The bytes being run. Range, Jump and SkipActions never move pc_ past its size. A function's
    // body is a subspan of the code that defined it.
    std::span<const uint8_t> code;
    // The innermost scope. Lookups walk Parent links outward to the global scope.
    Scope* chain = nullptr;
    Object* self = nullptr;
    // The object where super starts. Without it, SuperObj falls back to self's Proto.
    Object* home = nullptr;
    FunctionObject* callee = nullptr;
    // Points at the caller's vector. Only RunFunction sets it, and that vector must outlive Run.
    const std::vector<Value>* args = nullptr;
    std::vector<Value> regs;
    // The constant pool set by the most recent pool action. It is shared with every function
    // defined while it is current.
    std::shared_ptr<const std::vector<std::string>> pool;
    // base is the clip the code belongs to. target is the clip that timeline actions and relative
    // paths act on, and SetTarget resets it to base when given nothing.
    std::shared_ptr<movie::DisplayObject> base, target;
    // Built on first use of the name `arguments`, or preloaded by RunFunction.
    Object* arguments = nullptr;
    // The function that was running when this one was called, or null.
    FunctionObject* caller = nullptr;
    bool inFunction = false;
    // Filled by the return action. RunFunction hands it back to its caller.
    Value ret;

    // Runs the whole code from its first byte until it ends, returns or throws.
    void Run() { Range(0, code.size()); }

private:
    Heap::Hold hold_;
    std::vector<Value> stack_;
    // The offset of the next action within code.
    size_t pc_ = 0;
    // Set by the return action. It stops every enclosing Range, so nested blocks unwind without
    // throwing.
    bool returned_ = false;
    // The current Block depth, checked against kMaxBlockNesting.
    int nesting_ = 0;

    // An empty stack pops undefined instead of failing, so a script that pops too much keeps
    // running.
    Value Pop() {
        if (stack_.empty()) return Value{};
        Value v = std::move(stack_.back());
        stack_.pop_back();
        return v;
    }
    void Push(Value v) {
        // Each pushed string is charged twice: to the heap's budget and to the movie's script-work
        // allowance. Exhausting either one ends the script with an exception.
        if (stack_.size() >= kMaxStack) throw ScriptAbort("stack overflow");
        if (v.IsString()) {
            if (v.S.size() > kMaxString) v.S.resize(kMaxString);
            // Strings are copied wherever they go: each one a script handles
            // is charged, so copies kept anywhere are measured in time.
            if (const size_t bytes = HeapBytes(v.S)) {
                rt_.Objects().Reserve(bytes);
                if (!rt_.GetMovie().TakeScriptWork(bytes))
                    throw ScriptAbort("A script in this movie is causing the player to run slowly");
            }
        }
        stack_.push_back(std::move(v));
    }
    // Before version 5, booleans are pushed as the numbers 1 and 0.
    void PushBool(bool b) { Push(v_ < 5 ? Value::Num(b ? 1 : 0) : Value::Bool(b)); }
    double PopNum() { return rt_.ToNumber(Pop()); }
    std::string PopStr() { return rt_.ToString(Pop()); }
    // A count that is NaN, zero or negative yields no arguments. Otherwise the count is truncated
    // and capped, and values are popped with the top of the stack first, stopping early if the
    // stack empties. For example, a count of 2.7 pops two values.
    std::vector<Value> PopArgs() {
        const double n = PopNum();
        std::vector<Value> out;
        if (!(n > 0)) return out;
        const size_t count = static_cast<size_t>(std::min(n, static_cast<double>(kMaxArgs)));
        for (size_t i = 0; i < count && !stack_.empty(); ++i) out.push_back(Pop());
        return out;
    }

    // Returns null when the target was removed or is not a clip, so timeline actions then do
    // nothing.
    movie::Clip* TargetClip() const {
        return target && !target->Removed ? target->AsClip() : nullptr;
    }
    Object* TargetFace() {
        if (target) return rt_.Face(*target);
        return rt_.Face(rt_.GetMovie().Root());
    }
    // Inside a function, `this` is self even when self is null. Outside a function, a null self
    // falls back to the target's face.
    Value ThisValue() {
        if (inFunction) return Value::Obj(self);
        return Value::Obj(self ? self : TargetFace());
    }

    // Scopes.
    Object* Holder(Scope* s) { return s->Holder; }
    // Rebuilds the chain with the Target scope's holder replaced by face. Scopes inside the Target
    // scope are copied and scopes outside it are shared. For example, With(x) → Target(clip) →
    // Global becomes a new With(x) → a new Target(face) → the same Global. Because nothing is
    // changed in place, chains already captured as function closures are left as they were.
    Scope* WithNewTarget(Scope* s, Object* face) {
        if (!s) return nullptr;
        if (s->K == Scope::Kind::Target) return rt_.Objects().Make<Scope>(Scope::Kind::Target, face, s->Parent);
        return rt_.Objects().Make<Scope>(s->K, s->Holder, WithNewTarget(s->Parent, face));
    }
    // A null target falls back to base. The chain is rebuilt so that unqualified names follow the
    // new target.
    void SetTarget(std::shared_ptr<movie::DisplayObject> t) {
        target = t ? t : base;
        chain = WithNewTarget(chain, TargetFace());
    }

    // Built once per activation from the call's arguments, with non-enumerable callee and caller
    // properties. Without args, the array is empty.
    Object* ArgumentsObject() {
        if (!arguments) {
            ArrayObject* a = rt_.NewArray(args ? *args : std::vector<Value>{});
            Property& c = a->Props.Insert("callee");
            c.V = Value::Obj(callee);
            c.Flags = DontEnum;
            Property& k = a->Props.Insert("caller");
            k.V = caller ? Value::Obj(caller) : Value::Null();
            k.Flags = DontEnum;
            arguments = a;
        }
        return arguments;
    }
    // Makes a new SuperObject every time super is named.
    Object* SuperObj() {
        Object* h = home ? home : (self ? self->Proto : nullptr);
        return rt_.Objects().Make<SuperObject>(self, h);
    }

    // A plain name through the scope chain; `holder` gets the object it
    // was found on.
    bool LookupName(const std::string& name, Value& out, Object** holder = nullptr) {
        // The special names are checked before the scope chain, so a variable named this is never
        // read through here.
        if (SameName(v_, name, "this")) {
            out = ThisValue();
            return true;
        }
        // `arguments` and `super` exist only inside functions, and not inside a second-form
        // function whose flags suppress them.
        if (inFunction && SameName(v_, name, "arguments") && !(callee && callee->Second && (callee->Flags & SuppressArguments))) {
            // A local of that name wins.
            if (chain && chain->K == Scope::Kind::Local && chain->Holder->Props.Find(name)) {
                out = chain->Holder->Props.Find(name)->V;
                return true;
            }
            out = Value::Obj(ArgumentsObject());
            return true;
        }
        if (inFunction && SameName(v_, name, "super") && !(callee && callee->Second && (callee->Flags & SuppressSuper))) {
            out = Value::Obj(SuperObj());
            return true;
        }
        // Each scope's holder is asked in turn, innermost first. The first holder that has the
        // name supplies the value and becomes *holder.
        for (Scope* s = chain; s; s = s->Parent) {
            Object* h = Holder(s);
            if (rt_.Lookup(h, name, out)) {
                if (holder) *holder = h;
                return true;
            }
        }
        // `_global` resolves only from version 6 on, and only when no scope holds that name.
        if (v_ >= 6 && SameName(v_, name, "_global")) {
            out = Value::Obj(rt_.Global());
            return true;
        }
        // Every `_levelN` name counts as found. Only `_level0` gives the root's face; any other
        // level gives undefined.
        if (name.size() > 6 && SameName(v_, name.substr(0, 6), "_level")) {
            if (name.substr(6) == "0") out = rt_.FaceValue(&rt_.GetMovie().Root());
            else out = Value{};
            return true;
        }
        out = Value{};
        return false;
    }

    // "a.b.c", "/a/b", "../x", "_root.a": an object (usually a clip).
    Value ResolvePathValue(const std::string& path) {
        // A leading slash starts at the root and follows members only. Otherwise the walk starts
        // from the target: the first segment is looked up as a variable and later segments are
        // read as members. Segments are split at '/', '.' or ':', and '..' steps to _parent. For
        // example, '../x' from clip c reads c's _parent and then x on it. Any step that yields a
        // non-object makes the whole result undefined.
        Value cur;
        size_t i = 0;
        if (!path.empty() && path[0] == '/') {
            cur = rt_.FaceValue(&rt_.GetMovie().Root());
            i = 1;
        } else {
            cur = Value::Obj(TargetFace());
            bool first = true;
            while (i < path.size()) {
                size_t j = path.find_first_of("/.:", i);
                // A '..' is taken as one segment even though '.' is also a separator, so j is
                // placed just after both dots.
                if (path.compare(i, 2, "..") == 0) j = i + 2;
                if (j == std::string::npos) j = path.size();
                const std::string seg = path.substr(i, j - i);
                if (seg == "..") {
                    cur = rt_.GetMember(cur, "_parent");
                } else if (!seg.empty()) {
                    if (first) {
                        if (!LookupName(seg, cur)) return Value{};
                    } else {
                        cur = rt_.GetMember(cur, seg);
                    }
                }
                first = false;
                if (!cur.IsObject()) return Value{};
                // Steps over the separator that ended the segment. At the end of the string, i
                // stops at the size.
                i = j + (j < path.size() ? 1 : 0);
            }
            return cur;
        }
        // Root-relative walk. It stops as soon as cur is no longer an object.
        while (i < path.size() && cur.IsObject()) {
            size_t j = path.find_first_of("/.:", i);
            if (path.compare(i, 2, "..") == 0) j = i + 2;
            if (j == std::string::npos) j = path.size();
            const std::string seg = path.substr(i, j - i);
            if (seg == "..") cur = rt_.GetMember(cur, "_parent");
            else if (!seg.empty()) cur = rt_.GetMember(cur, seg);
            i = j + (j < path.size() ? 1 : 0);
        }
        return cur.IsObject() ? cur : Value{};
    }

    // Splits "path:var" or "path.var"; false when the name is plain.
    static bool SplitPath(const std::string& name, std::string& path, std::string& var) {
        // The last colon wins. Failing that, the last dot counts only if it is not at the start
        // and not preceded by another dot. So 'a.b.c' splits into path 'a.b' and var 'c', while
        // '../x' has no usable dot and, because it contains a slash, becomes a whole path with an
        // empty var.
        const size_t colon = name.rfind(':');
        size_t cut = colon;
        if (cut == std::string::npos) {
            const size_t dot = name.rfind('.');
            if (dot != std::string::npos && dot > 0 && name[dot - 1] != '.') cut = dot;
        }
        if (cut == std::string::npos) {
            if (name.find('/') == std::string::npos) return false;
            path = name;
            var.clear();
            return true;
        }
        path = name.substr(0, cut);
        var = name.substr(cut + 1);
        return true;
    }

    // Tries a plain lookup first, so a name containing dots or colons still reads a variable of
    // exactly that name if one exists. A name like ':x' has an empty path and reads x on the root.
    Value GetVariable(const std::string& name) {
        std::string path, var;
        Value out;
        if (LookupName(name, out)) return out;
        if (!SplitPath(name, path, var)) return Value{};
        Value owner = path.empty() ? rt_.FaceValue(&rt_.GetMovie().Root()) : ResolvePathValue(path);
        if (!owner.IsObject()) return Value{};
        // With no variable part, such as '/a/b', the resolved object itself is the result.
        return var.empty() ? owner : rt_.GetMember(owner, var);
    }

    // A path with a variable part sets that member on whatever the path resolves to, and does
    // nothing if it resolves to no object. A plain name, or a slash path without a variable part,
    // goes to the first scope (innermost first) that is a Target or Global scope or already has
    // the name. An undeclared name therefore lands on the target's face rather than in locals or a
    // with-object.
    void SetVariable(const std::string& name, Value value) {
        std::string path, var;
        if (SplitPath(name, path, var) && !var.empty()) {
            Value owner = path.empty() ? rt_.FaceValue(&rt_.GetMovie().Root()) : ResolvePathValue(path);
            if (owner.IsObject()) rt_.Set(owner.O, var, std::move(value));
            return;
        }
        for (Scope* s = chain; s; s = s->Parent) {
            Object* h = Holder(s);
            if (s->K == Scope::Kind::Target || s->K == Scope::Kind::Global || rt_.Has(h, name)) {
                rt_.Set(h, name, std::move(value));
                return;
            }
        }
    }

    // Stores in the nearest Local or Target scope. A locals object gets the value written directly
    // into its property table; a Target holder is set through the runtime.
    void DefineLocal(const std::string& name, Value value) {
        for (Scope* s = chain; s; s = s->Parent)
            if (s->K == Scope::Kind::Local || s->K == Scope::Kind::Target) {
                if (s->K == Scope::Kind::Local) s->Holder->Props.Insert(name).V = std::move(value);
                else rt_.Set(s->Holder, name, std::move(value));
                return;
            }
    }

    // An out-of-range index gives null, and callers then skip the read or write.
    Value* Register(uint8_t index) { return index < regs.size() ? &regs[index] : nullptr; }

    // Skips n whole actions, as the frame-loaded checks require. A length that runs past the code
    // ends the code.
    void SkipActions(int n) {
        for (int i = 0; i < n && pc_ < code.size(); ++i) {
            const uint8_t op = code[pc_++];
            if (op & 0x80) {
                if (pc_ + 2 > code.size()) {
                    pc_ = code.size();
                    return;
                }
                // The length is two bytes, low byte first, followed by that many payload bytes.
                pc_ += 2 + (code[pc_] | code[pc_ + 1] << 8);
            }
        }
        pc_ = std::min(pc_, code.size());
    }

    // The offset counts from the end of the jump action. A destination before the start or past
    // the end ends the code. For example, pc_ 10 with offset -20 gives -10, so pc_ becomes
    // code.size().
    void Jump(int16_t offset) {
        const int64_t to = static_cast<int64_t>(pc_) + offset;
        pc_ = to < 0 || to > static_cast<int64_t>(code.size()) ? code.size() : static_cast<size_t>(to);
    }

    // Runs while pc_ stays within [start, end). A jump outside the range leaves the loop, which is
    // how a block ends when a jump leaves it. Every action first takes a step from the movie's
    // allowance, and running out aborts the script.
    void Range(size_t start, size_t end) {
        pc_ = start;
        auto& movie = rt_.GetMovie();
        while (!returned_ && pc_ >= start && pc_ < end) {
            if (!movie.TakeScriptStep()) throw ScriptAbort("A script in this movie is causing the player to run slowly");
            const uint8_t op = code[pc_++];
            // A zero action ends the whole code, not just the current block.
            if (op == 0) {
                pc_ = code.size();
                return;
            }
            std::span<const uint8_t> data;
            if (op & 0x80) {
                if (pc_ + 2 > code.size()) {
                    pc_ = code.size();
                    return;
                }
                const size_t len = code[pc_] | code[pc_ + 1] << 8;
                pc_ += 2;
                // A payload reaching past the code ends the code rather than reading out of
                // bounds.
                if (pc_ + len > code.size()) {
                    pc_ = code.size();
                    return;
                }
                data = code.subspan(pc_, len);
                pc_ += len;
            }
            Do(op, data);
        }
    }

    // A nested block (with, try): runs [start, end) and leaves pc_ where
    // it went; a jump out of the block ends it.
    void Block(size_t start, size_t end) {
        // Leave decrements the depth on every exit, including when an exception escapes the block.
        if (++nesting_ > kMaxBlockNesting) throw ScriptAbort("blocks nested too deeply");
        struct Leave {
            int& n;
            ~Leave() { --n; }
        } leave{nesting_};
        Range(start, std::min(end, code.size()));
    }

    // second selects the later form, which also reads a register count and flags, and gives each
    // parameter a register number. Register 0 means the parameter becomes a named local.
    void DefineFunction(bool second, swf::Reader& r) {
        auto* fn = rt_.Objects().Make<FunctionObject>(rt_.Protos.Function);
        fn->Name = r.String();
        const uint16_t params = r.U16();
        fn->Second = second;
        if (second) {
            fn->RegisterCount = r.U8();
            fn->Flags = r.U16();
        }
        for (uint16_t i = 0; i < params && !r.AtEnd(); ++i) {
            const uint8_t reg = second ? r.U8() : 0;
            fn->Params.emplace_back(reg, r.String());
        }
        // The body follows the definition and never runs where it stands.
        const size_t size = std::min<size_t>(r.U16(), code.size() - pc_);
        fn->Code = code.subspan(pc_, size);
        pc_ += size;
        // The function captures the current chain, pool and base, so its body later resolves
        // names, constants and paths as they are here.
        fn->Closure = chain;
        fn->Constants = pool;
        fn->Base = base;
        rt_.GivePrototype(fn);
        // An anonymous function is pushed as a value; a named one is defined as a local.
        if (fn->Name.empty()) Push(Value::Obj(fn));
        else DefineLocal(fn->Name, Value::Obj(fn));
    }

    // Flag bit 0x01 means a catch block, 0x02 a finally block, and 0x04 that the caught value goes
    // to a register instead of a named variable. The try, catch and finally blocks follow the
    // action back to back, so each start is the previous start plus a size.
    void Try(swf::Reader& r) {
        const uint8_t flags = r.U8();
        const size_t trySize = r.U16(), catchSize = r.U16(), finallySize = r.U16();
        std::string catchName;
        uint8_t catchReg = 0;
        const bool inRegister = flags & 0x04;
        if (inRegister) catchReg = r.U8();
        else catchName = r.String();
        const size_t tryStart = pc_, catchStart = tryStart + trySize, finallyStart = catchStart + catchSize,
                     end = finallyStart + finallySize;
        // Holds a throw that must be rethrown once any finally block has run.
        std::optional<ScriptThrow> pending;
        try {
            Block(tryStart, catchStart);
        } catch (const ScriptThrow& t) {
            if (flags & 0x01) {
                if (inRegister) {
                    // If the register index is out of range, the caught value is dropped.
                    if (Value* reg = Register(catchReg)) *reg = t.V;
                } else {
                    DefineLocal(catchName, t.V);
                }
                try {
                    Block(catchStart, finallyStart);
                } catch (const ScriptThrow& again) {
                    pending = again;
                }
            } else {
                pending = t;
            }
        }
        // Decides where to continue after finally. If try or catch ran off its end, or a throw is
        // pending, execution goes past all the blocks; otherwise it goes to wherever a jump out
        // left pc_. For example, a try that ends normally leaves pc_ at catchStart, so resume
        // becomes end and the catch body is skipped.
        size_t resume = pc_;
        if (resume == catchStart || resume == finallyStart || pending) resume = end;
        if (flags & 0x02) {
            // Saves and clears the return state so the finally block runs even after a return. The
            // earlier return then stands unless finally returns itself.
            const bool wasReturned = returned_;
            Value r2 = ret;
            returned_ = false;
            Block(finallyStart, end);
            if (returned_) pending.reset();  // a return in finally wins
            else {
                returned_ = wasReturned;
                ret = std::move(r2);
                // If finally ran to its end, execution continues at resume. If finally jumped out,
                // its jump wins.
                if (pc_ == end) pc_ = resume;
            }
        } else {
            pc_ = resume;
        }
        if (pending) throw *pending;
    }

    // A value that converts to no object skips the whole body. The with-scope is innermost only
    // for the body, and the old chain is put back on every exit, including exceptions.
    void With(swf::Reader& r) {
        const size_t size = r.U16();
        const Value obj = Pop();
        const size_t start = pc_, end = std::min(pc_ + size, code.size());
        Object* o = rt_.ToObject(obj);
        if (!o) {
            pc_ = end;
            return;
        }
        Scope* saved = chain;
        chain = rt_.Objects().Make<Scope>(Scope::Kind::With, o, chain);
        try {
            Block(start, end);
        } catch (...) {
            chain = saved;
            throw;
        }
        chain = saved;
    }

    void Enumerate(const Value& obj) {
        // Null is pushed first, so it ends up below the keys and marks where they end.
        Push(Value::Null());
        Object* o = obj.IsObject() ? obj.O : nullptr;
        if (!o) return;
        for (auto& k : rt_.Keys(o)) Push(Value::Str(k));
    }

    // Both operands off the stack, converted left first (valueOf may trace).
    std::pair<double, double> PopNums() {
        // The right operand is on top of the stack, so it is popped first.
        const Value vb = Pop(), va = Pop();
        const double a = rt_.ToNumber(va);
        const double b = rt_.ToNumber(vb);
        return {a, b};
    }
    std::pair<std::string, std::string> PopStrs() {
        const Value vb = Pop(), va = Pop();
        std::string a = rt_.ToString(va);
        std::string b = rt_.ToString(vb);
        return {std::move(a), std::move(b)};
    }

    // Applies fn to the two popped numbers, left first, and pushes the result.
    void Binary(double (*fn)(double, double)) {
        const auto [a, b] = PopNums();
        Push(Value::Num(fn(a, b)));
    }

    // Yields undefined when either side is NaN, and false when a side stays a non-clip object
    // after ToPrimitive. Strings are compared as strings only when both sides are strings;
    // otherwise both convert to numbers. For example, '10' and 9 compare as 10 < 9, which is
    // false.
    Value Less(const Value& a, const Value& b) {
        // An object whose valueOf gives an object compares as false.
        const Value pa = rt_.ToPrimitive(a);
        if (pa.IsObject() && pa.O->Class() != ObjectClass::Clip) return Value::Bool(false);
        const Value pb = rt_.ToPrimitive(b);
        if (pb.IsObject() && pb.O->Class() != ObjectClass::Clip) return Value::Bool(false);
        if (pa.IsString() && pb.IsString()) return Value::Bool(StringLess(pa.S, pb.S));
        const double x = rt_.ToNumber(pa), y = rt_.ToNumber(pb);
        if (std::isnan(x) || std::isnan(y)) return Value{};
        return Value::Bool(x < y);
    }

    // Accepts a display-object value or a path. An empty path means the current target. Otherwise
    // the path is resolved as a value, then through rt_.ResolveTarget relative to base. The result
    // is null when nothing matches.
    std::shared_ptr<movie::DisplayObject> TargetOf(const Value& v) {
        if (auto d = rt_.DisplayOf(v)) return d;
        const std::string path = rt_.ToString(v);
        if (path.empty()) return target;
        Value found = ResolvePathValue(path);
        if (auto d = rt_.DisplayOf(found)) return d;
        return base ? rt_.ResolveTarget(path, *base) : nullptr;
    }

    void Do(uint8_t op, std::span<const uint8_t> data) {
        swf::Reader r(data);
        // t is null when the target is removed or not a clip, so timeline actions do nothing then.
        movie::Clip* t = TargetClip();
        switch (op) {
            // The timeline.
            case 0x04: if (t) t->Goto(t->CurrentFrame() + 1, false); break;
            case 0x05: if (t) t->Goto(t->CurrentFrame() - 1, false); break;
            case 0x06: if (t) t->SetPlaying(true); break;
            case 0x07: if (t) t->SetPlaying(false); break;
            case 0x08: break;  // toggleQuality
            case 0x09: rt_.GetMovie().StopSounds(); rt_.ForgetSounds(nullptr); break;
            // The stored frame index is zero-based, and GotoFrame is given that index plus one.
            case 0x81: { const int f = r.U16(); if (t) GotoFrame(rt_, *t, Value::Num(f + 1), false); break; }
            case 0x8C: {
                const std::string label = r.String();
                if (t) {
                    // FindLabel yields 0 for an unknown label, in which case nothing happens.
                    const int f = t->Timeline().FindLabel(label);
                    if (f) t->Goto(f, false);
                }
                break;
            }
            case 0x9F: {
                const uint8_t flags = r.U8();
                // Bit 0x02 means a bias follows in the payload. Bit 0x01 is passed on to GotoFrame
                // as its flag.
                const int bias = (flags & 0x02) ? r.U16() : 0;
                // The action reads a number as the text it prints as.
                const Value frame = Pop();
                if (t) GotoFrame(rt_, *t, frame.IsNumber() ? Value::Str(rt_.ToString(frame)) : frame, flags & 0x01, bias);
                break;
            }
            case 0x8B: {
                const std::string path = r.String();
                // An empty path returns the target to base.
                SetTarget(path.empty() ? base : TargetOf(Value::Str(path)));
                break;
            }
            case 0x20: {
                const Value v = Pop();
                SetTarget(TargetOf(v));
                break;
            }
            // The whole movie is loaded before it plays, so every frame
            // counts as loaded, up to the player's limit of 16000.
            case 0x8A: {
                const int frame = r.U16();
                const uint8_t skip = r.U8();
                // skip counts actions, not bytes. They are skipped when there is no target clip or
                // the frame is past kMaxFrame.
                if (!t || frame > kMaxFrame) SkipActions(skip);
                break;
            }
            case 0x8D: {
                const uint8_t skip = r.U8();
                const double frame = PopNum();
                // A NaN frame fails the <= test, so it skips as well.
                if (!t || !(frame <= kMaxFrame)) SkipActions(skip);
                break;
            }
            case 0x83: break;                   // getURL
            case 0x9A: {  // getURL2: target, then URL
                const uint8_t flags = r.U8();
                const Value where = Pop();
                const Value url = Pop();
                // loadVariables and loadVariablesNum; loading movies and
                // opening pages are not done here.
                if (flags & 0x80) {
                    // Variables are loaded only into a clip that is still present, and the request
                    // is queued against the clip's face.
                    auto d = TargetOf(where);
                    if (d && d->AsClip() && !d->Removed)
                        rt_.QueueLoad(rt_.Face(*d), rt_.ToString(url), Runtime::LoadKind::ClipVariables);
                }
                break;
            }
            case 0x9E: {                        // call: a frame's scripts, now
                const Value frame = Pop();
                CallFrame(frame);
                break;
            }
            case 0x27: {  // startDrag: target, lock, whether bounded, then bottom, right, top, left
                // The lock and bounds flag are popped even when the target is missing, which keeps
                // the stack balanced.
                const auto dragged = TargetOf(Pop());
                const bool lock = rt_.ToBool(Pop());
                std::optional<movie::InputRouter::Bounds> bounds;
                if (rt_.ToBool(Pop())) {
                    const double bottom = PopNum(), right = PopNum(), top = PopNum(), left = PopNum();
                    // The popped edges are multiplied by 20 before being handed to the input
                    // router.
                    bounds = movie::InputRouter::Bounds{left * 20, top * 20, right * 20, bottom * 20};
                }
                if (dragged) rt_.GetMovie().Input().StartDrag(dragged, lock, bounds);
                break;
            }
            case 0x28: rt_.GetMovie().Input().StopDrag(); break;  // endDrag

            // The stack.
            case 0x96: {
                // Reads typed values until the payload ends. An unknown type ends the action
                // immediately, dropping anything after it.
                while (!r.AtEnd() && !r.Overrun()) {
                    const uint8_t type = r.U8();
                    switch (type) {
                        case 0: Push(Value::Str(r.String())); break;
                        case 1: Push(Value::Num(r.F32())); break;
                        case 2: Push(Value::Null()); break;
                        case 3: Push(Value{}); break;
                        // An out-of-range register pushes undefined.
                        case 4: { const Value* reg = Register(r.U8()); Push(reg ? *reg : Value{}); break; }
                        case 5: Push(Value::Bool(r.U8() != 0)); break;
                        case 6: Push(Value::Num(r.F64())); break;
                        case 7: Push(Value::Num(r.S32())); break;
                        case 8:
                        case 9: {
                            // Type 8 reads a one-byte pool index and type 9 a two-byte one. An
                            // index outside the pool pushes undefined.
                            const size_t i = type == 8 ? r.U8() : r.U16();
                            Push(pool && i < pool->size() ? Value::Str((*pool)[i]) : Value{});
                            break;
                        }
                        default: return;
                    }
                }
                break;
            }
            case 0x17: Pop(); break;
            case 0x4C: { Value top = stack_.empty() ? Value{} : stack_.back(); Push(std::move(top)); break; }
            case 0x4D: { Value b = Pop(), a = Pop(); Push(std::move(b)); Push(std::move(a)); break; }
            case 0x87: {
                const uint8_t i = r.U8();
                // Stores the top value without popping it; an empty stack stores undefined.
                if (Value* reg = Register(i)) *reg = stack_.empty() ? Value{} : stack_.back();
                break;
            }
            case 0x88: {
                // A fresh vector is made each time, so functions defined under the old pool keep
                // that pool.
                auto p = std::make_shared<std::vector<std::string>>();
                const uint16_t n = r.U16();
                for (uint16_t i = 0; i < n && !r.AtEnd(); ++i) p->push_back(r.String());
                pool = std::move(p);
                break;
            }
            case 0x99: Jump(r.S16()); break;
            // Pops the condition and jumps only when it converts to true.
            case 0x9D: { const int16_t off = r.S16(); if (rt_.ToBool(Pop())) Jump(off); break; }

            // Arithmetic of the fourth version: numbers only.
            case 0x0A: Binary([](double a, double b) { return a + b; }); break;
            case 0x0B: Binary([](double a, double b) { return a - b; }); break;
            case 0x0C: Binary([](double a, double b) { return a * b; }); break;
            case 0x0D: {
                const auto [a, b] = PopNums();
                // Before version 5, division by zero pushes the string #ERROR#.
                if (b == 0 && v_ < 5) Push(Value::Str("#ERROR#"));
                else Push(Value::Num(a / b));
                break;
            }
            case 0x0E: {  // unlike the others, the right side converts first
                const double b = PopNum(), a = PopNum();
                PushBool(a == b);
                break;
            }
            case 0x0F: { const auto [a, b] = PopNums(); PushBool(a < b); break; }
            // Both sides are always popped and converted; there is no short-circuit.
            case 0x10: { const bool b = rt_.ToBool(Pop()), a = rt_.ToBool(Pop()); PushBool(a && b); break; }
            case 0x11: { const bool b = rt_.ToBool(Pop()), a = rt_.ToBool(Pop()); PushBool(a || b); break; }
            case 0x12: PushBool(!rt_.ToBool(Pop())); break;
            case 0x13: { const auto [a, b] = PopStrs(); PushBool(a == b); break; }
            case 0x29: { const auto [a, b] = PopStrs(); PushBool(StringLess(a, b)); break; }
            case 0x68: { const auto [a, b] = PopStrs(); PushBool(StringLess(b, a)); break; }
            case 0x14:
            // Pushes the length in bytes of the converted string.
            case 0x31: Push(Value::Num(static_cast<double>(PopStr().size()))); break;
            case 0x21: { const auto [a, b] = PopStrs(); Push(Value::Str(a + b)); break; }
            case 0x15:
            case 0x35: {
                // The count is on top, then the index, then the string. The index is 1-based and
                // clamped into the string, and a negative count takes the rest. For example,
                // 'hello' with index 2 and count 3 gives at 1 and 'ell'. NaN in either number
                // gives the empty string.
                const double count = PopNum(), index = PopNum();
                const std::string s = PopStr();
                if (std::isnan(index) || std::isnan(count)) { Push(Value::Str("")); break; }
                const size_t at = static_cast<size_t>(std::clamp(index - 1, 0.0, static_cast<double>(s.size())));
                const size_t n = count < 0 ? s.size() : static_cast<size_t>(std::min(count, 1e9));
                Push(Value::Str(s.substr(at, n)));
                break;
            }
            case 0x18: Push(Value::Num(ToInt32(PopNum()))); break;
            case 0x30: {
                const double n = PopNum();
                // The limit is truncated and clamped to [0, 2147483647]. A limit that is nonfinite
                // or not positive gives 0. For example, 10 gives a whole number from 0 to 9.
                const double top = std::isfinite(n) ? std::clamp(std::trunc(n), 0.0, 2147483647.0) : 0;
                Push(Value::Num(top > 0 ? std::floor(std::uniform_real_distribution<double>(0, 1)(rt_.Random()) * top) : 0));
                break;
            }
            case 0x32:
            case 0x36: {
                const std::string s = PopStr();
                // Pushes the value of the first byte, or 0 for an empty string.
                Push(Value::Num(s.empty() ? 0 : static_cast<unsigned char>(s[0])));
                break;
            }
            case 0x33:
            // The number is reduced to its low 16 bits and that code is passed to Utf8.
            case 0x37: Push(Value::Str(Utf8(ToUint32(PopNum()) & 0xFFFF))); break;
            case 0x34: {
                const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
                // Milliseconds on the steady clock since the movie's recorded start.
                Push(Value::Num(static_cast<double>(static_cast<uint64_t>(now) - rt_.GetMovie().StartMillis())));
                break;
            }
            case 0x26: {
                const Value v = Pop();
                // Undefined is traced as the word undefined, whatever ToString would give.
                rt_.Trace(v.IsUndefined() ? "undefined" : rt_.ToString(v));
                break;
            }

            // The fifth version's typed operators.
            case 0x47: {
                // The right side converts first: its valueOf runs first.
                const Value rb = Pop(), ra = Pop();
                const Value b = rt_.ToPrimitive(rb, true);
                const Value a = rt_.ToPrimitive(ra, true);
                // Concatenates when either primitive is a string; otherwise adds the two numbers.
                if (a.IsString() || b.IsString()) Push(Value::Str(rt_.ToString(a) + rt_.ToString(b)));
                else Push(Value::Num(rt_.ToNumber(a) + rt_.ToNumber(b)));
                break;
            }
            case 0x48: { const Value b = Pop(), a = Pop(); Push(Less(a, b)); break; }
            // Greater-than reuses Less with the operands swapped, so NaN again yields undefined.
            case 0x67: { const Value b = Pop(), a = Pop(); Push(Less(b, a)); break; }
            case 0x49: { const Value b = Pop(), a = Pop(); Push(Value::Bool(rt_.LooseEquals(a, b))); break; }
            case 0x66: { const Value b = Pop(), a = Pop(); Push(Value::Bool(rt_.StrictEquals(a, b))); break; }
            // Uses fmod, so the result takes the sign of the left operand.
            case 0x3F: Binary([](double a, double b) { return std::fmod(a, b); }); break;
            case 0x50: Push(Value::Num(PopNum() + 1)); break;
            case 0x51: Push(Value::Num(PopNum() - 1)); break;
            case 0x60: case 0x61: case 0x62: case 0x63: case 0x64: case 0x65: {
                const auto [a, b] = PopNums();
                // Both operands are converted to 32-bit integers, and shift counts use only their
                // low five bits. For example, 1 shifted left by 33 shifts by 1 and gives 2.
                const int32_t x = ToInt32(a), y = ToInt32(b);
                double out = 0;
                switch (op) {
                    case 0x60: out = x & y; break;
                    case 0x61: out = x | y; break;
                    case 0x62: out = x ^ y; break;
                    // The left shift goes through uint32_t so bits pushed past the top are
                    // dropped, and the result is then read back as signed.
                    case 0x63: out = static_cast<int32_t>(static_cast<uint32_t>(x) << (y & 31)); break;
                    case 0x64: out = x >> (y & 31); break;
                    // The unsigned right shift always gives a non-negative result.
                    default: out = static_cast<uint32_t>(x) >> (y & 31); break;
                }
                Push(Value::Num(out));
                break;
            }
            case 0x44: Push(Value::Str(rt_.TypeOf(Pop()))); break;
            case 0x4A: Push(Value::Num(PopNum())); break;
            case 0x4B: Push(Value::Str(PopStr())); break;
            case 0x45: {
                const auto d = rt_.DisplayOf(Pop());
                // Pushes the display object's path, or undefined for anything that is not a
                // display object.
                Push(d ? Value::Str(d->Path()) : Value{});
                break;
            }

            // Variables and members.
            case 0x1C: Push(GetVariable(PopStr())); break;
            // The value is on top of the stack, with the name beneath it.
            case 0x1D: { Value value = Pop(); SetVariable(PopStr(), std::move(value)); break; }
            case 0x3C: { Value value = Pop(); DefineLocal(PopStr(), std::move(value)); break; }
            // Declares a local without overwriting an existing value. The nearest Local scope gets
            // the name if it lacks it; a nearer Target scope gets undefined only when its holder
            // has no own property of that name.
            case 0x41: {
                const std::string name = PopStr();
                for (Scope* s = chain; s; s = s->Parent)
                    if (s->K == Scope::Kind::Local) {
                        if (!s->Holder->Props.Find(name)) s->Holder->Props.Insert(name);
                        break;
                    } else if (s->K == Scope::Kind::Target) {
                        if (!rt_.HasOwn(s->Holder, name)) rt_.Set(s->Holder, name, Value{});
                        break;
                    }
                break;
            }
            case 0x3A: {
                const std::string name = PopStr();
                const Value obj = Pop();
                PushBool(obj.IsObject() && rt_.Delete(obj.O, name));
                break;
            }
            // A path name is deleted on whatever the path resolves to. Otherwise the name is
            // deleted on the first scope whose holder has it as an own property. Pushes whether
            // the deletion happened.
            case 0x3B: {
                const std::string name = PopStr();
                bool done = false;
                std::string path, var;
                if (SplitPath(name, path, var) && !var.empty()) {
                    const Value owner = ResolvePathValue(path);
                    PushBool(owner.IsObject() && rt_.Delete(owner.O, var));
                    break;
                }
                for (Scope* s = chain; s; s = s->Parent)
                    if (rt_.HasOwn(s->Holder, name)) {
                        done = rt_.Delete(s->Holder, name);
                        break;
                    }
                PushBool(done);
                break;
            }
            case 0x22: {
                const double index = PopNum();
                const Value where = Pop();
                const auto d = TargetOf(where);
                // Only property indexes 0 to 21 are read; fractions are truncated, and any other
                // index reads undefined.
                const int i = std::isfinite(index) && index >= 0 && index < 22 ? static_cast<int>(index) : -1;
                Push(d && i >= 0 ? GetDisplayProperty(rt_, *d, i) : Value{});
                break;
            }
            case 0x23: {
                const Value value = Pop();
                const double index = PopNum();
                const Value where = Pop();
                const int i = std::isfinite(index) && index >= 0 && index < 22 ? static_cast<int>(index) : -1;
                if (auto d = TargetOf(where); d && i >= 0) SetDisplayProperty(rt_, *d, i, value);
                break;
            }
            case 0x4E: {
                const Value name = Pop();
                const Value obj = Pop();
                Push(rt_.GetMember(obj, rt_.ToString(name)));
                break;
            }
            // A member set on a non-object is dropped.
            case 0x4F: {
                Value value = Pop();
                const std::string name = PopStr();
                const Value obj = Pop();
                if (obj.IsObject()) rt_.Set(obj.O, name, std::move(value));
                break;
            }
            case 0x42: {
                std::vector<Value> elements = PopArgs();
                Push(Value::Obj(rt_.NewArray(std::move(elements))));
                break;
            }
            case 0x43: {
                // Each pair is popped value first, then name. If the stack runs out, the loop
                // stops early.
                const double n = PopNum();
                Object* o = rt_.NewObject();
                const size_t count = n > 0 ? static_cast<size_t>(std::min(n, static_cast<double>(kMaxArgs))) : 0;
                for (size_t i = 0; i < count && !stack_.empty(); ++i) {
                    Value value = Pop();
                    rt_.Set(o, PopStr(), std::move(value));
                }
                Push(Value::Obj(o));
                break;
            }
            case 0x46: Enumerate(GetVariable(PopStr())); break;
            case 0x55: Enumerate(Pop()); break;

            // Functions and calls.
            case 0x9B: DefineFunction(false, r); break;
            case 0x8E: DefineFunction(true, r); break;
            case 0x3D: {
                // The name is popped first, then the argument count and arguments. `this` depends
                // on where the function was found, or falls back to the target's face.
                const std::string name = PopStr();
                std::vector<Value> a = PopArgs();
                Value fn;
                Object* holder = nullptr;
                Object* thisObj = nullptr;
                std::string path, var;
                if (LookupName(name, fn, &holder)) {
                    // Found on a clip or a with-object: that is `this`.
                    const bool own = holder && holder->Class() != ObjectClass::Plain && holder->Class() != ObjectClass::Scope;
                    thisObj = own ? holder : TargetFace();
                } else if (SplitPath(name, path, var) && !var.empty()) {
                    // "a.b.method": called on what the path names.
                    const Value owner = path.empty() ? rt_.FaceValue(&rt_.GetMovie().Root()) : ResolvePathValue(path);
                    fn = rt_.GetMember(owner, var);
                    thisObj = owner.IsObject() ? owner.O : TargetFace();
                } else {
                    thisObj = TargetFace();
                }
                Push(rt_.Call(fn, thisObj, a));
                break;
            }
            case 0x52: {
                // An empty or undefined name calls obj itself with a null `this`.
                const Value name = Pop();
                const Value obj = Pop();
                std::vector<Value> a = PopArgs();
                const std::string n = name.IsUndefined() ? "" : rt_.ToString(name);
                if (n.empty()) Push(rt_.Call(obj, nullptr, a));
                else Push(rt_.CallMethod(obj, n, a));
                break;
            }
            case 0x40: {
                const std::string name = PopStr();
                std::vector<Value> a = PopArgs();
                Push(rt_.Construct(GetVariable(name), a));
                break;
            }
            case 0x53: {
                const Value name = Pop();
                const Value obj = Pop();
                std::vector<Value> a = PopArgs();
                const std::string n = name.IsUndefined() ? "" : rt_.ToString(name);
                // An empty or undefined name constructs obj itself; otherwise it constructs the
                // named member of obj.
                Push(rt_.Construct(n.empty() ? obj : rt_.GetMember(obj, n), a));
                break;
            }
            case 0x3E:
                // Ends every enclosing Range. Try still runs a pending finally block.
                ret = Pop();
                returned_ = true;
                break;
            case 0x94: With(r); break;
            case 0x8F: Try(r); break;
            // Carried as a C++ exception to the nearest Try. If none catches it, it reaches
            // RunFrameCode, which swallows it, or passes out of RunFunction to the code that
            // called the function.
            case 0x2A: throw ScriptThrow{Pop()};

            // Classes.
            case 0x54: {
                // The constructor is on top of the stack and the object beneath it.
                const Value ctor = Pop();
                const Value obj = Pop();
                Push(Value::Bool(obj.IsObject() && ctor.IsObject() && rt_.InstanceOf(obj.O, ctor.O)));
                break;
            }
            case 0x2B: {
                // The object is on top and the constructor beneath it. Pushes the object if it is
                // an instance, or null otherwise.
                const Value obj = Pop();
                const Value ctor = Pop();
                Push(obj.IsObject() && ctor.IsObject() && rt_.InstanceOf(obj.O, ctor.O) ? obj : Value::Null());
                break;
            }
            case 0x2C: {
                // Replaces the prototype's interface list; entries that are not objects are
                // skipped.
                const Value ctor = Pop();
                std::vector<Value> ifaces = PopArgs();
                if (!ctor.IsObject()) break;
                Value proto = rt_.Get(ctor.O, "prototype");
                if (!proto.IsObject()) break;
                proto.O->Interfaces.clear();
                for (auto& i : ifaces)
                    if (i.IsObject()) proto.O->Interfaces.push_back(i.O);
                break;
            }
            case 0x69: {
                // Builds a fresh prototype that inherits from the super class's prototype. It gets
                // a non-enumerable __constructor__, plus constructor before version 7, and becomes
                // the subclass's prototype.
                const Value super = Pop();
                const Value sub = Pop();
                if (!super.IsObject() || !sub.IsObject()) break;
                Value superProto = rt_.Get(super.O, "prototype");
                Object* proto = rt_.Objects().Make<Object>(superProto.IsObject() ? superProto.O : nullptr);
                Property& c = proto->Props.Insert("__constructor__");
                c.V = super;
                c.Flags = DontEnum;
                if (v_ < 7) {
                    Property& k = proto->Props.Insert("constructor");
                    k.V = super;
                    k.Flags = DontEnum;
                }
                rt_.Set(sub.O, "prototype", Value::Obj(proto));
                break;
            }

            // Clips.
            case 0x24: {
                // The depth here counts from the timeline's first, not the
                // scripts' (the global function adds 16384 before this).
                const double depth = PopNum();
                const std::string name = PopStr();
                const auto source = TargetOf(Pop());
                // Duplication needs a parent to place the copy in. A nonfinite depth does nothing.
                if (source && source->Parent && std::isfinite(depth))
                    source->Parent->Duplicate(*source, name, ToInt32(depth));
                break;
            }
            case 0x25: {
                const auto d = TargetOf(Pop());
                // Removal goes through the face's removeMovieClip method, so it follows whatever
                // that method does.
                if (d) rt_.CallMethod(rt_.FaceValue(d.get()), "removeMovieClip", {});
                break;
            }
            default: break;  // unknown: stepped over by its length
        }
    }

    // A string of the form 'path:frame' runs that frame on the clip the path names, and keep holds
    // that clip while it runs. A label is tried first, then the text as a number. Frames are
    // 1-based, and a number outside the timeline does nothing. Every DoAction tag of the frame
    // runs in its own new activation, nested inside this one.
    void CallFrame(const Value& frame) {
        movie::Clip* clip = TargetClip();
        std::string s = frame.IsString() ? frame.S : "";
        std::shared_ptr<movie::DisplayObject> keep;
        if (const size_t colon = s.rfind(':'); colon != std::string::npos) {
            keep = TargetOf(Value::Str(s.substr(0, colon)));
            clip = keep ? keep->AsClip() : nullptr;
            s = s.substr(colon + 1);
        }
        if (!clip) return;
        int number = 0;
        if (frame.IsString()) {
            number = clip->Timeline().FindLabel(s);
            if (!number) {
                const double d = StringToNumber(s, v_);
                // The value is clamped before the cast so a huge number cannot overflow int. For
                // example, 1e9 becomes 1000000 and then fails the range check.
                number = std::isfinite(d) ? static_cast<int>(std::clamp(d, 0.0, 1e6)) : 0;
            }
        } else {
            const double d = rt_.ToNumber(frame);
            number = std::isfinite(d) ? static_cast<int>(std::clamp(d, 0.0, 1e6)) : 0;
        }
        if (number < 1 || number > static_cast<int>(clip->Timeline().Frames.size())) return;
        for (const swf::Tag& tag : clip->Timeline().Frames[static_cast<size_t>(number) - 1])
            if (tag.Code == swf::tags::DoAction) RunFrameCode(rt_, *clip, tag.Body);
    }
};

}  // namespace

// Runs a frame's actions with the clip as base, target and `this`. The scope chain is the clip's
// face, then the global object, and there are four registers. While the script runs, no function
// is recorded as running.
void RunFrameCode(Runtime& rt, movie::Clip& clip, std::span<const uint8_t> code) {
    Runtime::DepthGuard guard(rt);
    Activation a(rt);
    a.code = code;
    a.base = clip.shared_from_this();
    a.target = a.base;
    Object* face = rt.Face(clip);
    a.self = face;
    a.chain = rt.Objects().Make<Scope>(Scope::Kind::Target, face,
                                       rt.Objects().Make<Scope>(Scope::Kind::Global, rt.Global(), nullptr));
    a.regs.resize(4);
    struct Restore {
        Runtime& rt;
        FunctionObject* previous;
        std::weak_ptr<movie::DisplayObject> acting;
        ~Restore() {
            rt.SetRunning(previous);
            rt.SetActing(std::move(acting));
        }
    } restore{rt, rt.SetRunning(nullptr), rt.SetActing(a.base)};
    try {
        a.Run();
    } catch (const ScriptThrow&) {
        // Uncaught: the action list ends there.
    }
}

// Runs a function body with `self` as `this` and `home` as the start for super. Parameters are
// stored in registers or locals, and the value of the return action is returned.
Value RunFunction(Runtime& rt, FunctionObject& fn, Object* self, const std::vector<Value>& args, Object* home) {
    // A function body follows the fifth version's rules even in an older movie.
    Activation a(rt, 5);
    a.code = fn.Code;
    a.pool = fn.Constants;
    a.base = fn.Base.lock();
    // If the defining clip is gone or removed, the root acts as base and target.
    if (!a.base || a.base->Removed) a.base = rt.GetMovie().Root().shared_from_this();
    a.target = a.base;
    a.self = self;
    a.home = home;
    a.callee = &fn;
    a.args = &args;
    a.inFunction = true;
    // The function that was running before becomes caller and is restored on exit.
    a.caller = rt.SetRunning(&fn);
    struct Restore {
        Runtime& rt;
        FunctionObject* previous;
        std::weak_ptr<movie::DisplayObject> acting;
        ~Restore() {
            rt.SetRunning(previous);
            rt.SetActing(std::move(acting));
        }
    } restore{rt, a.caller, rt.SetActing(a.base)};
    // Each call gets a fresh locals object with no prototype, made the innermost scope. Outside it
    // sits the closure chain, or, when there is none, the base's face and then the global object.
    Object* locals = rt.Objects().Make<Object>(nullptr);
    Scope* outer = fn.Closure;
    if (!outer)
        outer = rt.Objects().Make<Scope>(Scope::Kind::Target, rt.Face(*a.base),
                                         rt.Objects().Make<Scope>(Scope::Kind::Global, rt.Global(), nullptr));
    a.chain = rt.Objects().Make<Scope>(Scope::Kind::Local, locals, outer);
    if (fn.Second) {
        // There is at least one register. Preloaded values fill registers from 1 in flag order,
        // and a value past the register count is dropped but still uses up a number. For example,
        // with `this` and arguments flagged and two registers, `this` goes to register 1 and
        // arguments, due in 2, is dropped.
        a.regs.resize(std::max<size_t>(fn.RegisterCount, 1));
        size_t next = 1;
        auto preload = [&](Value v) {
            if (next < a.regs.size()) a.regs[next] = std::move(v);
            ++next;
        };
        if (fn.Flags & PreloadThis) preload(Value::Obj(self));
        if (fn.Flags & PreloadArguments) {
            ArrayObject* arr = rt.NewArray(args);
            Property& c = arr->Props.Insert("callee");
            c.V = Value::Obj(&fn);
            c.Flags = DontEnum;
            Property& k = arr->Props.Insert("caller");
            k.V = a.caller ? Value::Obj(a.caller) : Value::Null();
            k.Flags = DontEnum;
            a.arguments = arr;
            preload(Value::Obj(arr));
        }
        if (fn.Flags & PreloadSuper) preload(Value::Obj(rt.Objects().Make<SuperObject>(self, home ? home : (self ? self->Proto : nullptr))));
        if (fn.Flags & PreloadRoot) preload(rt.FaceValue(&rt.GetMovie().Root()));
        if (fn.Flags & PreloadParent) preload(a.base->Parent ? rt.FaceValue(a.base->Parent) : Value{});
        if (fn.Flags & PreloadGlobal) preload(Value::Obj(rt.Global()));
    } else {
        a.regs.resize(4);
    }
    // Parameters without a matching argument get undefined. A register parameter goes to its
    // register and is dropped when that register is out of range; other parameters become locals.
    for (size_t i = 0; i < fn.Params.size(); ++i) {
        Value arg = i < args.size() ? args[i] : Value{};
        const uint8_t reg = fn.Params[i].first;
        if (fn.Second && reg) {
            if (reg < a.regs.size()) a.regs[reg] = std::move(arg);
        } else {
            locals->Props.Insert(fn.Params[i].second).V = std::move(arg);
        }
    }
    a.Run();
    return std::move(a.ret);
}

}  // namespace qb::script
