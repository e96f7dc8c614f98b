/*
 * Tests BuildSession, which turns the fixture's pieces into a setup file in a folder named after
 * the screensaver unless the user has chosen a path. Session bundles a fixture, a session over its
 * temporary folder and a log of hook calls. Each hook appends a fixed string to that log, so a
 * test can compare the whole sequence with one EXPECT_EQ. Step also checks that the session
 * reports Building and cannot be closed while it works. The tests cover the output path, one build
 * per session, asking before replacing a file, failure and retry, a folder in the way, and refused
 * names.
 */
#include "builder/BuildSession.h"

#include "platform/FileSystem.h"
#include "tests/unit/PackageFixture.h"

#include <gtest/gtest.h>

namespace qb {
namespace {

using test::PackageFixture;

// A session over the fixture: its folder is the data folder (it holds "build").
struct Session {
    PackageFixture fx{{"cat.swf"}, {"tide.mp3"}};
    // Members are constructed in declaration order, so fx already exists when its temporary folder
    // and app folder are handed to the session with the starting name "NewSaver".
    BuildSession s{fx.tmp.Path(), fx.src.AppDir, "NewSaver"};
    // Each hook call in order; a test compares the whole list, so an extra or missing call shows
    // up.
    std::vector<std::string> events;
    BuildSession::Hooks hooks;

