/*
 * Runs one loaded movie: it builds the script runtime and the root clip, and each Tick steps every
 * clip's timeline, drains the script queues, runs timers, sound events and loads, then input's
 * after-frame rollover and a collection when one is due. Scripts wait in three queues: unload
 * events, initialize, class and construct steps, and frame scripts mixed with enterFrame and load
 * events. RunScripts empties them in that priority and caps frame scripts per tick. Every sound
 * request goes to the mixer under this movie's owner id and does nothing when there is no mixer.
 */
#include "flash/movie/Movie.h"

#include "flash/movie/FontFiles.h"
#include "flash/script/Heap.h"
#include "flash/script/Runtime.h"
#include "flash/swf/Reader.h"

#include <algorithm>
#include <chrono>

namespace qb::movie {

namespace {
// Whether a clip has a script to run every frame.
bool WantsFrames(const DisplayObject& d) {
    // An onClipEvent(enterFrame) action or an onEnterFrame property anywhere on the prototype
    // chain counts.
    for (const ClipAction& a : d.Actions)
        if (a.Events & EventEnterFrame) return true;
    int i = 0;
    // The walk stops after 256 links, so a prototype chain that loops back on itself still ends.
    for (script::Object* o = d.Face; o && i < 256; o = o->Proto, ++i)
        if (o->Props.Find("onEnterFrame")) return true;
    return false;
}
}  // namespace

Movie::Movie(std::shared_ptr<const MovieDef> def, sound::Mixer* mixer, uint64_t soundOwner,
             std::function<void(const std::string&)> traceSink, std::filesystem::path folder, long scriptStepsPerTick)
    : def_(std::move(def)), folder_(std::move(folder)), traceSink_(std::move(traceSink)),
      scriptStepLimit_(scriptStepsPerTick), mixer_(mixer), soundOwner_(soundOwner) {
    startMillis_ = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count());
    scripts_ = std::make_unique<script::Runtime>(*this);
    root_ = std::make_shared<Clip>(*this, def_->Root(), nullptr, 0, 0);
    root_->LiveToken = liveToken_;
    root_->Start();
    // Drains whatever the root's Start queued, so the first frame's scripts have run before the
    // first Tick.
    RunScripts();
}

Movie::~Movie() {
    // The mixer drops everything it holds under this movie's owner id.
    if (mixer_) mixer_->Forget(soundOwner_);
}

double Movie::MovieMillis() const {
    const double rate = def_->File().FrameRate;
    // The tick count becomes milliseconds at the file's frame rate; tick 30 at 15 fps gives 2000
    // ms. A rate of 0.01 or less counts as 12 fps.
    return static_cast<double>(tick_) * 1000.0 / (rate > 0.01 ? rate : 12.0);
}

void Movie::Tick() {
    ++tick_;
    // The per-tick budgets for script steps and gotos start over each frame.
    scriptSteps_ = 0;
    jumps_ = 0;
    jumpWork_ = 0;
    AdvanceClips();
    // Without Loop the root halts as it reaches its last frame (its scripts
    // may still send it elsewhere).
    if (!loop_ && root_->CurrentFrame() >= root_->FrameCount()) root_->SetPlaying(false);
    // Runs twice: once for what advancing the clips queued, again for what timers, sound events
    // and loads queued.
    RunScripts();
    scripts_->RunTimers(MovieMillis());
    scripts_->DeliverSoundEvents();
    scripts_->RunLoads();
    RunScripts();
    // Comes after every script, so rollover sees where this frame's scripts left things.
    input_.AfterFrame();
    scripts_->CollectIfDue();
}

void Movie::ClipEvent(DisplayObject& obj, uint32_t event, const char* method) {
    for (const ClipAction& a : obj.Actions)
        if (a.Events & event) {
            // A removed object runs only unload actions; any other event stops here, its method
            // included.
            if (obj.Removed && !(event & EventUnload)) return;
            if (Clip* c = obj.AsClip()) scripts_->RunActions(*c, a.Code);
        }
    if (method) scripts_->RunEvent(obj, method);
}

void Movie::AdvanceClips() {
    // The newest clips first: the reverse of the order they were placed in,
    // which the reverse of the stage's tree order follows. Each queues its
    // enterFrame event, then steps its timeline; clips placed meanwhile wait
    // for the next frame.
    for (const auto& clip : EventOrder(*root_)) {
        Clip& c = *clip;
        if (c.Removed) continue;
        const bool isRoot = &c == root_.get();
        // A clip placed during this tick waits for the next one. The root is never skipped.
        if (!isRoot && c.BornTick == tick_) continue;
        if (WantsFrames(c)) queue_.push_back({c.weak_from_this(), {}, std::nullopt, EventEnterFrame});
        // Only the root obeys Loop; every other timeline wraps around.
        c.Advance(isRoot ? loop_ : true);
    }
}

bool Movie::TakeJumpWork(size_t units) {
    // The first request of a tick always succeeds, however large, so one jump can always happen.
    // Later ones must fit in what is left: with 10 units left, a request for 12 fails.
    if (jumpWork_ > 0 && units > JumpWorkLeft()) return false;
    jumpWork_ += units;
    return true;
}

