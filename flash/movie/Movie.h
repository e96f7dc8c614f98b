#pragma once
#include "flash/movie/Clip.h"
#include "flash/movie/FontHost.h"
#include "flash/movie/InputRouter.h"
#include "flash/movie/MovieDef.h"
#include "flash/sound/Mixer.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qb::script {
class Marker;
class Runtime;
}  // namespace qb::script

namespace qb::movie {

// A movie being played: its stage (the root clip and everything below it),
// its scripts, and the rules of the root timeline. Frame numbers here count
// from 0 as the control reports them; clips and scripts count from 1.
class Movie {
public:
    // Sounds go to `mixer` (none: the movie is silent) as `soundOwner`'s.
    // Every line trace() prints also goes to `traceSink` as it is printed,
    // from the first frame's scripts on. Files its scripts load come from
    // `folder` (none: every load fails). A host that plays many movies for
    // a moment each may give their scripts fewer steps a frame of time.
    explicit Movie(std::shared_ptr<const MovieDef> def, sound::Mixer* mixer = nullptr, uint64_t soundOwner = 0,
                   std::function<void(const std::string&)> traceSink = {}, std::filesystem::path folder = {},
                   long scriptStepsPerTick = kMaxScriptStepsPerTick);
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;
    ~Movie();

    const MovieDef& Definition() const { return *def_; }
    // What an id means now: the dictionary as the root frame being played
    // (or rebuilt) leaves it.
    const Character* Lookup(uint16_t id) const { return def_->FindAt(id, dictionaryFrame_); }
    int DictionaryFrame() const { return dictionaryFrame_; }
    void SetDictionaryFrame(int frame) { dictionaryFrame_ = frame; }
    const std::filesystem::path& Folder() const { return folder_; }
    const std::shared_ptr<const MovieDef>& DefinitionPtr() const { return def_; }
    int Version() const { return def_->File().Version; }
    Clip& Root() { return *root_; }
    const Clip& Root() const { return *root_; }

    // One frame of time: clips get their enterFrame events, every playing
    // timeline moves on, then the scripts of the frames entered run, then
    // the load and unload events of clips placed and removed.
    void Tick();

    // With Loop false the root halts on its last frame instead of wrapping.
    void SetLoop(bool loop) { loop_ = loop; }
    bool Loop() const { return loop_; }
    void Play() { root_->SetPlaying(true); }
    void Stop() { root_->SetPlaying(false); }
    bool Playing() const { return root_->Playing(); }
    int FrameNum() const { return root_->CurrentFrame() - 1; }
    int TotalFrames() const { return root_->FrameCount(); }
    void GotoFrame(int frameNum, bool play);

    // The user's input, between frames, each handled at once in the order
    // given. Positions are pixels of the movie's own stage (as its frame
    // rectangle counts them, before any scaling to the window); keys are
    // Windows virtual-key codes with the character the key makes (0: none).
    // (0, 0) is the frame rectangle's top left corner, wherever the movie put it.
    void MouseMove(double x, double y) { input_.Move(StageX(x), StageY(y)); }
    void MouseDown(double x, double y) { input_.Down(StageX(x), StageY(y)); }
    void MouseUp(double x, double y) { input_.Up(StageX(x), StageY(y)); }
    // Wheel turns in lines, positive away from the user.
    void MouseWheel(int lines) { input_.Wheel(lines); }
    void KeyDown(int virtualKey, uint32_t ch) { input_.KeyDown(virtualKey, ch); }
    void KeyUp(int virtualKey, uint32_t ch) { input_.KeyUp(virtualKey, ch); }
    void TextInput(std::u32string_view text) { input_.TextInput(text); }
    void TextCommand(FieldCommand command) { input_.TextCommand(command); }
    void ImePreedit(std::u32string_view text, std::optional<size_t> cursor) { input_.ImePreedit(text, cursor); }
    // Whether the pointer should show a hand: it is over a button or a
    // clip that answers clicks and the movie did not turn the hand off.
    bool WantsHandCursor() const { return !cursorHidden_ && input_.HandCursor(); }
    InputRouter& Input() { return input_; }
    const InputRouter& Input() const { return input_; }

