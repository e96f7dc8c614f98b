/*
 * Gives the editor window its behaviour: settings into and out of the controls, the small Flash
 * preview, the movie list and the options page. LoadSettings fills the controls from ReadSettings
 * and ShownSettings reads them back, so the two must stay in step control for control. PlanPreview
 * decides what the preview shows from the focused movie, the last previewed one and the sound
 * option. When the movie must be extracted or muted, the preview is made from a working copy in
 * the temp folder. DoCreate sets the settings path, the language and the preview object the
 * handlers rely on, and the destructor writes the dialog folders back.
 */
#include "editor/win/FlashMainFrm.h"

#include "app/SaverUtils.h"
#include "editor/ExitEvents.h"
#include "editor/ListEdit.h"
#include "editor/MoviePicks.h"
#include "editor/OptionChoices.h"
#include "editor/PreviewPlan.h"
#include "platform/FileSystem.h"
#include "player/MPEGPlayer.h"
#include "player/MovieFiles.h"
#include "player/ShockwaveFlash.h"
#include "player/win/MediaPlayer.h"
#include "ui/Application.h"
#include "ui/win/WinText.h"

#include <windows.h>

namespace qb {

using namespace ui;

QB_CLASS_INFO(TFlashMainFrm, ui::Form) {}

namespace {

// Strings are widened with the ANSI code page before they reach the Flash control's wide-string
// calls.
std::wstring Wide(const std::string& s) { return win::Widen(s, CP_ACP); }

std::vector<std::string> ListItems(ListBox& list) { return list.Items().Lines(); }

// The whole contents are replaced; focus and selection are left for the caller to set, as
// LoadSettings does.
void SetListItems(ListBox& list, const std::vector<std::string>& items) {
    list.Items().BeginUpdate();
    list.Items().Clear();
    for (const std::string& s : items) list.Items().Add(s);
    list.Items().EndUpdate();
}

// Only the focused entry stays selected, as after a click on it.
void SelectOnly(ListBox& list, int index) {
    // An index of -1 clears every selection and the focus.
    for (int i = 0; i < list.Items().Count(); ++i)
        if (list.Selected(i) && i != index) list.SetSelected(i, false);
    list.SetItemIndex(index);
    if (index >= 0) list.SetSelected(index, true);
}

// Callers index Items() with ItemIndex only after this returns true.
bool HasFocusedEntry(ListBox& list) { return list.Items().Count() > 0 && list.ItemIndex() >= 0; }

}  // namespace

TFlashMainFrm::TFlashMainFrm() : MP(std::make_unique<TMediaPlayer>()) {}

// The shared MP3 player's callback is cleared so it no longer calls MP3PlayEnd on this form; the
// sound timer stops and the preview goes before the other members.
TFlashMainFrm::~TFlashMainFrm() {
    // The folders of the two dialogs are kept whatever else happened.
    try {
        WriteBrowsePaths(SaverUtils::SettingsFilePath, {flashPath_, soundPath_});
    } catch (const std::exception&) {
        // Nothing can be reported while the window goes.
    }
    if (SaverUtils::SharedMp3Player) SaverUtils::SharedMp3Player->OnPlayEnd = nullptr;
    SoundTimer->SetEnabled(false);
    swfPreview.reset();
}

void TFlashMainFrm::DoCreate() {
    // Set before LoadSettings, ReadBrowsePaths and the destructor use it.
    SaverUtils::SettingsFilePath = SaverUtils::ExeDir + "Quenbrook.dat";
    MultiLan1->LoadLanguageFile(SaverUtils::DataDir + "Language.ini");
    // Simplified Chinese unless the user chose otherwise from the menu.
    const int chosen = ReadEditorLanguage(SaverUtils::SettingsFilePath);
    // A stored value of 0 counts as no choice.
    MultiLan1->SetActiveLanguage(chosen ? chosen : 2);
    ShowLanguageChecks();
    // Before the windows exist: the hint window takes its delay when it is made.
    Application::SetHintPause(50);
    // The small preview lives in the movie page's window.
    HandleNeeded();
    auto* page = static_cast<WinControl*>(FindComponent("0"));
    // The preview must exist before LoadSettings, whose QualityComboChange and btnBgColorChange
    // apply the loaded options to it.
    swfPreview = std::make_unique<TShockwaveFlash>(static_cast<HWND>(page->Peer()->NativeHandle()), 296, 122, 155, 117);
    swfPreview->InputFilterActive = false;
    LoadSettings(SaverUtils::SettingsFilePath);
    const BrowsePaths paths = ReadBrowsePaths(SaverUtils::SettingsFilePath);
    flashPath_ = paths.FlashPath;
    soundPath_ = paths.SoundPath;
    SelectTab(0);
    // The MP3 end callback is attached only after the settings and folders are loaded.
    if (SaverUtils::SharedMp3Player) SaverUtils::SharedMp3Player->OnPlayEnd = [this](TMPEGPlayer&) { MP3PlayEnd(); };
    Form::DoCreate();
}

void TFlashMainFrm::FormShow() {
    // Each focused entry becomes the only selected one; the movie preview is forced and the sound
    // page handles its entry as after a click.
    if (HasFocusedEntry(*FlashListBox)) {
        SelectOnly(*FlashListBox, FlashListBox->ItemIndex());
        PreviewSelectedMovie(true);
    }
    if (HasFocusedEntry(*SoundListBox)) {
        SelectOnly(*SoundListBox, SoundListBox->ItemIndex());
        SoundListBoxClick();
    }
}

void TFlashMainFrm::SelectTab(int index) {
    TabControl1->SetTabIndex(index);
    MainPageControl->SetActivePageIndex(index);
}

std::string TFlashMainFrm::Text(int n) const { return MultiLan1->GetLString("FlashMainFrm.str_" + std::to_string(n)); }

int TFlashMainFrm::Message(const std::string& text, int flags) {
    return MessageDlg(this, text, SaverUtils::MessageCaption, flags);
}

// ---- settings ---------------------------------------------------------------

void TFlashMainFrm::LoadSettings(const std::string& path) {
    const SaverSettings s = ReadSettings(path, SettingsReader::Editor);
    const SaverOptions d = DefaultOptions(SettingsReader::Editor);
    const SaverOptions& o = s.Options;
    SetListItems(*FlashListBox, s.Movies);
    // A filled list has its first entry focused, not yet selected.
    FlashListBox->SetItemIndex(s.Movies.empty() ? -1 : 0);
    // Each combo's index comes from ChoiceIndex, given the stored value, the combo's item count
    // and the editor default.
    SizeCombo->SetItemIndex(ChoiceIndex(o.MovieSize, SizeCombo->Items().Count(), d.MovieSize));
    QualityCombo->SetItemIndex(ChoiceIndex(o.Quality, QualityCombo->Items().Count(), d.Quality));
    rbNormalize->SetChecked(o.Sequence);
    rbRandomize->SetChecked(!o.Sequence);
    // The settings file keeps the colour as 0x00RRGGBB; SwapRedBlue converts it for the button,
    // and ShownSettings applies it again on the way out.
    btnBgColor->SetActiveColor(SwapRedBlue(o.BgColor));
    ExitMouseMove->SetChecked(o.MouseMove);
    ExitMouseClick->SetChecked(o.MouseClick);
    ExitKeyPress->SetChecked(o.KeyPress);
    cbShowCursor->SetChecked(o.ShowCursor);
    cbAutoPlay->SetChecked(o.AutoPlay);
    CustomSoundCheck->SetChecked(o.MovieBgSound);
    SoundCheck->SetChecked(o.RandomSound);
    SetListItems(*SoundListBox, s.Sounds);
    SoundListBox->SetItemIndex(s.Sounds.empty() ? -1 : 0);
    // These push the loaded quality and background colour into the preview.
    QualityComboChange();
    btnBgColorChange();
}

SaverSettings TFlashMainFrm::ShownSettings() const {
    SaverSettings s;
    s.Movies = ListItems(*FlashListBox);
    s.Sounds = ListItems(*SoundListBox);
    SaverOptions& o = s.Options;
    // Combo indexes are stored as shown, -1 included when nothing is chosen; Sequence alone
    // records the radio pair, true meaning rbNormalize.
    o.MovieSize = SizeCombo->ItemIndex();
    o.Quality = QualityCombo->ItemIndex();
    o.Sequence = rbNormalize->GetChecked();
    o.BgColor = SwapRedBlue(btnBgColor->ActiveColor());
    o.MouseMove = ExitMouseMove->GetChecked();
    o.MouseClick = ExitMouseClick->GetChecked();
    o.KeyPress = ExitKeyPress->GetChecked();
    o.ShowCursor = cbShowCursor->GetChecked();
    o.AutoPlay = cbAutoPlay->GetChecked();
    o.MovieBgSound = CustomSoundCheck->GetChecked();
    o.RandomSound = SoundCheck->GetChecked();
    return s;
}

void TFlashMainFrm::SaveSettings(const std::string& path) { qb::SaveSettings(path, ShownSettings()); }

// ---- the small preview ------------------------------------------------------

void TFlashMainFrm::ShowBlank() {
    swfPreview->InputFilterActive = false;
    swfPreview->SetMovie(Wide(SaverUtils::ExeDir + "blank.swf"));
}

void TFlashMainFrm::PreviewSelectedMovie(bool force) {
    if (!swfPreview) return;
    PreviewRequest request;
    if (HasFocusedEntry(*FlashListBox)) request.Focused = FlashListBox->Items()[FlashListBox->ItemIndex()];
    request.LastPreviewed = lastPreviewed_;
    request.Force = force;
    // Exists holds only for a non-empty path that names a file which is not a folder.
    request.Exists = !request.Focused.empty() && fs::FileExists(request.Focused) && !fs::IsDirectory(request.Focused);
    request.MovieSound = CustomSoundCheck->GetChecked();
    const PreviewPlan plan = PlanPreview(request);

    // One fixed working copy serves every extracted projector movie and muted copy, so each new
    // preview may replace the previous one.
    const std::string workingCopy = SaverUtils::TempDir + "RIRFlash.swf";
    // Keep leaves both the current preview and the working copy as they are.
    if (plan.Source == PreviewSource::Keep) return;
    if (plan.DropWorkingCopy && fs::FileExists(workingCopy)) fs::DeleteTree(workingCopy);
    if (plan.Source == PreviewSource::Blank) {
        ShowBlank();
        // Only with no focused entry does the blank movie take the chosen background colour.
        if (request.Focused.empty()) swfPreview->SetBackgroundColor(static_cast<int32_t>(SwapRedBlue(btnBgColor->ActiveColor())));
        return;
    }
    if (plan.Remember) lastPreviewed_ = request.Focused;
    ShowBlank();
    std::string shown = request.Focused;
    switch (plan.Source) {
        case PreviewSource::ProjectorMovie:
            // The movie inside the projector is written to the working copy, and the preview shows
            // that instead of the listed file.
            ExtractProjectorMovie(request.Focused, workingCopy);
            shown = workingCopy;
            break;
        case PreviewSource::MutedCopy:
            fs::CopyFileTo(request.Focused, workingCopy);
            // A read-only source must not leave a working copy that cannot be muted or replaced.
            SetFileAttributesA(workingCopy.c_str(), FILE_ATTRIBUTE_ARCHIVE);
            shown = workingCopy;
            break;
        default: break;
    }
    // Muting acts on `shown`: the working copy when one was made, otherwise the listed file
    // itself.
    if (plan.Mute) {
        try {
            MuteMovie(shown);
        } catch (const MovieError& e) {
            // The working copy's name would mean nothing to the user.
            throw Exception(request.Focused + ": " + e.Reason());
        }
    }
    // Background, looping and playback are set after SetMovie, on the movie just loaded.
    swfPreview->InputFilterActive = false;
    swfPreview->SetMovie(Wide(shown));
    swfPreview->SetBackgroundColor(static_cast<int32_t>(SwapRedBlue(btnBgColor->ActiveColor())));
    swfPreview->SetLoop(true);
    swfPreview->Play();
}

// ---- movies page ------------------------------------------------------------

void TFlashMainFrm::FlashListBoxClick() { PreviewSelectedMovie(false); }

void TFlashMainFrm::btnAddClick() {
    if (!flashPath_.empty()) OpenFlash->SetInitialDir(flashPath_);
    if (OpenFlash->Execute() && !OpenFlash->Files().empty()) {
        // The folder of the first chosen file is used for the next dialog and is written to the
        // settings file by the destructor.
        flashPath_ = ExtractFilePath(OpenFlash->Files().front());
        const auto picks = ScreenPickedMovies(OpenFlash->Files(), [](const std::string& p) { return IsFlashProjector(p); });
        for (const PickedMovie& m : picks) {
            if (m.Accepted) {
                FlashListBox->Items().Add(m.Path);
            } else {
                // A refused pick is reported with its path in quotes, followed by text 0.
                Message("\"" + m.Path + Text(0), mbIconInfo);
            }
        }
        // Focus is set only when the list had none, so adding to a focused list leaves the focus
        // where it was.
        if (FlashListBox->ItemIndex() < 0 && FlashListBox->Items().Count() > 0) FlashListBox->SetItemIndex(0);
    }
    if (HasFocusedEntry(*FlashListBox)) {
        SelectOnly(*FlashListBox, FlashListBox->ItemIndex());
        PreviewSelectedMovie(true);
    }
}

void TFlashMainFrm::btnDeleteClick() {
    const int count = FlashListBox->Items().Count();
    std::vector<bool> selected(count);
    for (int i = 0; i < count; ++i) selected[i] = FlashListBox->Selected(i);
    // The indexes are deleted in the order DeletionOrder returns, each against the list as already
    // shrunk; the last one deleted and the new count choose the entry that gets focus.
    const std::vector<int> order = DeletionOrder(selected);
    if (!order.empty()) {
        for (int i : order) FlashListBox->Items().Delete(i);
        SelectOnly(*FlashListBox, FocusAfterDeletion(order.back(), FlashListBox->Items().Count()));
    }
    // The preview is forced even when nothing was selected and the list is unchanged.
    PreviewSelectedMovie(true);
}

void TFlashMainFrm::btnClearClick() {
    FlashListBox->Items().Clear();
    // With no focus, HasFocusedEntry is false and PlanPreview gets an empty Focused path.
    FlashListBox->SetItemIndex(-1);
    PreviewSelectedMovie(true);
}

void TFlashMainFrm::MoveMovie(bool up) {
    const int count = FlashListBox->Items().Count();
    const Exchange e = up ? MoveUpExchange(FlashListBox->ItemIndex(), count) : MoveDownExchange(FlashListBox->ItemIndex(), count);
    if (e.Done()) {
        // ApplyExchange works on a copy of the items; only the two rows e.from and e.to are
        // written back to the list.
        std::vector<std::string> items = ListItems(*FlashListBox);
        ApplyExchange(items, e);
        FlashListBox->Items().Set(e.from, items[e.from]);
        FlashListBox->Items().Set(e.to, items[e.to]);
        // The focus goes with the moved entry, so that pressing again moves it on.
        FlashListBox->SetItemIndex(e.to);
    }
    if (HasFocusedEntry(*FlashListBox)) {
        SelectOnly(*FlashListBox, FlashListBox->ItemIndex());
        PreviewSelectedMovie(false);
    }
}

// ---- options page -----------------------------------------------------------

void TFlashMainFrm::QualityComboChange() {
    const int i = QualityCombo->ItemIndex();
    // The bounds check means an unset combo (-1), or an index beyond QualityNames, leaves the
    // preview's quality unchanged.
    if (swfPreview && i >= 0 && i < static_cast<int>(SaverUtils::QualityNames.size()))
        swfPreview->SetQuality2(Wide(SaverUtils::QualityNames[i]));
}

void TFlashMainFrm::btnBgColorChange() {
    if (swfPreview) swfPreview->SetBackgroundColor(static_cast<int32_t>(SwapRedBlue(btnBgColor->ActiveColor())));
}

bool TFlashMainFrm::CheckExitEvents() {
    // Any single checked exit event is enough; only with all three off does the user see text 1.
    if (ExitMouseMove->GetChecked() || ExitMouseClick->GetChecked() || ExitKeyPress->GetChecked()) return false;
    Message(Text(1), mbOk);
    return true;
}

void TFlashMainFrm::ExitEventClick(CheckBox& box) {
    // Any box other than the first two is taken as KeyPress.
    const ExitBox which = &box == ExitMouseMove ? ExitBox::MouseMove : &box == ExitMouseClick ? ExitBox::MouseClick
                                                                                              : ExitBox::KeyPress;
    const ExitToggleOutcome out =
        CheckExitToggle({ExitMouseMove->GetChecked(), ExitMouseClick->GetChecked(), ExitKeyPress->GetChecked()}, which);
    // When the toggle is refused the user is told why, and all three boxes are still rewritten
    // from the outcome.
    if (out.Refused) CheckExitEvents();
    ExitMouseMove->SetChecked(out.Events.MouseMove);
    ExitMouseClick->SetChecked(out.Events.MouseClick);
    ExitKeyPress->SetChecked(out.Events.KeyPress);
    // ForceShowCursor only ever turns the cursor box on, never off.
    if (out.ForceShowCursor) cbShowCursor->SetChecked(true);
}

}  // namespace qb