void Movie::GotoFrame(int frameNum, bool play) {
    scriptSteps_ = 0;
    jumps_ = 0;
    jumpWork_ = 0;
    // The host counts frames from 0 while Goto counts from 1, so frame 0 becomes Goto(1).
    root_->Goto(frameNum + 1, play);
    RunScripts();
}

void Movie::QueueScript(Clip& clip, std::span<const uint8_t> code) {
    queue_.push_back({clip.weak_from_this(), code, std::nullopt});
}

void Movie::QueueInitScript(std::span<const uint8_t> body) {
    // Each body runs once, keyed by its address. Its first two bytes are the sprite id, low byte
    // first: bytes 0x05 0x01 give 0x0105.
    if (body.size() < 2 || !initsRun_.insert(body.data()).second) return;
    queue_.push_back({{}, body.subspan(2), static_cast<uint16_t>(body[0] | body[1] << 8)});
}

void Movie::QueueLoad(const std::shared_ptr<DisplayObject>& obj) {
    // Only clips hear of their loading.
    if (!obj->AsClip() || queue_.size() >= kMaxObjects) return;
    queue_.push_back({obj, {}, std::nullopt, EventLoad});
    // Its initialize and construct handlers run before the frame's scripts,
    // every initialize first.
    uint32_t events = 0;
    for (const ClipAction& a : obj->Actions) events |= a.Events;
    const auto firstConstruct = [this] {
        return std::find_if(inits_.begin(), inits_.end(),
                            [](const Event& e) { return e.Which == EventConstruct || e.Which == kClassConstruct; });
    };
    // Initialize goes before the first construct step, so initializes stay in queue order yet all
    // come before the constructs. With [Ia, Ca] queued, a new clip b gives [Ia, Ib, Ca].
    if (events & EventInitialize) inits_.insert(firstConstruct(), {obj, EventInitialize});
    // A class registered for the symbol makes it one of its instances
    // between the two.
    const bool mayHaveClass =
        obj->Char && obj->Char->Kind == Character::Kind::Sprite && !def_->ExportNames(obj->CharacterId).empty();
    // The prototype step is not a construct step either, so it lands after Ib and before Ca: [Ia,
    // Ib, Pb, Ca], then Cb and Kb are appended at the end.
    if (mayHaveClass) inits_.insert(firstConstruct(), {obj, kClassPrototype});
    if (events & EventConstruct) inits_.push_back({obj, EventConstruct});
    if (mayHaveClass) inits_.push_back({obj, kClassConstruct});
}

void Movie::QueueUnload(const std::shared_ptr<DisplayObject>& obj) {
    // Only what a script could hear of needs its unload event.
    if (!obj->Face && obj->Actions.empty()) return;
    if (unloads_.size() < kMaxObjects) unloads_.push_back({obj, EventUnload});
}

void Movie::MarkScriptRoots(script::Marker& m) const {
    // Pending events keep their objects' script faces reachable, so a collection cannot free them
    // before the event runs.
    for (const Event& e : unloads_) m.Mark(e.Object->Face);
    for (const Event& e : inits_) m.Mark(e.Object->Face);
}

std::shared_ptr<DisplayObject> Movie::FirstInstance(uint16_t id) const {
    // Each clip's children are checked before any is searched. Clips are pushed in reverse so the
    // first child is searched first.
    std::vector<const Clip*> stack{root_.get()};
    while (!stack.empty()) {
        const Clip* c = stack.back();
        stack.pop_back();
        for (const auto& [depth, child] : c->Children())
            if (child->CharacterId == id && child->Char && child->Char->Kind == Character::Kind::Sprite) return child;
        for (auto it = c->Children().rbegin(); it != c->Children().rend(); ++it)
            if (const Clip* k = it->second->AsClip()) stack.push_back(k);
    }
    return nullptr;
}