    // Whether the picture may have changed since the last TakeDirty.
    bool TakeDirty() { return std::exchange(dirty_, false); }
    // True when ticking would change nothing: no timeline with more than one
    // frame is playing, no script waits, and no clip or timer has scripts to
    // run each frame.
    bool Idle() const;

    // What trace() printed, the newest last (a few hundred lines at most).
    const std::deque<std::string>& TraceLog() const { return trace_; }

    // For clips and scripts.
    void MarkDirty() { dirty_ = true; }
    void QueueScript(Clip& clip, std::span<const uint8_t> code);
    // A clip's onClipEvent scripts for `event`, then its `method` if it has one.
    void RunClipEvent(DisplayObject& obj, uint32_t event, const char* method) { ClipEvent(obj, event, method); }
    // The scripts and events waiting, run now (after input).
    void RunPendingScripts() { RunScripts(); }
    // A DoInitAction body (sprite id, then the script): queued the first
    // time only; it runs in the sprite's first instance, or the root.
    void QueueInitScript(std::span<const uint8_t> body);
    // A clip placed or removed: its load event takes its turn after the
    // scripts now waiting, its unload event before them.
    void QueueLoad(const std::shared_ptr<DisplayObject>& obj);
    void QueueUnload(const std::shared_ptr<DisplayObject>& obj);
    // Variables a clip loaded have arrived: its data event runs now.
    void DataArrived(DisplayObject& obj) { ClipEvent(obj, EventData, "onData"); }
    // The movie's scripts: its variables and objects.
    script::Runtime& Scripts() { return *scripts_; }
    // Script objects the waiting events hold.
    void MarkScriptRoots(script::Marker& m) const;
    // Host glyphs for measuring text fields' text (textWidth...), made
    // when first asked for.
    HostGlyphCache& MeasuringGlyphs();
    // The timeline of clips scripts make empty.
    const movie::Timeline& EmptyTimeline() const { return empty_; }
    // Mouse.hide() and Mouse.show(): whether the movie wants the pointer hidden.
    void SetCursorHidden(bool hidden) { cursorHidden_ = hidden; }
    bool CursorHidden() const { return cursorHidden_; }
    // Milliseconds of movie time: frames played at the movie's rate.
    double MovieMillis() const;
    uint64_t TickCount() const { return tick_; }
    int NextInstanceNumber() { return ++instances_; }
    std::shared_ptr<const int> LiveToken() const { return liveToken_; }
    bool MayPlace() const { return liveToken_.use_count() < kMaxObjects; }
    void Trace(std::string line);
    // What one frame of time may spend on scripts and on jumps: a hostile
    // movie gets a frame that ends, with the rest of its work dropped.
    bool TakeScriptStep() { return scriptSteps_ < scriptStepLimit_ && ++scriptSteps_; }
    // A step that moves a long string costs as many steps as it moves
    // kScriptStepBytes: a frame of time copies only so much text.
    bool TakeScriptWork(size_t bytes) {
        scriptSteps_ += static_cast<long>(std::min<size_t>(bytes / kScriptStepBytes, kMaxScriptStepsPerTick));
        return scriptSteps_ <= scriptStepLimit_;
    }

