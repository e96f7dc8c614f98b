// The runtime's file loads: asked for by scripts, delivered on later frames.
#include "flash/movie/Movie.h"
#include "flash/script/LocalFile.h"
#include "flash/script/Runtime.h"
#include "flash/script/UrlVariables.h"

#include <algorithm>

namespace qb::script {

// A null target is refused, and any load still pending for the same target is dropped first, so
// only the newest request per target stays queued and a repeat does not count twice against
// kMaxLoads.
bool Runtime::QueueLoad(Object* target, std::string url, LoadKind kind) {
    if (!target) return false;
    std::erase_if(loads_, [target](const Load& l) { return l.Target == target; });
    // Each load may read a large file; a script asking without end gets
    // no more than this many a frame.
    if (loads_.size() >= kMaxLoads) return false;
    // Stamped with the current tick; RunLoads only takes loads stamped before its own tick, so
    // delivery comes on a later frame.
    loads_.push_back({target, std::move(url), kind, movie_.TickCount()});
    return true;
}

void Runtime::RunLoads() {
    const uint64_t now = movie_.TickCount();
    std::vector<Load> due;
    // Due loads are moved out before any is handled, so loads queued by their callbacks land in
    // loads_ with the current tick and wait for the next frame.
    std::erase_if(loads_, [&](Load& l) {
        if (l.Tick >= now) return false;
        due.push_back(std::move(l));
        return true;
    });
    for (const Load& l : due) {
        const std::optional<std::string> text = ReadBesideMovie(movie_.Folder(), l.Url);
        // Script errors are swallowed per load, so one failing handler does not stop the rest.
        try {
            if (l.Kind == LoadKind::ClipVariables) {
                std::shared_ptr<movie::DisplayObject> d = DisplayOf(Value::Obj(l.Target));
                if (!d || d->Removed || !text) continue;
                DecodeVariables(*this, l.Target, *text);
                movie_.DataArrived(*d);
                continue;
            }
            if (text) {
                const Value size = Value::Num(static_cast<double>(text->size()));
                for (const char* name : {"_bytesLoaded", "_bytesTotal"}) {
                    Property& p = l.Target->Props.Insert(name);
                    p.V = size;
                    p.Flags = DontEnum;
                }
            }
            CallMethod(Value::Obj(l.Target), "onData", {text ? Value::Str(*text) : Value{}});
        } catch (const ScriptThrow&) {
        } catch (const ScriptAbort&) {
        } catch (const HeapExhausted&) {
        }
    }
}

}  // namespace qb::script
