/*
 * Plays one movie on a worker thread started by the constructor. Calls from outside (loading,
 * input, settings) change shared state under mutex_, mark redraw_, refresh the status fields
 * through Publish and then Wake the thread. Run waits for the next frame's time or for a wake,
 * then ticks the movie and opens or closes the sound output through UpdateOutput. It renders into
 * back_, swaps that with front_ under pictureMutex_, and calls onFrame_ with no lock held.
 * WithPicture reads front_, and the destructor stops the loop and joins the thread.
 */
#include "flash/Playback.h"

#include "platform/File.h"

#include <algorithm>
#include <utility>

namespace qb::flash {

// mixer_ is built from audio_.Mp3, read after audio_ has taken the moved-in host, so it relies on
// audio_ being constructed before mixer_.
Playback::Playback(FrameReady onFrame, sound::AudioHost audio, std::shared_ptr<const movie::FontHost> fonts)
    : onFrame_(std::move(onFrame)), renderer_(render::Quality::High, std::move(fonts)), audio_(std::move(audio)),
      mixer_(audio_.Mp3) {
    // The thread is started last, once every member that Run uses is set up.
    thread_ = std::thread([this] { Run(); });
}

// quit_ is set under the lock, so Run cannot check it and then start waiting without seeing the
// change. Join waits for Run to drop its output and return.
Playback::~Playback() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Playback::Wake() { wake_.notify_all(); }

// Called with mutex_ held. It copies the movie's state into plain fields; with no movie they
// become 0 and false.
void Playback::Publish() {
    frameNum_ = movie_ ? movie_->FrameNum() : 0;
    totalFrames_ = movie_ ? movie_->TotalFrames() : 0;
    playing_ = movie_ && movie_->Playing();
    handCursor_ = movie_ && movie_->WantsHandCursor();
    cursorHidden_ = movie_ && movie_->CursorHidden();
}

bool Playback::Load(const std::string& path) {
    auto bytes = ReadWholeFile(path);
    // A file that cannot be read still removes the current movie, and Load returns false.
    if (!bytes) {
        Unload();
        return false;
    }
    // The bytes are taken as UTF-8 through u8string, so a non-ASCII path keeps its characters.
    // Only the file's folder goes on to the movie.
    return LoadBytes(std::move(*bytes), std::filesystem::path(std::u8string(path.begin(), path.end())).parent_path());
}

bool Playback::LoadBytes(std::vector<uint8_t> bytes, std::filesystem::path folder, swf::LoadError* error) {
    swf::LoadError refused;
    auto def = movie::MovieDef::Load(std::move(bytes), refused);
    if (error) *error = refused;
    // Frame 1 (and its scripts) is entered here, outside the lock, so the
    // current picture keeps playing meanwhile; its sounds are told from the
    // current movie's by their owner.
    uint64_t owner = 0;
    {
        std::lock_guard lock(mutex_);
        // Each load gets a new, larger owner number under the lock. The new movie's sounds carry
        // it, and StopAllBut later silences every other owner.
        owner = ++soundOwner_;
    }
    // If parsing fails, next is null, so the current movie is still replaced, by none.
    auto next = def ? std::make_unique<movie::Movie>(def, &mixer_, owner, nullptr, std::move(folder)) : nullptr;
    std::unique_ptr<movie::Movie> old;
    {
        std::lock_guard lock(mutex_);
        old = std::move(movie_);
        // The old movie's output closes; the new one's opens if it sounds.
        mixer_.StopAllBut(owner);
        if (old) closeOutput_ = true;
        outputRefused_ = false;
        movie_ = std::move(next);
        if (movie_) {
            movie_->SetLoop(loop_);
            const double rate = movie_->Definition().File().FrameRate;
            // A rate below 0.01 becomes 12 fps, and anything over 120 is capped. For example, 30
            // gives an interval of 1/30 s (about 33.3 ms), and 240 becomes 120 (about 8.3 ms).
            const double fps = rate < 0.01 ? 12.0 : std::min(rate, 120.0);
            interval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            nextTick_ = Clock::now() + interval_;
        }
        redraw_ = true;
        Publish();
    }
    Wake();
    return def != nullptr;  // `old` goes away here, outside the lock
}

void Playback::Unload() {
    std::unique_ptr<movie::Movie> old;
    {
        std::lock_guard lock(mutex_);
        old = std::move(movie_);
        CloseOutput();
        redraw_ = true;
        Publish();
    }
    Wake();
}

void Playback::Play() {
    {
        std::lock_guard lock(mutex_);
        if (!movie_) return;
        // Resuming from a stop sets the next frame one interval from now, so the stopped time is
        // not made up in a burst of ticks.
        if (!movie_->Playing()) nextTick_ = Clock::now() + interval_;
        movie_->Play();
        Publish();
    }
    Wake();
}

void Playback::PointerInput(Pointer what, int x, int y) {
    {
        std::lock_guard lock(mutex_);
        // Input is dropped until SetSize has given a positive size, since the scaling needs one.
        if (!movie_ || width_ <= 0 || height_ <= 0) return;
        // Window pixels back through the fit-and-centre scaling to the
        // stage's own pixels, counted from its frame's corner.
        const swf::Rect& frame = movie_->Definition().File().FrameRect;
        double sx = 0, sy = 0;
        // Adding 0.5 takes the centre of the pixel. The inverse of the show-all matrix maps window
        // pixels back to frame coordinates, which the next two lines turn into stage pixels from
        // the frame's corner.
        movie::ShowAllMatrix(frame, width_, height_).Inverse().Apply(x + 0.5, y + 0.5, sx, sy);
        sx = (sx - frame.XMin) / swf::kTwipsPerPixel;
        sy = (sy - frame.YMin) / swf::kTwipsPerPixel;
        if (what == Pointer::Move) movie_->MouseMove(sx, sy);
        else if (what == Pointer::Down) movie_->MouseDown(sx, sy);
        else movie_->MouseUp(sx, sy);
        AfterInput();
    }
    Wake();
}

void Playback::WheelInput(int lines) {
    {
        std::lock_guard lock(mutex_);
        if (!movie_) return;
        movie_->MouseWheel(lines);
        AfterInput();
    }
    Wake();
}

void Playback::KeyInput(bool down, int virtualKey, uint32_t ch) {
    {
        std::lock_guard lock(mutex_);
        if (!movie_) return;
        if (down) movie_->KeyDown(virtualKey, ch);
        else movie_->KeyUp(virtualKey, ch);
        AfterInput();
    }
    Wake();
}

void Playback::TextInput(std::u32string_view text) {
    {
        std::lock_guard lock(mutex_);
        if (!movie_) return;
        movie_->TextInput(text);
        AfterInput();
    }
    Wake();
}

void Playback::TextCommand(movie::FieldCommand command, std::u32string& clipboard) {
    {
        std::lock_guard lock(mutex_);
        if (!movie_) return;
        // The caller's clipboard goes into the movie before the command and is copied back after
        // it, so cut and copy reach the caller and paste sees the caller's text.
        movie_->Input().Clipboard = clipboard;
        movie_->TextCommand(command);
        clipboard = movie_->Input().Clipboard;
        AfterInput();
    }
    Wake();
}

// Must be called with mutex_ held.
void Playback::AfterInput() {
    // What the input's scripts changed shows without waiting for a frame.
    redraw_ = true;
    Publish();
}

void Playback::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (movie_) movie_->Stop();
        CloseOutput();
        Publish();
    }
    Wake();
}

