#include "flash/script/builtins/Builtins.h"

#include "flash/movie/Clip.h"
#include "flash/movie/Movie.h"
#include "flash/script/Heap.h"

#include <algorithm>
#include <cmath>

namespace qb::script {

namespace {

// A Sound: the clip whose sounds it controls (in the primitive slot: the
// clip's face, or a target path found afresh at each use from the clip
// that made the Sound, so the clip may come later or be renamed away; none
// for the whole movie's), the sound attachSound gave it, and its latest
// start.
class SoundObject : public Object {
public:
    using Object::Object;
    ObjectClass Class() const override { return ObjectClass::Sound; }
    void TraceRefs(Marker& m) override {
        Object::TraceRefs(m);
        m.Mark(Base);
    }

    Object* Base = nullptr;  // the face of the clip a path starts from
    std::shared_ptr<const sound::SoundDef> Def;
    uint16_t Id = 0;
    uint64_t Token = 0;
};

SoundObject* Self(CallArgs& c) {
    return c.This && c.This->Class() == ObjectClass::Sound ? static_cast<SoundObject*>(c.This) : nullptr;
}

// The sound group of the Sound's clip: its serial, or the movie's 0. A
// Sound whose clip is gone controls nothing.
std::optional<uint64_t> Group(Runtime& rt, SoundObject& s) {
    if (s.Primitive.IsUndefined()) return 0;
    std::shared_ptr<movie::DisplayObject> d;
    if (!s.Primitive.IsString()) d = rt.DisplayOf(s.Primitive);
    else if (auto base = rt.DisplayOf(Value::Obj(s.Base))) d = rt.ResolveTarget(s.Primitive.S, *base);
    movie::Clip* clip = d ? d->AsClip() : nullptr;
    if (!clip) return std::nullopt;
    return clip->Serial();
}

Value Construct(Runtime& rt, CallArgs& c) {
    auto* o = rt.Objects().Make<SoundObject>(rt.Protos.Sound);
    const Value& target = c.At(0);
    if (auto d = rt.DisplayOf(target)) o->Primitive = Value::Obj(rt.Face(*d));
    else if (!target.IsNullish()) {
        o->Primitive = Value::Str(rt.ToString(target));
        o->Base = rt.Face(rt.Acting());
    }
    return Value::Obj(o);
}

// What a group's levels make of its sounds: the transform, scaled by the
// volume. Levels past full or below silence are the script's to read
// back, not the speakers' to play.
void Apply(Runtime& rt, uint64_t group) {
    const Runtime::SoundLevels& l = rt.Levels(group);
    const double v = std::clamp(l.Volume, 0.0, 100.0) / 100.0;
    const auto part = [v](double level) { return static_cast<float>(std::clamp(level / 100.0, -1.0, 1.0) * v); };
    rt.GetMovie().SetSoundGain(group, {part(l.LL), part(l.LR), part(l.RL), part(l.RR)});
}

// Volume and pan as the player takes them: whole numbers, cut toward zero,
// with NaN and what does not fit 32 bits as the least of them; no
// argument at all is 0.
double Level(Runtime& rt, const Value& v) {
    if (v.IsUndefined()) return 0;
    const double n = std::trunc(rt.ToNumber(v));
    return std::isnan(n) || n < -2147483648.0 || n > 2147483647.0 ? -2147483648.0 : n;
}

double Wrapped(double n) { return static_cast<double>(ToInt32(n)); }

Value AttachSound(Runtime& rt, CallArgs& c) {
    SoundObject* s = Self(c);
    if (!s || !Group(rt, *s)) return Value{};
    const auto& def = rt.GetMovie().DefinitionPtr();
    const uint16_t id = def->FindExport(rt.ToString(c.At(0)));
    const sound::SoundDef* found = id ? def->FindSound(id) : nullptr;
    if (!found) return Value{};
    s->Def = std::shared_ptr<const sound::SoundDef>(def, found);
    s->Id = id;
    return Value{};
}

Value Start(Runtime& rt, CallArgs& c) {
    SoundObject* s = Self(c);
    if (!s || !s->Def) return Value{};
    const auto group = Group(rt, *s);
    if (!group) return Value{};
    sound::SoundInfo info;
    const double offset = rt.ToNumber(c.At(0));
    if (offset > 0 && std::isfinite(offset)) info.InPoint = static_cast<uint32_t>(std::min(offset * 44100.0, 4e9));
    const double loops = rt.ToNumber(c.At(1));
    info.LoopCount = static_cast<uint16_t>(std::isfinite(loops) ? std::clamp(loops, 1.0, 65535.0) : 1.0);
    movie::Movie& movie = rt.GetMovie();
    s->Token = movie.NextSoundToken();
    movie.StartScriptSound(s->Def, s->Id, info, *group, s->Token);
    rt.TrackSound(s->Token, s);
    return Value{};
}

Value Stop(Runtime& rt, CallArgs& c) {
    SoundObject* s = Self(c);
    if (!s) return Value{};
    const auto group = Group(rt, *s);
    if (!group) return Value{};
    movie::Movie& movie = rt.GetMovie();
    if (c.Count()) {
        const uint16_t id = movie.Definition().FindExport(rt.ToString(c.At(0)));
        if (id) movie.StopScriptSounds(*group, id);
        return Value{};
    }
    if (*group == 0) {
        movie.StopSounds();
        rt.ForgetSounds(nullptr);
    } else {
        movie.StopScriptSounds(*group, std::nullopt);
        rt.ForgetSounds(s);
    }
    return Value{};
}

Value GetVolume(Runtime& rt, CallArgs& c) {
    SoundObject* s = Self(c);
    const auto group = s ? Group(rt, *s) : std::nullopt;
    return group ? Value::Num(rt.Levels(*group).Volume) : Value{};
}

Value SetVolume(Runtime& rt, CallArgs& c) {
    SoundObject* s = Self(c);
    const auto group = s ? Group(rt, *s) : std::nullopt;
    if (!group) return Value{};
    Runtime::SoundLevels& l = rt.Levels(*group);
    l.Volume = Level(rt, c.At(0));
    Apply(rt, *group);
    return Value{};
}

// A pan is a transform that turns one side down; read back, it is how far
// the side that is not at full has gone.
Value GetPan(Runtime& rt, CallArgs& c) {
    SoundObject* s = Self(c);
    const auto group = s ? Group(rt, *s) : std::nullopt;
    if (!group) return Value{};
    const Runtime::SoundLevels& l = rt.Levels(*group);
    const double left = std::abs(l.LL), right = std::abs(l.RR);
    return Value::Num(Wrapped(left != 100 ? 100 - left : right - 100));
}

Value SetPan(Runtime& rt, CallArgs& c) {
    SoundObject* s = Self(c);
    const auto group = s ? Group(rt, *s) : std::nullopt;
    if (!group) return Value{};
    Runtime::SoundLevels& l = rt.Levels(*group);
    const double pan = Level(rt, c.At(0));
    l.LL = pan > 0 ? Wrapped(100 - pan) : 100;
    l.RR = pan < 0 ? Wrapped(100 + pan) : 100;
    l.LR = l.RL = 0;
    Apply(rt, *group);
    return Value{};
}

Value GetTransform(Runtime& rt, CallArgs& c) {
    SoundObject* s = Self(c);
    const auto group = s ? Group(rt, *s) : std::nullopt;
    if (!group) return Value{};
    const Runtime::SoundLevels& l = rt.Levels(*group);
    Object* o = rt.NewObject();
    rt.Set(o, "ll", Value::Num(l.LL));
    rt.Set(o, "lr", Value::Num(l.LR));
    rt.Set(o, "rr", Value::Num(l.RR));
    rt.Set(o, "rl", Value::Num(l.RL));
    return Value::Obj(o);
}

// Fields the object lacks keep their old values.
Value SetTransform(Runtime& rt, CallArgs& c) {
    SoundObject* s = Self(c);
    const auto group = s ? Group(rt, *s) : std::nullopt;
    if (!group || !c.At(0).IsObject()) return Value{};
    Object* t = c.At(0).O;
    Runtime::SoundLevels& l = rt.Levels(*group);
    for (auto [name, slot] : {std::pair{"ll", &l.LL}, {"lr", &l.LR}, {"rr", &l.RR}, {"rl", &l.RL}})
        if (rt.Has(t, name)) *slot = Wrapped(rt.ToNumber(rt.Get(t, name)));
    Apply(rt, *group);
    return Value{};
}

Value Duration(Runtime& rt, CallArgs& c) {
    SoundObject* s = Self(c);
    if (!s || !s->Def || s->Def->Format.Rate <= 0 || !Group(rt, *s)) return Value{};
    return Value::Num(std::round(s->Def->SampleCount * 1000.0 / s->Def->Format.Rate));
}

Value Position(Runtime& rt, CallArgs& c) {
    SoundObject* s = Self(c);
    if (!s || !s->Def || !Group(rt, *s)) return Value{};
    const auto ms = s->Token ? rt.GetMovie().SoundPositionMs(s->Token) : std::nullopt;
    return Value::Num(ms ? std::round(*ms) : 0);
}

}  // namespace

void InstallSound(Runtime& rt) {
    Object* proto = rt.Objects().Make<Object>(rt.Protos.Object);
    rt.Protos.Sound = proto;
    DefineClass(rt, "Sound", Construct, Construct, proto);
    rt.Method(proto, "attachSound", AttachSound);
    rt.Method(proto, "start", Start);
    rt.Method(proto, "stop", Stop);
    rt.Method(proto, "getVolume", GetVolume);
    rt.Method(proto, "setVolume", SetVolume);
    rt.Method(proto, "getPan", GetPan);
    rt.Method(proto, "setPan", SetPan);
    rt.Method(proto, "getTransform", GetTransform);
    rt.Method(proto, "setTransform", SetTransform);
    rt.Method(proto, "getDuration", Duration);
    rt.Method(proto, "getPosition", Position);
    Accessor(rt, proto, "duration", Duration);
    Accessor(rt, proto, "position", Position);
}

}  // namespace qb::script
