/*
 * Drives the package-building window. A BuildSession keeps the name, the output path and the build
 * state, and a BackgroundWork runs one long job at a time on its own thread: either the build's
 * file work or zipping the setup file for mail. A 50 ms timer polls that work from the window's
 * thread and updates the progress bar. Once it takes an outcome, it routes it to BuildEnded or
 * ZipEnded according to job_. A Build click reaches BuildHandled either at once or, for a build
 * that has begun, when the timer sees the work end.
 */
#include "builder/win/SaverBuildFrm.h"

#include "app/Errors.h"
#include "app/SaverUtils.h"
#include "builder/BackgroundWork.h"
#include "builder/BuildSession.h"
#include "builder/PackageMail.h"
#include "multilan/MultiLan.h"
#include "platform/FileSystem.h"
#include "platform/ShellOpen.h"
#include "platform/SimpleMapi.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/StdControls.h"
#include "ui/Timer.h"
#include "widgets/ImageButton.h"

#include <utility>

namespace qb {

QB_CLASS_INFO(TSaverBuildFrm, ui::Form) {}

namespace {

// Null while the control has no native peer; the result goes straight to the shell-open and mail
// calls.
HWND HandleOf(const ui::Control& c) {
    ui::ControlPeer* peer = c.Peer();
    return peer ? static_cast<HWND>(peer->NativeHandle()) : nullptr;
}

}  // namespace

// work_ exists from construction, so the handlers call Busy, Start and Cancel on it without a null
// check.
TSaverBuildFrm::TSaverBuildFrm(ui::Form* owner) : work_(std::make_unique<BackgroundWork>()) {
    if (owner)
        SetCenterOn(owner);
    else
        SetCentered(true);
}

TSaverBuildFrm::~TSaverBuildFrm() = default;

// Before DoCreate has made the session this is false, so closing is not refused then.
bool TSaverBuildFrm::Building() const { return session_ && session_->GetState() == BuildSession::State::Building; }

bool TSaverBuildFrm::Zipping() const { return job_ == Job::Zip; }

void TSaverBuildFrm::DoCreate() {
    // Open Folder and Send stay off until ShowBuilt turns them on for a finished package.
    btnTest->SetEnabled(false);
    btnSend->SetEnabled(false);
    MultiLan1->LoadLanguageFile(SaverUtils::DataDir + "Language.ini");
    // After the language file, which may give the name field its text.
    session_ = std::make_unique<BuildSession>(SaverUtils::DataDir, SaverUtils::ExeDir, EditName->GetText());
    ShowOutputPath();
    workTimer_ = &Make<ui::Timer>("WorkTimer");
    // The timer only runs while a job is under way; its 50 ms interval sets how often progress is
    // redrawn and the outcome is checked.
    workTimer_->SetEnabled(false);
    workTimer_->SetInterval(50);
    workTimer_->SetOnTimer([this](ui::Component&) { WorkTimerTimer(); });
    ui::Form::DoCreate();
}

void TSaverBuildFrm::ShowOutputPath() { EditPathName->SetText(session_->OutputPath()); }

int TSaverBuildFrm::Message(const std::string& key, int buttons, const std::string& prefix,
                            const std::string& suffix) {
    return ui::MessageDlg(this, prefix + MultiLan1->GetLString(key) + suffix, SaverUtils::MessageCaption,
                          buttons | ui::mbIconInfo);
}

void TSaverBuildFrm::EditNameChange(ui::Component&) {
    session_->SetName(EditName->GetText());
    ShowOutputPath();
}

void TSaverBuildFrm::btnBrowserClick(ui::Component&) {
    SD->SetInitialDir(session_->OutputDir());
    SD->SetFileName(EditPathName->GetText());
    if (!SD->Execute()) return;
    session_->ChooseOutput(SD->FileName());
    ShowOutputPath();
}

void TSaverBuildFrm::SetInputsEnabled(bool enabled) {
    btnBuild->SetEnabled(enabled);
    EditName->SetEnabled(enabled);
    btnBrowser->SetEnabled(enabled);
}

void TSaverBuildFrm::btnBuildClick(ui::Component&) {
    // A build button without its picture has built this window's package.
    if (btnBuild->ImageIndex() == -1 || work_->Busy()) return BuildHandled();
    BuildSession::Hooks hooks;
    hooks.ConfirmReplace = [this](const std::string& path) {
        return Message("SaverBuildFrm.str_1", ui::mbOkCancel, path) == ui::mrOk;
    };
    // The inputs go off only once the session reports that it has really started, not on outcomes
    // such as NeedName.
    hooks.Started = [this] { SetInputsEnabled(false); };
    switch (session_->Begin(hooks)) {
        case BuildSession::Outcome::Begun: {
            pb->SetMin(0);
            pb->SetPosition(0);
            auto fileWork = session_->FileWork(WorkDir);
            // fileWork is captured by value, so the worker thread runs its own copy; its progress
            // goes through the control and is read back by ShowProgress.
            work_->Start([fileWork](BackgroundWork::Control& c) {
                fileWork([&c](int done, int total) { c.SetProgress(done, total); });
            });
            job_ = Job::Build;
            workTimer_->SetEnabled(true);
            return;  // handled once the work has ended
        }
        case BuildSession::Outcome::NeedName: Message("SaverBuildFrm.str_0", ui::mbOk); break;
        // BuildEnded calls BuildHandled itself, so this returns instead of breaking to the call
        // below, which would fire the event twice.
        case BuildSession::Outcome::Failed: BuildEnded(session_->FailureReason()); return;
        default: break;
    }
    BuildHandled();
}

void TSaverBuildFrm::BuildHandled() {
    if (OnBuildHandled) OnBuildHandled(*this);
}

void TSaverBuildFrm::BuildEnded(const std::string& error) {
    // End is called only while still Building, so a session that Begin already failed is not ended
    // again; the state after End chooses between the built view and the error box.
    if (session_->GetState() == BuildSession::State::Building) session_->End(error);
    if (session_->GetState() == BuildSession::State::Built) {
        ShowBuilt();
    } else {
        // The reason, when known, is what lets the user put it right.
        Message("SaverBuildFrm.str_2", ui::mbOk, "", error.empty() ? "" : "\r\n\r\n" + error);
        SetInputsEnabled(true);
        pb->SetPosition(0);
    }
    BuildHandled();
}

void TSaverBuildFrm::ShowBuilt() {
    btnBuild->SetEnabled(true);
    // Clearing the image index marks the package as built: a later click on this button takes the
    // early return in btnBuildClick.
    btnBuild->SetImageIndex(-1);
    btnBuild->SetCaption(MultiLan1->GetLString("SaverBuildFrm.str_3"));
    btnBuild->SetParentFont(false);
    btnBuild->GetFont().SetStyle(btnBuild->GetFont().Style() | ui::fsBold);
    btnBuild->SetHint(MultiLan1->GetLString("SaverBuildFrm.str_4"));
    btnBuild->SetShowPressed(false);
    btnTest->SetEnabled(true);
    btnSend->SetEnabled(true);
    pb->SetPosition(0);
}

void TSaverBuildFrm::btnTestClick(ui::Component&) {
    win::ShellOpen(HandleOf(*this), ExtractFilePath(EditPathName->GetText()));
}

void TSaverBuildFrm::btnSendClick(ui::Component&) {
    const std::string setup = EditPathName->GetText();
    // One piece of work at a time; the buttons are off meanwhile, but a click may be queued.
    if (!work_->Start([setup](BackgroundWork::Control& c) { ZipForMail(setup, &c); })) return;
    job_ = Job::Zip;
    btnBuild->SetEnabled(false);
    btnSend->SetEnabled(false);
    btnTest->SetEnabled(false);
    pb->SetMin(0);
    // Zip progress is shown in thousandths of the total, e.g. 300 of 1200 done gives 300 * 1000 /
    // 1200 = 250.
    pb->SetMax(1000);
    pb->SetPosition(0);
    workTimer_->SetEnabled(true);
}

void TSaverBuildFrm::ShowProgress() {
    const uint64_t total = work_->Total();
    // A zero total means nothing has been reported yet; the bar is left alone, which also keeps
    // the zip branch from dividing by zero.
    if (!total) return;
    if (job_ == Job::Build) {
        pb->SetMax(static_cast<int>(total));
        pb->SetPosition(static_cast<int>(work_->Done()));
    } else if (job_ == Job::Zip) {
        pb->SetPosition(static_cast<int>(work_->Done() * 1000 / total));
    }
}

void TSaverBuildFrm::WorkTimerTimer() {
    ShowProgress();
    const auto outcome = work_->TakeOutcome();
    if (!outcome) return;
    workTimer_->SetEnabled(false);
    // job_ is reset before the handlers run, so Zipping is already false when ZipEnded calls Close
    // and FormCloseQuery lets the window go.
    const Job ended = std::exchange(job_, Job::None);
    if (ended == Job::Build) BuildEnded(outcome->Error);
    if (ended == Job::Zip) ZipEnded(outcome->Cancelled, outcome->Error);
}

void TSaverBuildFrm::ZipEnded(bool cancelled, const std::string& error) {
    pb->SetPosition(0);
    btnSend->SetEnabled(true);
    btnTest->SetEnabled(true);
    btnBuild->SetEnabled(true);
    // Set by FormCloseQuery when the user closed mid-zip; the deferred close happens here, after
    // the buttons are restored.
    if (closeAfterZip_) {
        Close();
        return;
    }
    if (cancelled) return;
    // Zip errors go to the general error box, and then no mail is started.
    if (!error.empty()) throw Exception(error);
    const std::string archive = MailArchivePath(EditPathName->GetText());
    if (!fs::FileExists(archive)) return;  // there was no setup file to zip
    // The mail window belongs to the editor when this form was centred on one, otherwise to this
    // form.
    ui::Form* main = CenterOn() ? CenterOn() : this;
    win::ComposeMailWithAttachment(HandleOf(*main), EditName->GetText(), archive);
}

void TSaverBuildFrm::btnCancelClick(ui::Component&) {
    // During a zip Cancel only asks the work to stop; otherwise Close goes through FormCloseQuery,
    // which still refuses during a build.
    if (Zipping()) {
        work_->Cancel();  // the window stays; the timer sees the zip end
        return;
    }
    Close();
}

void TSaverBuildFrm::FormCloseQuery(ui::Form&, bool& canClose) {
    // A refused build close leaves canClose false, so the zip branch below is skipped; a close
    // during a zip is turned into a cancel and repeated from ZipEnded.
    if (Building()) {
        ShowProgress();  // a refusal shows how far the build has come
        canClose = false;
    }
    // Closing mid-zip gives the zip up; the window goes once it has.
    if (canClose && Zipping()) {
        work_->Cancel();
        closeAfterZip_ = true;
        canClose = false;
    }
}

}  // namespace qb