// Must be called with mutex_ held. It stops every sound at once; the device itself is closed later
// by the worker in UpdateOutput. Clearing outputRefused_ lets a later sound try opening the device
// again.
void Playback::CloseOutput() {
    mixer_.StopAll();
    closeOutput_ = true;
    outputRefused_ = false;
}

// soundOwner_ is the newest load's owner, so only the current movie's stream backlog counts.
bool Playback::StreamBehind() const {
    // Only a sound that is being played can be waited for.
    return output_ && mixer_.StreamBacklog(soundOwner_) > kMaxStreamAhead;
}

// Runs on the worker with the lock held. It releases the lock around closing and opening the
// device, so slow device calls do not block callers. A refused open sets outputRefused_, and it is
// not tried again until CloseOutput or a load clears that flag.
void Playback::UpdateOutput(std::unique_lock<std::mutex>& lock) {
    if (std::exchange(closeOutput_, false) && output_) {
        auto closing = std::move(output_);
        soundOpen_ = false;
        lock.unlock();
        closing.reset();
        lock.lock();
    }
    if (!output_ && !outputRefused_ && audio_.Open && movie_ && mixer_.Sounding()) {
        lock.unlock();
        auto opened = audio_.Open(mixer_);
        lock.lock();
        output_ = std::move(opened);
        outputRefused_ = output_ == nullptr;
        soundOpen_ = output_ != nullptr;
    }
}

