/*
 * Mixes sound voices for several owners into one 16-bit output, under a mutex shared by the
 * control calls and the mixing pass. Each Playing entry ties a voice to its owner and either an
 * event sound id or a stream; Stream is 0 for event sounds, so the id-based stops never touch
 * streams. Gains are kept per owner and group, group 0 being the owner's overall gain, and
 * combined per voice at mix time. Mix retires finished voices and queues their tokens for
 * TakeFinished.
 */
#include "flash/sound/Mixer.h"

#include <algorithm>

namespace qb::sound {

void Mixer::StartSound(uint64_t owner, uint16_t id, std::shared_ptr<const SoundDef> sound, const SoundInfo& info,
                       uint64_t group, uint64_t token) {
    // A sync-stop start only stops that sound for that owner.
    if (info.SyncStop) {
        StopSound(owner, id);
        return;
    }
    if (!sound) return;
    std::lock_guard lock(mutex_);
    auto same = [&](const Playing& p) { return p.Owner == owner && p.Stream == 0 && p.Id == id; };
    // With NoMultiple, a start of an event sound already playing for the owner is ignored.
    if (info.NoMultiple && std::any_of(playing_.begin(), playing_.end(), same)) return;
    // At kMaxVoices new sounds are dropped rather than replacing a playing one.
    if (playing_.size() >= kMaxVoices) return;
    const Mp3Codec* mp3 = mp3_.get();
    auto voice = std::make_unique<Voice>([sound, mp3] { return sound->Open(mp3); }, info);
    if (voice->Done()) return;  // nothing we can decode: silence
    playing_.push_back({owner, id, group, token, 0, nullptr, sound, std::move(voice)});
}

void Mixer::StopSound(uint64_t owner, uint16_t id) {
    std::lock_guard lock(mutex_);
    std::erase_if(playing_, [&](const Playing& p) { return p.Owner == owner && p.Stream == 0 && p.Id == id; });
}

void Mixer::StreamBlock(uint64_t owner, uint64_t stream, const StreamHead& head, std::span<const uint8_t> block,
                        std::shared_ptr<const void> keep) {
    std::lock_guard lock(mutex_);
    for (Playing& p : playing_) {
        // Blocks join the stream's live voice; a finished voice is passed over, so a block after
        // it ends starts a fresh one.
        if (p.Owner == owner && p.Stream == stream && !p.Sound->Done()) {
            p.Queue->Push(block);
            return;
        }
    }
    if (playing_.size() >= kMaxVoices) return;
    auto queue = std::make_unique<BlockQueue>(head, mp3_.get());
    queue->Push(block);
    if (!queue->Valid()) return;  // nothing we can decode: silence
    // Queue keeps this pointer so later blocks and StreamBacklog reach the queue once ownership
    // moves into the holder.
    BlockQueue* raw = queue.get();
    // A stream plays once; its queue is handed to the voice's first pass.
    auto holder = std::make_shared<std::unique_ptr<SampleSource>>(std::move(queue));
    // The first call moves the queue out of the holder; any later call gets an empty pointer.
    auto voice = std::make_unique<Voice>([holder] { return std::move(*holder); }, SoundInfo{});
    if (voice->Done()) return;
    // A clip's stream is heard at its clip's gain: its stream names the clip.
    playing_.push_back({owner, 0, stream, 0, stream, raw, std::move(keep), std::move(voice)});
}

void Mixer::StopGroup(uint64_t owner, uint64_t group) {
    std::lock_guard lock(mutex_);
    std::erase_if(playing_, [&](const Playing& p) {
        // Group 0 stops every event sound of the owner.
        return p.Owner == owner && p.Stream == 0 && (group == 0 || p.Group == group);
    });
}

void Mixer::SetGain(uint64_t owner, uint64_t group, const Gain& gain) {
    std::lock_guard lock(mutex_);
    for (GroupGain& g : gains_)
        if (g.Owner == owner && g.Group == group) {
            g.Level = gain;
            return;
        }
    gains_.push_back({owner, group, gain});
}

Gain Mixer::GainOf(uint64_t owner, uint64_t group) const {
    Gain own, all;
    for (const GroupGain& g : gains_) {
        if (g.Owner != owner) continue;
        if (g.Group == group) own = g.Level;
        if (g.Group == 0) all = g.Level;
    }
    // Takes no lock itself; Mix calls it with mutex_ held. A group at volume 0.5 under an overall
    // 0.5 mixes at 0.25.
    return group == 0 ? all : own.Then(all);
}

std::vector<uint64_t> Mixer::TakeFinished(uint64_t owner) {
    std::lock_guard lock(mutex_);
    std::vector<uint64_t> tokens;
    // Tokens are handed over once: matching entries are removed as they are collected.
    std::erase_if(finished_, [&](const std::pair<uint64_t, uint64_t>& f) {
        if (f.first != owner) return false;
        tokens.push_back(f.second);
        return true;
    });
    return tokens;
}

std::optional<uint64_t> Mixer::Position(uint64_t owner, uint64_t token) const {
    std::lock_guard lock(mutex_);
    for (const Playing& p : playing_)
        if (p.Owner == owner && p.Token == token && token != 0) return p.Sound->Position();
    return std::nullopt;
}

void Mixer::StopOwner(uint64_t owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(playing_, [&](const Playing& p) { return p.Owner == owner; });
}

void Mixer::Forget(uint64_t owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(gains_, [&](const GroupGain& g) { return g.Owner == owner; });
    std::erase_if(finished_, [&](const std::pair<uint64_t, uint64_t>& f) { return f.first == owner; });
}

void Mixer::StopAllBut(uint64_t owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(playing_, [&](const Playing& p) { return p.Owner != owner; });
}

void Mixer::StopAll() {
    std::lock_guard lock(mutex_);
    playing_.clear();
}

bool Mixer::Sounding() const {
    std::lock_guard lock(mutex_);
    return !playing_.empty();
}

size_t Mixer::StreamBacklog(uint64_t owner) const {
    std::lock_guard lock(mutex_);
    size_t most = 0;
    for (const Playing& p : playing_)
        if (p.Owner == owner && p.Queue) most = std::max(most, p.Queue->Waiting());
    return most;
}

size_t Mixer::Voices() const {
    std::lock_guard lock(mutex_);
    return playing_.size();
}

void Mixer::Mix(std::span<int16_t> out) {
    std::vector<Playing> finished;  // freed outside the lock
    {
        std::lock_guard lock(mutex_);
        accumulator_.assign(out.size(), 0);
        for (Playing& p : playing_) {
            // With no gains set every voice mixes as is, skipping the search.
            const Gain gain = gains_.empty() ? Gain{} : GainOf(p.Owner, p.Group);
            if (gain.Unity()) {
                // Unity gain mixes straight into the accumulator; any other mixes into scratch_
                // first and is weighed as it is added.
                p.Sound->MixInto(accumulator_);
                continue;
            }
            scratch_.assign(out.size(), 0);
            p.Sound->MixInto(scratch_);
            gain.AddInto(scratch_, accumulator_);
        }
        for (auto it = playing_.begin(); it != playing_.end();) {
            if (it->Sound->Done()) {
                // Only finished voices with a token are reported to TakeFinished.
                if (it->Token) finished_.emplace_back(it->Owner, it->Token);
                finished.push_back(std::move(*it));
                it = playing_.erase(it);
            } else {
                ++it;
            }
        }
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<int16_t>(std::clamp<int32_t>(accumulator_[i], -32768, 32767));
    }
}

}  // namespace qb::sound
