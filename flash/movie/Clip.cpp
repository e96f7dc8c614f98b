/*
 * Runs a clip's timeline and keeps its children, a map from depth to display object, in step with
 * it. Start runs frame 1. Advance steps one frame, or wraps by rebuilding frame 1. Goto runs the
 * frames forward to a later frame, or rebuilds an earlier one from frame 1. RunFrame and Rebuild
 * turn place and remove records into Place, Drop and Born, which hand load, unload, script and
 * sound work to the movie's queues and respect its limits on placing and jumping. Children at
 * depths from kScriptDepths up belong to scripts, which the timeline never rebuilds. Any change to
 * the children marks the name index stale.
 */
#include "flash/movie/Clip.h"

#include "flash/movie/Drawing.h"
#include "flash/movie/EditField.h"
#include "flash/movie/LowerCase.h"
#include "flash/movie/Movie.h"

#include <algorithm>
#include <cctype>

namespace qb::movie {

// Depth-first walk that pushes children from the highest depth down, so the lowest depth is
// visited first; reversing the list puts every clip after all its descendants. For example, root R
// with clips A (depth 1) and B (depth 2) is visited R, A, B and returned as B, A, R. Only clips
// are listed.
std::vector<std::shared_ptr<Clip>> EventOrder(Clip& root) {
    std::vector<std::shared_ptr<Clip>> order;
    std::vector<std::shared_ptr<Clip>> stack{std::static_pointer_cast<Clip>(root.shared_from_this())};
    while (!stack.empty()) {
        auto c = stack.back();
        stack.pop_back();
        order.push_back(c);
        for (auto it = c->Children().rbegin(); it != c->Children().rend(); ++it)
            if (it->second->AsClip()) stack.push_back(std::static_pointer_cast<Clip>(it->second));
    }
    std::reverse(order.begin(), order.end());
    return order;
}

// 0 means not yet numbered; the first call takes the movie's next number and keeps it for the
// clip's life.
uint64_t Clip::Serial() {
    if (!serial_) serial_ = movie_.NextClipSerial();
    return serial_;
}

bool Clip::IsRootTimeline() const { return &timeline_ == &movie_.Definition().Root(); }

// Runs frame 1 with its scripts; Born calls it for each new clip, and ShowButtonState calls it for
// new clip parts.
void Clip::Start() {
    Serial();
    current_ = 1;
    // A button's parts come once it has its name, so they are numbered after it.
    if (Char && Char->Kind == Character::Kind::Button) ShowButtonState(buttonState_);
    RunFrame(1, true);
}

// Example: with 3 frames and current_ 3, a wrap rebuilds frame 1 and a non-wrap stops playing; a
// single-frame clip just stays.
void Clip::Advance(bool wrap) {
    if (!playing_) return;
    if (current_ >= FrameCount()) {
        if (!wrap) {
            playing_ = false;
            return;
        }
        if (FrameCount() == 1) return;  // nothing ever changes
        Rebuild(1);
        current_ = 1;
        movie_.MarkDirty();
        return;
    }
    ++current_;
    RunFrame(current_, true);
}

// The frame is clamped first: 0 becomes 1, and 99 on a 10-frame clip becomes 10. The play flag is
// set even when no jump happens. A backward jump costs the frames from 1, because Rebuild replays
// them all. If the movie refuses the jump or its work, current_ stays as it was.
void Clip::Goto(int frame, bool play, bool scripts) {
    frame = std::clamp(frame, 1, FrameCount());
    playing_ = play;
    if (frame == current_ || !movie_.TakeJump()) return;
    const int from = frame > current_ ? current_ + 1 : 1;
    if (!movie_.TakeJumpWork(FramesWork(from, frame))) return;
    if (frame > current_) {
        // Frames passed over still place and remove children, but only the target frame runs its
        // scripts and sounds.
        for (int f = current_ + 1; f <= frame; ++f) RunFrame(f, scripts && f == frame);
    } else {
        Rebuild(frame, scripts);
    }
    current_ = frame;
    movie_.MarkDirty();
}

// Each frame costs 1 plus its tag count: frames 2 and 3 with 4 and 2 tags give 5 + 3 = 8. The
// result can go just past `left`, and frames beyond the timeline count nothing.
size_t Clip::FramesWork(int from, int to) const {
    // Counting stops once past what is left: the count must not itself be
    // the work a hostile timeline makes us do.
    const size_t left = movie_.JumpWorkLeft();
    const int last = std::min(to, static_cast<int>(timeline_.Frames.size()));
    size_t work = 0;
    for (int f = std::max(from, 1); f <= last && work <= left; ++f)
        work += 1 + timeline_.Frames[static_cast<size_t>(f) - 1].size();
    return work;
}

void Clip::RunFrame(int frame, bool scripts) {
    // Frame numbers are 1-based, and one outside the timeline does nothing.
    if (frame < 1 || frame > static_cast<int>(timeline_.Frames.size())) return;
    const auto& tags = timeline_.Frames[static_cast<size_t>(frame) - 1];
    // On the root timeline, ids resolve to what they were defined as by this frame.
    if (IsRootTimeline()) movie_.SetDictionaryFrame(frame);
    // Sprite set-up scripts come before anything else the frame runs, even
    // on a frame a jump passes over (the movie runs each only once).
    for (const swf::Tag& tag : tags)
        if (tag.Code == swf::tags::DoInitAction) movie_.QueueInitScript(tag.Body);
    for (const swf::Tag& tag : tags) {
        switch (tag.Code) {
            case swf::tags::PlaceObject:
            case swf::tags::PlaceObject2:
            case swf::tags::PlaceObject3:
                Place(ReadPlaceRecord(tag, movie_.Version()));
                break;
            case swf::tags::RemoveObject:
            case swf::tags::RemoveObject2: {
                // A remove record names only a depth; an empty depth is ignored.
                auto it = children_.find(ReadRemoveDepth(tag));
                if (it != children_.end()) {
                    Drop(it->second);
                    children_.erase(it);
                    namesStale_ = true;
                    movie_.MarkDirty();
                }
                break;
            }
            case swf::tags::DoAction:
                if (scripts) movie_.QueueScript(*this, tag.Body);
                break;
            case swf::tags::StartSound:
            case swf::tags::StartSound2:
            case swf::tags::SoundStreamBlock:
                // Frames a jump passes over are not heard.
                if (scripts) FrameSound(tag);
                break;
            default:
                break;
        }
    }
}

// Returns null for an unknown id, for a bitmap, and for a sprite or button already at kMaxNesting.
// The object gets its depth, parent, tick and token here, but the caller still has to put it into
// children_ and start it.
std::shared_ptr<DisplayObject> Clip::Create(uint16_t id, int depth) {
    const Character* c = movie_.Lookup(id);
    if (!c || c->Kind == Character::Kind::Bitmap) return nullptr;
    std::shared_ptr<DisplayObject> obj;
    if (c->Kind == Character::Kind::Sprite) {
        if (nesting_ >= kMaxNesting) return nullptr;
        obj = std::make_shared<Clip>(movie_, c->Sprite->Timeline, c, id, nesting_ + 1);
    } else if (c->Kind == Character::Kind::Button) {
        // A still clip holding the parts of the button's state.
        if (nesting_ >= kMaxNesting) return nullptr;
        auto button = std::make_shared<Clip>(movie_, c->Button->Timeline, c, id, nesting_ + 1);
        button->SetPlaying(false);
        obj = button;
    } else if (c->Kind == Character::Kind::EditText) {
        obj = std::make_shared<EditField>(*c->EditText, id, movie_.Version() >= 6);
    } else {
        obj = std::make_shared<DisplayObject>(c, id);
    }
    obj->Depth = depth;
    obj->Parent = this;
    obj->BornTick = movie_.TickCount();
    obj->LiveToken = movie_.LiveToken();
    return obj;
}

void Clip::ShowButtonState(ButtonDef::State state) {
    if (!Char || Char->Kind != Character::Kind::Button) return;
    // The first call builds the parts even when `state` equals the current buttonState_.
    const bool first = !buttonShown_;
    if (!first && state == buttonState_) return;
    buttonShown_ = true;
    buttonState_ = state;
    // A part the new state shares with the old one (same character at the
    // same depth) stays as it is, so a clip inside it plays on.
    std::map<int, std::shared_ptr<DisplayObject>> kept;
    for (const ButtonDef::Part& part : Char->Button->PartsOf(state)) {
        // A part that names the button itself is skipped, so a button cannot hold itself.
        if (part.CharacterId == CharacterId) continue;
        auto it = children_.find(part.Depth);
        std::shared_ptr<DisplayObject> child;
        if (it != children_.end() && it->second->CharacterId == part.CharacterId) {
            child = it->second;
            children_.erase(it);
        } else {
            child = Create(part.CharacterId, part.Depth);
            if (!child) continue;
            NameIfUnnamed(*child);
            if (Clip* k = child->AsClip()) k->Start();
        }
        child->Matrix = part.Matrix;
        child->Cx = part.Cx;
        kept[part.Depth] = child;
    }
    // Parts that are kept were already taken out of children_, so this drops only the ones the new
    // state lacks.
    for (auto& [depth, child] : children_) Drop(child);
    children_ = std::move(kept);
    namesStale_ = true;
    movie_.MarkDirty();
}

void Clip::NameIfUnnamed(DisplayObject& obj) {
    // Only what the movie leaves unnamed takes a number, and only what
    // scripts can name: clips, buttons and text fields.
    const bool nameable = !obj.Char || obj.Char->Kind == Character::Kind::Sprite ||
                          obj.Char->Kind == Character::Kind::Button || obj.Char->Kind == Character::Kind::EditText;
    // Numbers come from the movie's shared counter, so names run instance1, instance2 and so on
    // across all clips.
    if (obj.Name.empty() && nameable) obj.Name = "instance" + std::to_string(movie_.NextInstanceNumber());
}

// The Removed flag makes a second Drop do nothing. Children are queued for unload before their
// parent but stay in its map.
void Clip::Drop(const std::shared_ptr<DisplayObject>& obj) {
    if (!obj || obj->Removed) return;
    obj->Removed = true;
    // What it holds unloads first.
    if (Clip* c = obj->AsClip())
        for (auto& [depth, child] : c->children_) c->Drop(child);
    movie_.QueueUnload(obj);
}

void Clip::Born(const std::shared_ptr<DisplayObject>& obj) {
    // Its load event, then its first frame's scripts, take their turn
    // where it was placed among the frame's scripts.
    movie_.QueueLoad(obj);
    if (Clip* c = obj->AsClip()) c->Start();
}

// A fresh object takes the record's matrix and colour transform. An existing one takes them only
// if no script has moved it. A new matrix clears any Transform so the two cannot disagree, and
// clip actions are taken only when the object is fresh.
void Clip::Apply(DisplayObject& obj, const PlaceRecord& p, bool fresh) {
    if (p.Matrix && (fresh || !obj.Scripted)) {
        obj.Matrix = *p.Matrix;
        obj.Transform.reset();
    }
    if (fresh && !p.Actions.empty()) obj.Actions = p.Actions;
    if (p.Cx && (fresh || !obj.Scripted)) obj.Cx = *p.Cx;
    if (p.Ratio) obj.Ratio = *p.Ratio;
    if (p.Name) {
        obj.Name = *p.Name;
        namesStale_ = true;
    }
    if (p.ClipDepth) obj.ClipDepth = *p.ClipDepth;
    if (p.Blend) obj.Blend = *p.Blend;
    if (p.Filters) obj.Filters = *p.Filters;
    if (p.CacheAsBitmap) obj.CacheAsBitmap = *p.CacheAsBitmap;
    if (p.OpaqueBackground) obj.OpaqueBackground = p.OpaqueBackground;
}

void Clip::Place(const PlaceRecord& p) {
    // Once the movie stops allowing placements, records are ignored and nothing is marked dirty.
    if (!movie_.MayPlace()) return;
    movie_.MarkDirty();
    auto it = children_.find(p.Depth);
    if (p.Move && it != children_.end()) {
        DisplayObject& old = *it->second;
        // The replacement copies the old object's properties and name, and the record then
        // overrides them. The old object is dropped and unloaded.
        if (p.CharacterId && *p.CharacterId != old.CharacterId) {
            // Same depth, new character: it takes over the old one's place.
            auto obj = Create(*p.CharacterId, p.Depth);
            if (!obj) return;
            obj->Matrix = old.Matrix, obj->Cx = old.Cx, obj->Ratio = old.Ratio, obj->Name = old.Name;
            obj->ClipDepth = old.ClipDepth;
            obj->Blend = old.Blend, obj->Filters = old.Filters, obj->CacheAsBitmap = old.CacheAsBitmap;
            obj->OpaqueBackground = old.OpaqueBackground;
            Apply(*obj, p, true);
            NameIfUnnamed(*obj);
            Drop(it->second);
            it->second = obj;
            namesStale_ = true;
            Born(obj);
        } else {
            // A move naming the same character, or none, only updates the object already there.
            Apply(old, p, false);
        }
        return;
    }
    // A move to an empty depth that names a character places it afresh.
    if (!p.CharacterId) return;
    auto obj = Create(*p.CharacterId, p.Depth);
    if (!obj) return;
    Apply(*obj, p, true);
    NameIfUnnamed(*obj);
    // A non-move placement replaces whatever holds that depth.
    if (it != children_.end()) Drop(it->second);
    children_[p.Depth] = obj;
    namesStale_ = true;
    Born(obj);
}

// Replays the place and remove records from frame 1 to `frame` into a map of what should stand at
// each depth, without creating anything, and then reconciles children_ against that map.
void Clip::Rebuild(int frame, bool scripts) {
    // What the timeline alone puts on stage at `frame`.
    struct State {
        uint16_t Id = 0;
        PlaceRecord Props;
        int Frame = 1;  // where the character came on: the root's ids mean what they meant then
    };
    const bool root = IsRootTimeline();
    // As a side effect on the root, sets the dictionary frame to the frame where the character
    // came on, so a redefined id is looked up as it was then.
    auto meaning = [&](const State& s) {
        if (root) movie_.SetDictionaryFrame(s.Frame);
        return movie_.Lookup(s.Id);
    };
    std::map<int, State> want;
    for (int f = 1; f <= frame && f <= static_cast<int>(timeline_.Frames.size()); ++f) {
        for (const swf::Tag& tag : timeline_.Frames[static_cast<size_t>(f) - 1]) {
            if (tag.Code == swf::tags::RemoveObject || tag.Code == swf::tags::RemoveObject2) {
                want.erase(ReadRemoveDepth(tag));
                continue;
            }
            if (tag.Code != swf::tags::PlaceObject && tag.Code != swf::tags::PlaceObject2 &&
                tag.Code != swf::tags::PlaceObject3)
                continue;
            const PlaceRecord p = ReadPlaceRecord(tag, movie_.Version());
            auto it = want.find(p.Depth);
            if (p.Move && it != want.end()) {
                PlaceRecord& s = it->second.Props;
                // Records the frame when a move swaps the character, so a later lookup uses the
                // right definition.
                if (p.CharacterId && *p.CharacterId != it->second.Id) it->second.Id = *p.CharacterId, it->second.Frame = f;
                if (p.Matrix) s.Matrix = p.Matrix;
                if (p.Cx) s.Cx = p.Cx;
                if (p.Ratio) s.Ratio = p.Ratio;
                if (p.Name) s.Name = p.Name;
                if (p.ClipDepth) s.ClipDepth = p.ClipDepth;
                if (p.Blend) s.Blend = p.Blend;
                if (p.Filters) s.Filters = p.Filters;
                if (p.CacheAsBitmap) s.CacheAsBitmap = p.CacheAsBitmap;
                if (p.OpaqueBackground) s.OpaqueBackground = p.OpaqueBackground;
            } else if (p.CharacterId) {
                want[p.Depth] = {*p.CharacterId, p, f};
            }
        }
    }
    // Keep what is already there in the same form (a clip keeps playing
    // where it is), drop the rest, add what is missing.
    for (auto it = children_.begin(); it != children_.end();) {
        // Depths from kScriptDepths up belong to scripts, and rebuilding leaves them alone.
        if (it->first >= kScriptDepths) {
            ++it;
            continue;
        }
        auto w = want.find(it->first);
        if (w != want.end() && w->second.Id == it->second->CharacterId &&
            (!movie_.Definition().Redefined(w->second.Id) || meaning(w->second) == it->second->Char)) {
            Apply(*it->second, w->second.Props, false);
            want.erase(w);
            ++it;
        } else {
            Drop(it->second);
            it = children_.erase(it);
            namesStale_ = true;
        }
    }
    for (auto& [depth, state] : want) {
        // Called only to set the dictionary frame before Create looks the id up.
        meaning(state);
        auto obj = Create(state.Id, depth);
        if (!obj) continue;
        Apply(*obj, state.Props, true);
        NameIfUnnamed(*obj);
        children_[depth] = obj;
        namesStale_ = true;
        Born(obj);
    }
    // Restores the target frame after the per-character lookups moved it.
    if (root) movie_.SetDictionaryFrame(frame);
    // Only the target frame's scripts run and sounds start.
    if (frame >= 1 && frame <= static_cast<int>(timeline_.Frames.size()))
        for (const swf::Tag& tag : timeline_.Frames[static_cast<size_t>(frame) - 1]) {
            if (tag.Code == swf::tags::DoAction) {
                if (scripts) movie_.QueueScript(*this, tag.Body);
            } else {
                FrameSound(tag);
            }
        }
    movie_.MarkDirty();
}

void Clip::FrameSound(const swf::Tag& tag) {
    if (tag.Code == swf::tags::SoundStreamBlock) {
        // Stream blocks are keyed by the clip's serial and its timeline, so each clip's stream is
        // kept separately.
        movie_.StreamBlock(Serial(), timeline_, tag.Body);
    } else if (tag.Code == swf::tags::StartSound || tag.Code == swf::tags::StartSound2) {
        movie_.PlaySoundTag(tag);
    }
}

std::shared_ptr<DisplayObject> Clip::Attach(uint16_t id, const std::string& name, int depth) {
    // Attachment is allowed only at script depths and only while the movie allows placing. An
    // object already at that depth is dropped.
    if (!movie_.MayPlace() || depth < kScriptDepths) return nullptr;
    auto obj = Create(id, depth);
    if (!obj) return nullptr;
    obj->Name = name;
    // Scripted objects keep their matrix and colour transform when timeline records move them.
    obj->Scripted = true;
    if (auto old = children_.find(depth); old != children_.end()) Drop(old->second);
    children_[depth] = obj;
    namesStale_ = true;
    Born(obj);
    movie_.MarkDirty();
    return obj;
}

std::shared_ptr<DisplayObject> Clip::AttachEmpty(const std::string& name, int depth) {
    if (!movie_.MayPlace() || depth < kScriptDepths || nesting_ >= kMaxNesting) return nullptr;
    // An empty clip has no character (null, id 0) and an empty timeline.
    return AdoptScripted(std::make_shared<Clip>(movie_, movie_.EmptyTimeline(), nullptr, 0, nesting_ + 1), name, depth);
}

std::shared_ptr<DisplayObject> Clip::AdoptScripted(std::shared_ptr<DisplayObject> obj, const std::string& name, int depth) {
    obj->Depth = depth;
    obj->Parent = this;
    obj->BornTick = movie_.TickCount();
    obj->LiveToken = movie_.LiveToken();
    obj->Name = name;
    obj->Scripted = true;
    if (auto old = children_.find(depth); old != children_.end()) Drop(old->second);
    children_[depth] = obj;
    namesStale_ = true;
    Born(obj);
    movie_.MarkDirty();
    return obj;
}

std::shared_ptr<DisplayObject> Clip::AttachText(const std::string& name, int depth, const swf::Rect& bounds) {
    if (!movie_.MayPlace() || depth < kScriptDepths) return nullptr;
    EditTextDef def;
    def.Bounds = bounds;
    return AdoptScripted(std::make_shared<EditField>(def, 0, movie_.Version() >= 6), name, depth);
}

void Clip::SwapDepths(const DisplayObject& child, int depth) {
    // The child must be held by this clip at its recorded depth. An occupant of the target depth
    // takes the child's old depth, and both are then marked Scripted.
    if (child.Parent != this || child.Depth == depth) return;
    auto it = children_.find(child.Depth);
    if (it == children_.end() || it->second.get() != &child) return;
    std::shared_ptr<DisplayObject> moving = it->second;
    children_.erase(it);
    if (auto other = children_.find(depth); other != children_.end()) {
        std::shared_ptr<DisplayObject> displaced = other->second;
        children_.erase(other);
        displaced->Depth = moving->Depth;
        displaced->Scripted = true;
        children_[displaced->Depth] = displaced;
    }
    moving->Depth = depth;
    moving->Scripted = true;
    children_[depth] = moving;
    namesStale_ = true;
    movie_.MarkDirty();
}

std::shared_ptr<DisplayObject> Clip::Duplicate(const DisplayObject& original, const std::string& name, int depth) {
    // The original's properties are copied before Attach, because Attach may drop the original
    // when it sits at `depth`.
    const swf::Matrix matrix = original.Matrix;
    const swf::ColorTransform cx = original.Cx;
    const uint16_t ratio = original.Ratio;
    const bool visible = original.Visible;
    const auto transform = original.Transform;
    const auto actions = original.Actions;
    const auto drawn = original.Drawn;
    // A clip a script made empty has no character to place again.
    const bool empty = !original.Char && const_cast<DisplayObject&>(original).AsClip();
    auto obj = empty ? AttachEmpty(name, depth) : Attach(original.CharacterId, name, depth);  // may replace `original` itself
    if (!obj) return nullptr;
    obj->Matrix = matrix, obj->Cx = cx, obj->Ratio = ratio, obj->Visible = visible;
    obj->Transform = transform;
    obj->Actions = actions;
    // A drawn shape is copied, so the duplicate's drawing does not change the original's.
    if (drawn) obj->Drawn = std::make_shared<Drawing>(*drawn);
    return obj;
}

void Clip::RemoveScripted(const DisplayObject& child) {
    // Only children at script depths can be removed this way; timeline children are left to the
    // timeline.
    if (child.Parent != this || child.Depth < kScriptDepths) return;
    auto it = children_.find(child.Depth);
    if (it != children_.end() && it->second.get() == &child) {
        Drop(it->second);
        children_.erase(it);
        namesStale_ = true;
        movie_.MarkDirty();
    }
}

std::shared_ptr<DisplayObject> Clip::ChildNamed(const std::string& name) const {
    // Scripts look names up all the time (every variable a clip does not
    // hold is tried as a child's name first): an index, rebuilt on change.
    if (namesStale_) {
        names_.clear();
        // The lookup ignores case. emplace keeps the first entry, and the map runs from the lowest
        // depth up. Unnamed children are indexed under an empty name.
        for (const auto& [depth, child] : children_) names_.emplace(LowerCase(child->Name), child);  // lowest depth wins
        namesStale_ = false;
    }
    auto it = names_.find(LowerCase(name));
    return it == names_.end() ? nullptr : it->second;
}

// Walks a path split at '/', '.' or ':'. A leading '/' starts from `root`. For example, "/a/b"
// goes from root to child a, then to a's child b. "_parent.x" goes up one level, then to x. A
// missing child or parent gives null and ends the walk.
std::shared_ptr<DisplayObject> ResolvePath(const std::string& path, Clip& base, Clip& root) {
    std::shared_ptr<DisplayObject> at = base.shared_from_this();
    if (path.empty()) return at;
    size_t i = 0;
    if (path[0] == '/') {
        at = root.shared_from_this();
        i = 1;
    }
    while (i < path.size() && at) {
        size_t j = path.find_first_of("/.:", i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        // Because '.' is also a separator, ".." is taken as one part: for "../b" the part is "..",
        // and j moves past both dots.
        if (path.compare(i, 2, "..") == 0) {
            part = "..";
            j = i + 2;
        }
        const std::string key = LowerCase(part);
        // Empty parts, such as the one between the slashes in "a//b", are skipped.
        if (key.empty()) {
        } else if (key == ".." || key == "_parent") {
            at = at->Parent ? at->Parent->shared_from_this() : nullptr;
        } else if (key == "_root" || key == "_level0") {
            at = root.shared_from_this();
        } else if (key == "this") {
        } else {
            Clip* c = at->AsClip();
            at = c ? c->ChildNamed(part) : nullptr;
        }
        // Steps over the separator that ended the part.
        i = j + (j < path.size() ? 1 : 0);
    }
    return at;
}

}  // namespace qb::movie
