#pragma once
#include <memory>
#include <string>

#include "ui/Form.h"

namespace qb {

class BackgroundWork;
class BuildSession;
class TMultiLan;
class TTransparentButton;
namespace ui {
class Edit;
class ImageList;
class Label;
class Panel;
class ProgressBar;
class SaveDialog;
class Timer;
}  // namespace ui

// The package builder: turns the screensaver put together in the editor into
// one setup file, then lets the user open its folder or mail it.
//
// The editor makes it with itself as owner, sets WorkDir and shows it modally:
//     auto frm = ui::Form::Create<TSaverBuildFrm>(this);
//     frm->WorkDir = workDir;   // holds Quenbrook.dat; ends with "\"
//     frm->ShowModal();
// and removes the working directory once the window is gone.
class TSaverBuildFrm : public ui::Form {
    QB_CLASS(TSaverBuildFrm)
public:
    // The window centres on `owner` (the editor); without one, on the screen.
    explicit TSaverBuildFrm(ui::Form* owner = nullptr);
    ~TSaverBuildFrm() override;

    // The working directory the editor prepared, with its trailing backslash.
    std::string WorkDir;

    // Design components, under their design names.
    TMultiLan* MultiLan1 = nullptr;
    ui::ImageList* ImageList1 = nullptr;
    ui::Label* Label5 = nullptr;
    ui::Label* Label1 = nullptr;
    ui::Edit* EditName = nullptr;
    TTransparentButton* btnBrowser = nullptr;
    ui::Panel* EditPathName = nullptr;
    TTransparentButton* btnBuild = nullptr;
    ui::ProgressBar* pb = nullptr;
    TTransparentButton* btnSend = nullptr;
    TTransparentButton* btnTest = nullptr;
    TTransparentButton* btnCancel = nullptr;
    ui::SaveDialog* SD = nullptr;

    // From the start of a build's file work until it ends; closing is refused meanwhile.
    bool Building() const;
    // While Zip and Send zips the setup file on its own thread. Cancel (or
    // closing) gives it up; the window answers all along.
    bool Zipping() const;
    // When a click on Build has been handled: at once, or once the build it
    // started on its own thread has ended.
    ui::NotifyEvent OnBuildHandled;

protected:
    void Design() override;
    void DoCreate() override;

private:
    void EditNameChange(ui::Component& sender);
    void btnBrowserClick(ui::Component& sender);
    void btnBuildClick(ui::Component& sender);
    void btnTestClick(ui::Component& sender);
    void btnSendClick(ui::Component& sender);
    void btnCancelClick(ui::Component& sender);
    void FormCloseQuery(ui::Form& sender, bool& canClose);
    void WorkTimerTimer();
    void ShowProgress();
    void BuildEnded(const std::string& error);
    void ZipEnded(bool cancelled, const std::string& error);
    void BuildHandled();

    void ShowOutputPath();
    void SetInputsEnabled(bool enabled);
    void ShowBuilt();
    // The message text of `key`, after `prefix`, in a box of this window.
    int Message(const std::string& key, int buttons, const std::string& prefix = {}, const std::string& suffix = {});

    // The name, the output path (OutputDir, PathChosen) and the build's state.
    std::unique_ptr<BuildSession> session_;
    // The long work, one at a time, on a thread of its own: the build's file
    // work or Zip and Send's zip.
    enum class Job { None, Build, Zip };
    std::unique_ptr<BackgroundWork> work_;
    Job job_ = Job::None;
    ui::Timer* workTimer_ = nullptr;  // watches work_ from this window's thread
    bool closeAfterZip_ = false;
};

}  // namespace qb
