#pragma once
#include "flash/movie/DisplayObject.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <span>
#include <vector>

namespace qb::movie {

class Movie;

// A timeline instance: the root of a movie or a placed sprite. Frame
// numbers count from 1 here, as scripts see them.
class Clip : public DisplayObject {
public:
    Clip(Movie& movie, const movie::Timeline& timeline, const Character* character, uint16_t id, int nesting)
        : DisplayObject(character, id), movie_(movie), timeline_(timeline), nesting_(nesting) {}

    // Clips inside clips deeper than this are not created.
    static constexpr int kMaxNesting = 32;

    Clip* AsClip() override { return this; }

    const movie::Timeline& Timeline() const { return timeline_; }
    int CurrentFrame() const { return current_; }
    int FrameCount() const { return timeline_.FrameCount(); }
    // Names the clip among the movie's sound groups: its stream's and its
    // Sound objects'.
    uint64_t Serial();
    bool Playing() const { return playing_; }
    void SetPlaying(bool playing) { playing_ = playing; }

    // Enters frame 1 (a new clip shows its first frame at once).
    void Start();
    // One tick of the timeline: the next frame, or back to the first after
    // the last (`wrap` false instead halts on the last frame).
    void Advance(bool wrap = true);
    // Jumps to a frame (clamped to the timeline) and plays or halts there.
    // Going back rebuilds the stage from frame 1; the target frame's
    // scripts run, the frames jumped over only place and remove.
    // `scripts` false lands on the frame without running its actions, as a
    // jump past the last frame does.
    void Goto(int frame, bool play, bool scripts = true);

    // Depths from here on belong to scripts: the timeline never places or
    // removes anything there, and going back keeps it.
    static constexpr int kScriptDepths = 16384;
    // duplicateMovieClip: a copy of `original` (a child of this clip) at a
    // script depth, with its matrix and colour; attachMovie: a new clip of a
    // character. Either replaces what was at the depth. Null when refused.
    std::shared_ptr<DisplayObject> Duplicate(const DisplayObject& original, const std::string& name, int depth);
    std::shared_ptr<DisplayObject> Attach(uint16_t id, const std::string& name, int depth);
    // createEmptyMovieClip: a clip of one empty frame.
    std::shared_ptr<DisplayObject> AttachEmpty(const std::string& name, int depth);
    // createTextField: an empty field of `bounds` (twips, from its origin).
    std::shared_ptr<DisplayObject> AttachText(const std::string& name, int depth, const swf::Rect& bounds);
    // removeMovieClip: only what scripts made goes.
    void RemoveScripted(const DisplayObject& child);
    // swapDepths: the child moves to `depth`, and what was there to the
    // child's old depth.
    void SwapDepths(const DisplayObject& child, int depth);

    std::map<int, std::shared_ptr<DisplayObject>>& Children() { return children_; }
    const std::map<int, std::shared_ptr<DisplayObject>>& Children() const { return children_; }
    std::shared_ptr<DisplayObject> ChildNamed(const std::string& name) const;
    // A button shows the parts of one of its states.
    void ShowButtonState(ButtonDef::State state);
    ButtonDef::State ButtonState() const { return buttonState_; }

    // A child's name changed.
    void NamesChanged() { namesStale_ = true; }


private:
    // Frames and tags a jump over [from, to] crosses, counted no further than the jump budget left.
    size_t FramesWork(int from, int to) const;
    void RunFrame(int frame, bool scripts);
    void FrameSound(const swf::Tag& tag);
    void Place(const PlaceRecord& p);
    void Rebuild(int frame, bool scripts = true);
    // The root's frames also move the movie's dictionary through time.
    bool IsRootTimeline() const;
    std::shared_ptr<DisplayObject> Create(uint16_t id, int depth);
    void Apply(DisplayObject& obj, const PlaceRecord& p, bool fresh);
    // Takes an object off the stage: it and everything below it unload.
    void Drop(const std::shared_ptr<DisplayObject>& obj);
    void Born(const std::shared_ptr<DisplayObject>& obj);
    // A new object a script made, put at `depth` in place of what was there.
    std::shared_ptr<DisplayObject> AdoptScripted(std::shared_ptr<DisplayObject> obj, const std::string& name, int depth);
    void NameIfUnnamed(DisplayObject& obj);

    Movie& movie_;
    const movie::Timeline& timeline_;
    int nesting_;
    int current_ = 0;
    bool playing_ = true;
    uint64_t serial_ = 0;  // names this clip's sound stream
    std::map<int, std::shared_ptr<DisplayObject>> children_;
    mutable std::unordered_map<std::string, std::shared_ptr<DisplayObject>> names_;  // lower-cased
    mutable bool namesStale_ = true;
    ButtonDef::State buttonState_ = ButtonDef::State::Up;
    bool buttonShown_ = false;
};

// The object a script's path names from `base`: "/a/b", "_root.a", "../b",
// "this", "_parent"; null when there is none.
std::shared_ptr<DisplayObject> ResolvePath(const std::string& path, Clip& base, Clip& root);

// Every clip under `root` and itself, children before their parent and the
// newest (topmost) first: the order clips take their events in.
std::vector<std::shared_ptr<Clip>> EventOrder(Clip& root);

}  // namespace qb::movie
