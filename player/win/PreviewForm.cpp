/*
 * Runs the small preview window inside a host window, playing the configured movies with no sound
 * and no exit handling. Design sizes the form to the host's client area, builds a 400 ms timer set
 * and hooks show and destroy messages. FormShow then reads the preview settings, creates the Flash
 * control and its adapter, and starts a MovieRotation over them. Every rotation call goes through
 * Load, which shows any exception in a box while reporting_ keeps timer ticks from starting
 * further work.
 */
#include "player/win/PreviewForm.h"

#include "app/SaverSettings.h"
#include "app/SaverUtils.h"
#include "platform/FileSystem.h"
#include "player/MovieFiles.h"
#include "player/PlayerLog.h"
#include "player/ShockwaveFlash.h"
#include "player/ThreadedTimer.h"
#include "player/win/FlashMovieControl.h"
#include "player/win/MovieTimerSet.h"
#include "ui/Application.h"
#include "ui/Backend.h"
#include "ui/Timer.h"
#include "ui/win/WinText.h"

#include <windows.h>

#include <chrono>

namespace qb {

TPreviewForm::TPreviewForm(void* hostWindow) { SetHostWindow(hostWindow); }

TPreviewForm::~TPreviewForm() {
    // Rotation and timers stop first, so no tick reaches the control while it is released;
    // control_ holds a reference to *swfPreview, so it goes before it.
    if (movies_) movies_->Halt();
    if (timers_) timers_->StopAll();
    control_.reset();
    swfPreview.reset();
}

void TPreviewForm::Design() {
    SetText("Quenbrook Preview");
    SetBorderStyle(ui::BorderStyle::None);
    SetColor(0);
    // The system's preview area is a frameless child, whose window and client
    // rectangles agree; a host with a frame is filled inside its frame.
    RECT host{};
    GetClientRect(static_cast<HWND>(HostWindow()), &host);
    // A client rectangle starts at 0,0, so right and bottom are the width and height.
    SetBounds(0, 0, host.right, host.bottom);

    timers_ = std::make_unique<MovieTimerSet>(
        *this, 400, movies_, [this] {
            // The timer set exists before FormShow creates the rotation, so a tick can arrive
            // while movies_ is still null.
            if (movies_ && !reporting_) Load([this] { movies_->IntervalTick(); });
        });

    OnShow = [this](ui::Component&) { FormShow(); };
    OnMessage = [](unsigned msg, uintptr_t, intptr_t, intptr_t&) {
        // The host went and took this window with it: nothing is left to
        // draw into, so the program ends instead of lingering unseen.
        if (msg == WM_DESTROY) ui::QuitMessageLoop();
        return false;
    };
}

void TPreviewForm::Load(const std::function<void()>& load) {
    try {
        load();
    } catch (const std::exception& e) {
        // The flag stays set for as long as the error box's own message loop runs, so ticks it
        // delivers are skipped.
        reporting_ = true;
        ui::Application::ShowException(e);
        reporting_ = false;
    }
}

void TPreviewForm::FormShow() {
    SettingsFile = SaverUtils::ExeDir + "Quenbrook.dat";
    SaverSettings settings = ReadSettings(SettingsFile, SettingsReader::Preview);
    DropMissingFiles(settings.Movies, fs::FileExists);
    const SaverOptions& o = settings.Options;
    // Only 0, 1 and 2 index QualityNames; any other stored value, such as -1 or 5, plays at 2.
    const int32_t quality = o.Quality >= 0 && o.Quality <= 2 ? o.Quality : 2;

    SetColor(SwapRedBlue(o.BgColor));
    swfPreview = std::make_unique<TShockwaveFlash>(static_cast<HWND>(Peer() ? Peer()->NativeHandle() : nullptr), 0,
                                                   0, Width(), Height());
    control_ = std::make_unique<FlashMovieControl>(*swfPreview);
    swfPreview->InputFilterActive = false;
    swfPreview->SetQuality2(ui::win::Widen(SaverUtils::QualityNames[quality], CP_ACP));
    swfPreview->SetBackgroundColor(static_cast<int32_t>(o.BgColor));
    // With no movie left after missing files are dropped, the Flash control stays created but
    // nothing is started.
    if (settings.Movies.empty()) return;

    // Seeded from the clock, so random order differs from one run to the next.
    random_.seed(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    MovieRotationConfig config;
    config.Kind = MovieEndWatch::Kind::Preview;
    config.Movies = settings.Movies;
    config.RandomOrder = !o.Sequence;
    config.BlankMovie = SaverUtils::ExeDir + "blank.swf";
    config.WorkingCopy = SaverUtils::TempDir + "DEDIVudaz.swf";
    // The picker returns a value from 0 to n-1; the preview passes no loading callback.
    movies_ = std::make_unique<MovieRotation>(
        config, *control_, *timers_,
        [this](int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(random_); }, nullptr,
        WritePlayerLog);
    Load([this] { movies_->Start(); });
}

QB_CLASS_INFO(TPreviewForm, ui::Form) {}

}  // namespace qb