    bool TakeJump() { return jumps_ < kMaxJumpsPerTick && ++jumps_; }
    // A jump replays or rereads the frames it crosses. The first jump of a
    // frame of time is always taken; later ones only while the frames and
    // tags they would cross fit what is left, so a script bouncing across a
    // timeline of a million frames cannot hold the frame for minutes.
    bool TakeJumpWork(size_t units);
    size_t JumpWorkLeft() const { return jumpWork_ < jumpWorkLimit_ ? jumpWorkLimit_ - jumpWork_ : 0; }
    void SetJumpWorkPerTick(size_t units) { jumpWorkLimit_ = units; }
    uint64_t StartMillis() const { return startMillis_; }
    // Sound commands of frames and scripts.
    void PlaySoundTag(const swf::Tag& tag);
    void PlaySound(uint16_t id, const sound::SoundInfo& info);
    void StreamBlock(uint64_t stream, const Timeline& timeline, std::span<const uint8_t> block);
    void StopSounds();
    // Sounds scripts start: `group` is the clip whose Sound objects set
    // their volume (its serial; 0 the whole movie's), `token` what
    // TakeFinishedSounds reports when the sound has played out.
    void StartScriptSound(std::shared_ptr<const sound::SoundDef> sound, uint16_t id, const sound::SoundInfo& info,
                          uint64_t group, uint64_t token);
    void StopScriptSounds(uint64_t group, std::optional<uint16_t> id);
    void SetSoundGain(uint64_t group, const sound::Gain& gain);
    std::vector<uint64_t> TakeFinishedSounds();
    std::optional<double> SoundPositionMs(uint64_t token) const;
    uint64_t NextSoundToken() { return ++soundTokens_; }
    uint64_t NextClipSerial() { return ++clipSerials_; }

    static constexpr long kMaxObjects = 100000;
    static constexpr int kMaxScriptsPerTick = 4096;
    static constexpr long kMaxScriptStepsPerTick = 1000000;
    static constexpr size_t kScriptStepBytes = 256;
    static constexpr int kMaxJumpsPerTick = 2000;
    static constexpr size_t kJumpWorkPerTick = size_t{1} << 20;

private:
    struct Script {
        std::weak_ptr<DisplayObject> Clip;
        std::span<const uint8_t> Code;
        std::optional<uint16_t> InitSprite;  // the clip is found when it runs
        uint32_t Event = 0;                  // a clip event (enterFrame, load) rather than code
    };
    // A clip event; an unloading object is held until it ran.
    struct Event {
        std::shared_ptr<DisplayObject> Object;
        uint32_t Which = 0;
    };
    // Not clip events: the prototype, then the constructor, of the class
    // registered for a placed clip's symbol.
    static constexpr uint32_t kClassPrototype = 0x40000000, kClassConstruct = 0x80000000;
    // Every clip's enterFrame event and timeline step, newest clip first.
    void AdvanceClips();
    void ClipEvent(DisplayObject& obj, uint32_t event, const char* method);
    std::shared_ptr<DisplayObject> FirstInstance(uint16_t id) const;
    double StageX(double px) const { return px * swf::kTwipsPerPixel + def_->File().FrameRect.XMin; }
    double StageY(double px) const { return px * swf::kTwipsPerPixel + def_->File().FrameRect.YMin; }
    void RunScripts();

    std::shared_ptr<const MovieDef> def_;
    int dictionaryFrame_ = 1;
    std::filesystem::path folder_;
    std::shared_ptr<const int> liveToken_ = std::make_shared<const int>(0);
    movie::Timeline empty_;
    std::unique_ptr<script::Runtime> scripts_;
    std::unique_ptr<HostGlyphCache> measuring_;
    std::shared_ptr<Clip> root_;
    std::deque<Script> queue_;
    std::deque<Event> unloads_;  // run before anything else waiting
    std::deque<Event> inits_;    // initialize, then construct: before frame scripts
    std::unordered_set<const uint8_t*> initsRun_;  // by where their bytes are
    std::deque<std::string> trace_;
    std::function<void(const std::string&)> traceSink_;
    bool loop_ = true;
    bool cursorHidden_ = false;
    bool dirty_ = true;
    uint64_t tick_ = 0;
    long scriptSteps_ = 0;
    long scriptStepLimit_ = kMaxScriptStepsPerTick;
    int jumps_ = 0;
    size_t jumpWork_ = 0;
    size_t jumpWorkLimit_ = kJumpWorkPerTick;
    int instances_ = 0;
    uint64_t startMillis_ = 0;
    sound::Mixer* mixer_;
    uint64_t soundOwner_;
    uint64_t soundTokens_ = 0;
    uint64_t clipSerials_ = 0;
    InputRouter input_{*this};
};

}  // namespace qb::movie