    Session() {
        // Declines by default and logs the path asked about; the replace test installs its own
        // answer before building.
        hooks.ConfirmReplace = [this](const std::string& path) {
            events.push_back("ask " + path);
            return false;
        };
        hooks.Started = [this] { events.push_back("started"); };
        hooks.Progress = [this](int n) { events.push_back("progress " + std::to_string(n)); };
        // A wrong state or CanClose() during a step adds "closable!", which makes any comparison
        // of the event list fail.
        hooks.Step = [this] {
            // While it builds the window must stay open.
            if (s.GetState() != BuildSession::State::Building || s.CanClose()) events.push_back("closable!");
            events.push_back("step");
        };
    }
    // Uses t.hooks as they stand when called, so a test may swap a hook in before building.
    BuildSession::Outcome Build() { return s.Build(fx.src.WorkDir, hooks); }
    std::string In(const std::string& name) const { return fx.tmp.File(name); }
};

TEST(BuildSession, OutputPathFollowsTheNameUntilTheUserChoosesOne) {
    Session t;
    const std::string sep = t.fx.sep;
    // With no chosen path the output is "<temp folder>/NewSaver/setup.exe".
    EXPECT_EQ(t.s.OutputPath(), t.In("NewSaver" + sep + "setup.exe"));
    t.s.SetName("Night Sky");
    EXPECT_EQ(t.s.OutputDir(), t.In("Night Sky" + sep));
    EXPECT_EQ(t.s.OutputPath(), t.In("Night Sky" + sep + "setup.exe"));

    // Once a path is chosen, renaming changes only Name(); the folder and file stay where the user
    // put them.
    t.s.ChooseOutput(t.In("out" + sep + "night.exe"));
    t.s.SetName("Day");
    EXPECT_EQ(t.s.Name(), "Day");
    EXPECT_EQ(t.s.OutputDir(), t.In("out" + sep));
    EXPECT_EQ(t.s.OutputPath(), t.In("out" + sep + "night.exe"));
    EXPECT_TRUE(t.s.PathChosen());
}

TEST(BuildSession, BuildsOnceIntoAFolderMadeForIt) {
    Session t;
    ASSERT_EQ(t.Build(), BuildSession::Outcome::Built);
    EXPECT_TRUE(fs::FileExists(t.s.OutputPath()));
    EXPECT_EQ(t.s.GetState(), BuildSession::State::Built);
    EXPECT_TRUE(t.s.CanClose());
    // Nine files and the two copies; nothing was there to ask about.
    std::vector<std::string> expected = {"started", "progress 11"};
    // The expected log is "started", "progress 11", then eleven "step" entries.
    expected.insert(expected.end(), 11, "step");
    EXPECT_EQ(t.events, expected);

    // One window, one package: a second build touches nothing.
    const auto before = test::ReadBytes(t.s.OutputPath());
    // Changing a piece means a second build would give different bytes, so equal bytes afterwards
    // prove nothing was rebuilt.
    t.fx.tmp.Write("build" + t.fx.sep + "setup.pak", std::string("changed"));
    t.events.clear();
    EXPECT_EQ(t.Build(), BuildSession::Outcome::Nothing);
    EXPECT_TRUE(t.events.empty());
    EXPECT_EQ(test::ReadBytes(t.s.OutputPath()), before);
}

TEST(BuildSession, AnExistingSetupFileIsReplacedOnlyWhenTheUserAgrees) {
    // chosen means the existing file was picked through ChooseOutput; asked means ConfirmReplace
    // must be the first event.
    struct Case {
        const char* what;
        bool chosen, agree;
        BuildSession::Outcome outcome;
        bool asked;
    };
    const Case cases[] = {
        {"declined", false, false, BuildSession::Outcome::Declined, true},
        {"agreed", false, true, BuildSession::Outcome::Built, true},
        {"chosen in the save dialog", true, false, BuildSession::Outcome::Built, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session t;
        fs::MakeDirectory(t.In("NewSaver"));
        // A setup.exe already sits at the default output path before the build.
        const std::string old = t.fx.tmp.Write("NewSaver" + t.fx.sep + "setup.exe", std::string("old setup"));
        if (c.chosen) t.s.ChooseOutput(old);
        // Captures c by reference; it lives for the whole iteration in which Build runs.
        t.hooks.ConfirmReplace = [&](const std::string& path) {
            t.events.push_back("ask " + path);
            return c.agree;
        };
        EXPECT_EQ(t.Build(), c.outcome);
        EXPECT_EQ(!t.events.empty() && t.events.front() == "ask " + old, c.asked);
        const bool replaced = c.outcome == BuildSession::Outcome::Built;
        // The old text survives exactly when the outcome is not Built.
        EXPECT_EQ(test::ReadText(old) != "old setup", replaced);
        EXPECT_EQ(t.s.GetState(), replaced ? BuildSession::State::Built : BuildSession::State::Ready);
        if (!replaced) {
            EXPECT_FALSE(fs::FileExists(t.fx.src.WorkDir + "install.ini"));  // nothing written
        }
    }
}

TEST(BuildSession, AFailedBuildLeavesNoSetupFileAndCanBeTriedAgain) {
    Session t;
    // The last piece is missing: the setup file was begun when that shows.
    const std::string language = t.fx.src.PiecesDir + "language.dat";
    // Removing the last piece makes the build fail after the setup file was begun, so the check
    // below shows it was removed again.
    fs::DeleteTree(language);
    EXPECT_EQ(t.Build(), BuildSession::Outcome::Failed);
    EXPECT_FALSE(fs::FileExists(t.s.OutputPath()));
    EXPECT_EQ(t.s.GetState(), BuildSession::State::Ready);
    // A failed build returns to Ready and leaves the window closable.
    EXPECT_TRUE(t.s.CanClose());

    // Putting the piece into the data folder's "build" folder is enough for a second Build on the
    // same session to succeed.
    t.fx.tmp.Write("build" + t.fx.sep + "language.dat", std::string("piece:language.dat"));
    EXPECT_EQ(t.Build(), BuildSession::Outcome::Built);
    EXPECT_TRUE(fs::FileExists(t.s.OutputPath()));
}

TEST(BuildSession, AFolderAtTheOutputPathIsNeitherOfferedForReplacingNorTouched) {
    Session t;
    fs::MakeDirectory(t.In("NewSaver"));
    // A folder with a user file inside takes the setup file's place.
    fs::MakeDirectory(t.s.OutputPath());
    t.fx.tmp.Write("NewSaver" + t.fx.sep + "setup.exe" + t.fx.sep + "mine.txt", std::string("keep me"));
    EXPECT_EQ(t.Build(), BuildSession::Outcome::Failed);
    EXPECT_TRUE(t.events.empty());  // no question, no build begun
    // The reason names the output path followed by ": it is a folder".
    EXPECT_NE(t.s.FailureReason().find(t.s.OutputPath() + ": it is a folder"), std::string::npos)
        << t.s.FailureReason();
    EXPECT_EQ(test::ReadText(t.s.OutputPath() + t.fx.sep + "mine.txt"), "keep me");
    EXPECT_EQ(t.s.GetState(), BuildSession::State::Ready);
}

TEST(BuildSession, RefusesWhatCannotBecomeAPackage) {
    struct Case {
        const char* name;
        BuildSession::Outcome outcome;
    };
    // A name that is no file name would make a package without its screensaver.
    const Case cases[] = {{"", BuildSession::Outcome::NeedName},
                          {"Night/Sky", BuildSession::Outcome::Failed},
                          {"Night\\Sky", BuildSession::Outcome::Failed},
                          {"Sky?", BuildSession::Outcome::Failed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session t;
        t.s.SetName(c.name);
        EXPECT_EQ(t.Build(), c.outcome);
        // Refused names fail before any hook fires, before install.ini is written and before any
        // folder is made.
        EXPECT_TRUE(t.events.empty());
        EXPECT_FALSE(fs::FileExists(t.fx.src.WorkDir + "install.ini"));
        EXPECT_FALSE(fs::FileExists(t.In("Night")));
        EXPECT_EQ(t.s.GetState(), BuildSession::State::Ready);
    }

    // An output folder that cannot be made: reported when the file is written.
    Session t;
    // "blocked" is a file, so the folder "blocked/inner" cannot be created beneath it.
    t.fx.tmp.Write("blocked", std::string("a file, not a folder"));
    t.s.ChooseOutput(t.In("blocked" + t.fx.sep + "inner" + t.fx.sep + "setup.exe"));
    // The failure comes when the file is written and also leaves the session Ready.
    EXPECT_EQ(t.Build(), BuildSession::Outcome::Failed);
    EXPECT_EQ(t.s.GetState(), BuildSession::State::Ready);
}

}  // namespace
}  // namespace qb