void Movie::RunScripts() {
    int ran = 0;
    // Unload events first, then sprite set-up scripts, initialize and
    // construct, then frame scripts and the enterFrame and load events in
    // the order they were queued.
    while (!unloads_.empty() || !inits_.empty() || !queue_.empty()) {
        // Only frame scripts count: events are bounded by the clips there are.
        if (!queue_.empty() && !queue_.front().Event && unloads_.empty() && inits_.empty() &&
            ++ran > kMaxScriptsPerTick) {
            // A goto loop between frame scripts: the rest waits for good.
            queue_.clear();
            unloads_.clear();
            inits_.clear();
            break;
        }
        if (!unloads_.empty()) {
            Event e = std::move(unloads_.front());
            unloads_.pop_front();
            ClipEvent(*e.Object, EventUnload, "onUnload");
            continue;
        }
        // Sprite set-up scripts come before any clip's initialize: they are
        // what registers the classes clips are made of.
        auto setUp = std::find_if(queue_.begin(), queue_.end(), [](const Script& q) { return q.InitSprite.has_value(); });
        Script s;
        // A set-up script jumps the queue only while an init waits; otherwise it runs in its
        // queued turn.
        if (!inits_.empty() && setUp != queue_.end()) {
            s = *setUp;
            queue_.erase(setUp);
        } else if (!inits_.empty()) {
            Event e = std::move(inits_.front());
            inits_.pop_front();
            // A removed object's init steps are dropped.
            if (e.Object->Removed) continue;
            using Step = script::Runtime::ClassStep;
            if (e.Which == kClassPrototype) scripts_->ConstructRegisteredClass(*e.Object, {}, Step::Prototype);
            else if (e.Which == kClassConstruct) scripts_->ConstructRegisteredClass(*e.Object, {}, Step::Constructor);
            else ClipEvent(*e.Object, e.Which, nullptr);
            continue;
        } else {
            s = queue_.front();
            queue_.pop_front();
        }
        // A set-up script runs on the first instance of its sprite, or on the root when none is
        // placed.
        auto owner = s.InitSprite ? FirstInstance(*s.InitSprite) : s.Clip.lock();
        if (s.InitSprite && !owner) owner = root_;
        if (!owner || owner->Removed) continue;
        if (s.Event == EventEnterFrame) ClipEvent(*owner, EventEnterFrame, "onEnterFrame");
        else if (s.Event == EventLoad) ClipEvent(*owner, EventLoad, "onLoad");
        else if (Clip* c = owner->AsClip()) scripts_->RunActions(*c, s.Code);
    }
}

bool Movie::Idle() const {
    if (!queue_.empty() || !unloads_.empty() || !inits_.empty() || scripts_->HasTimers() ||
        scripts_->HasLoads())
        return false;
    std::vector<const Clip*> stack{root_.get()};
    while (!stack.empty()) {
        const Clip* c = stack.back();
        stack.pop_back();
        // A playing clip with more than one frame, or one with a per-frame script, would change on
        // the next tick.
        if (c->Playing() && c->FrameCount() > 1) return false;
        if (WantsFrames(*c)) return false;
        for (const auto& [depth, child] : c->Children())
            if (const Clip* k = const_cast<DisplayObject&>(*child).AsClip()) stack.push_back(k);
    }
    return true;
}

void Movie::Trace(std::string line) {
    if (traceSink_) traceSink_(line);
    trace_.push_back(std::move(line));
    while (trace_.size() > 500) trace_.pop_front();
}

void Movie::PlaySoundTag(const swf::Tag& tag) {
    if (!mixer_) return;
    swf::Reader r(tag.Body);
    uint16_t id = 0;
    // StartSound names the sound by id; any other tag names it by export name.
    if (tag.Code == swf::tags::StartSound) id = r.U16();
    else id = def_->FindExport(r.String());
    PlaySound(id, sound::ReadSoundInfo(r));
}

void Movie::PlaySound(uint16_t id, const sound::SoundInfo& info) {
    if (!mixer_) return;
    const sound::SoundDef* sound = def_->FindSound(id);
    if (!sound) return;
    // The sound shares the definition's life, which holds its bytes.
    mixer_->StartSound(soundOwner_, id, std::shared_ptr<const sound::SoundDef>(def_, sound), info);
}

void Movie::StreamBlock(uint64_t stream, const Timeline& timeline, std::span<const uint8_t> block) {
    if (!mixer_ || !timeline.Stream) return;
    mixer_->StreamBlock(soundOwner_, stream, *timeline.Stream, block, def_);
}

void Movie::StopSounds() {
    if (mixer_) mixer_->StopOwner(soundOwner_);
}

void Movie::StartScriptSound(std::shared_ptr<const sound::SoundDef> sound, uint16_t id, const sound::SoundInfo& info,
                             uint64_t group, uint64_t token) {
    if (mixer_) mixer_->StartSound(soundOwner_, id, std::move(sound), info, group, token);
}

void Movie::StopScriptSounds(uint64_t group, std::optional<uint16_t> id) {
    if (!mixer_) return;
    if (id) mixer_->StopSound(soundOwner_, *id);
    else mixer_->StopGroup(soundOwner_, group);
}

void Movie::SetSoundGain(uint64_t group, const sound::Gain& gain) {
    if (mixer_) mixer_->SetGain(soundOwner_, group, gain);
}

std::vector<uint64_t> Movie::TakeFinishedSounds() {
    return mixer_ ? mixer_->TakeFinished(soundOwner_) : std::vector<uint64_t>{};
}

std::optional<double> Movie::SoundPositionMs(uint64_t token) const {
    if (!mixer_) return std::nullopt;
    const auto frames = mixer_->Position(soundOwner_, token);
    if (!frames) return std::nullopt;
    // The mixer counts frames at kRate per second.
    return static_cast<double>(*frames) * 1000.0 / sound::Mixer::kRate;
}

HostGlyphCache& Movie::MeasuringGlyphs() {
    // Created on first use and kept for the movie's life.
    if (!measuring_) measuring_ = std::make_unique<HostGlyphCache>(FontFilesHost());
    return *measuring_;
}

}  // namespace qb::movie