void Playback::SetLoop(bool loop) {
    {
        std::lock_guard lock(mutex_);
        loop_ = loop;
        if (movie_) movie_->SetLoop(loop);
    }
    Wake();
}

void Playback::SetQuality(render::Quality quality) {
    {
        std::lock_guard lock(mutex_);
        renderer_.SetQuality(quality);
        redraw_ = true;
    }
    Wake();
}

void Playback::SetBackground(std::optional<uint32_t> rgb) {
    {
        std::lock_guard lock(mutex_);
        background_ = rgb;
        redraw_ = true;
    }
    Wake();
}

void Playback::SetSize(int width, int height) {
    {
        std::lock_guard lock(mutex_);
        // Sizes are kept between 0 and 16384, and a negative size becomes 0.
        width_ = std::clamp(width, 0, 16384);
        height_ = std::clamp(height, 0, 16384);
        redraw_ = true;
    }
    Wake();
}

// read runs while pictureMutex_ is held, so it must not keep the image past the call; the worker's
// swap waits until it returns.
void Playback::WithPicture(const std::function<void(const render::Image&)>& read) const {
    std::lock_guard lock(pictureMutex_);
    read(front_);
}

void Playback::Run() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        UpdateOutput(lock);
        // quit_ can be set while UpdateOutput has the lock released.
        if (quit_) break;
        const bool ticking = movie_ && !movie_->Idle();
        // A pending redraw skips the wait. A ticking movie waits until its next frame, and an idle
        // one until the next Wake.
        if (!redraw_) {
            if (ticking) wake_.wait_until(lock, nextTick_);
            else wake_.wait(lock);
            if (quit_) break;
        }
        // With the sound stream behind, the frame is tried again after a quarter interval, about
        // 8.3 ms at 30 fps.
        if (movie_ && !movie_->Idle() && Clock::now() >= nextTick_ && StreamBehind()) {
            // The movie's stream sound lags its frames: the next frame waits for it.
            nextTick_ = Clock::now() + interval_ / 4;
        } else if (movie_ && !movie_->Idle() && Clock::now() >= nextTick_) {
            const bool wasPlaying = movie_->Playing();
            movie_->Tick();
            // A movie that halts on its last frame (its own stop there, or
            // no looping) has ended, and its sound with it; a halt on the
            // way, or a still of one frame, leaves its sounds playing.
            if (wasPlaying && !movie_->Playing() && movie_->TotalFrames() > 1 &&
                movie_->FrameNum() == movie_->TotalFrames() - 1)
                CloseOutput();
            // The target moves on from the last target rather than from now, which keeps the frame
            // rate steady.
            nextTick_ += interval_;
            // Far behind (a slow frame, a suspended machine): no catching up in a burst.
            if (Clock::now() > nextTick_ + 2 * interval_) nextTick_ = Clock::now() + interval_;
            Publish();
            // Before the frame is drawn: a picture shown has its sound under way.
            UpdateOutput(lock);
        }
        const bool changed = movie_ ? movie_->TakeDirty() : false;
        if (!(changed || redraw_)) continue;
        redraw_ = false;
        if (back_.Width != width_ || back_.Height != height_) back_.Resize(width_, height_);
        if (movie_) {
            std::optional<swf::Rgba> bg;
            // The background is packed as 0xRRGGBB. For example, 0x336699 gives red 0x33, green
            // 0x66 and blue 0x99, with alpha 255.
            if (background_)
                bg = swf::Rgba{static_cast<uint8_t>(*background_ >> 16), static_cast<uint8_t>(*background_ >> 8),
                               static_cast<uint8_t>(*background_), 255};
            renderer_.Render(*movie_, back_, bg);
        } else {
            // With no movie, the picture is the background colour, or white if none is set, with
            // 0xFF in the top byte.
            const uint32_t rgb = background_.value_or(0xFFFFFF);
            std::fill(back_.Pixels.begin(), back_.Pixels.end(), 0xFF000000u | rgb);
        }
        {
            std::lock_guard picture(pictureMutex_);
            // Only the swap holds pictureMutex_, so a reader never sees a picture that is still
            // being drawn.
            std::swap(front_, back_);
        }
        ++drawn_;
        // onFrame_ runs with no lock held, so it can call back into Playback without deadlocking.
        lock.unlock();
        if (onFrame_) onFrame_();
        lock.lock();
    }
    // The output is moved out under the lock and closed when the function returns, after the
    // unlock.
    auto closing = std::move(output_);
    soundOpen_ = false;
    lock.unlock();
}

}  // namespace qb::flash
