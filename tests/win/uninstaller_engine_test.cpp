// The uninstaller's engine on real files under Wine, the user scripted: what
// the log lists goes, what the user made stays, a foreign line is refused, a
// file in use is asked about, and the ".pas" file type goes only when it is
// still this installation's.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>

#include "../helpers/file_hold.h"
#include "../helpers/test_files.h"
#include "../helpers/test_folder.h"
#include "common/files.h"
#include "common/handles.h"
#include "common/win32_error.h"
#include "core/exit_codes.h"
#include "core/text.h"
#include "core/uninstall_plan.h"
#include "uninstaller/uninstall_engine.h"

namespace zirk {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;
using Lines = std::vector<std::string>;

// The tests run Uninstall on real files in a test folder, with ScriptedUser answering in place of
// a person and Installation supplying the folders and the log. A test puts files down, writes the
// log and in one case a list of folders beside it, and then makes the call. Afterwards it compares
// the exit code, what the user was asked and told, the run log and what is left on disk. The file
// type test does the same with scratch registry keys in place of the real classes.
const std::string kHeader = "Удаление|Удалить?|Всё удалено.|Остались файлы:|";

// Answers the engine from fields set before the run and records what it was asked and told. Left
// alone it agrees to the removal and refuses every retry.
class ScriptedUser : public UninstallUser {
public:
    bool confirm = true;
    // Answers to the retry question, each after its hook; "Отмена" when
    // none is left.
    std::deque<std::pair<bool, std::function<void()>>> retries;
    // One entry for each AskRetry call in order, repeats included, so the tests can see how often
    // a file was asked about.
    Lines questions;
    Lines errors;
    std::string report;
    bool complete = false;
    std::string title;
    int asked = 0;
    int elevations = 0;
    std::string begun;  // the title the removal began under

    bool Confirm(const std::string& t, const std::string&) override {
        ++asked;
        title = t;
        return confirm;
    }
    // Starts nothing: the request is only counted, and the empty optional carries no exit code
    // back.
    std::optional<int> RunElevated() override {
        ++elevations;
        return std::nullopt;
    }
    void Begin(const std::string& t) override { begun = t; }
    bool AskRetry(const std::string&, const std::string& question) override {
        questions.push_back(question);
        if (retries.empty()) {
            return false;
        }
        // auto copies the pair, so the answer and its hook outlive pop_front. The hook runs before
        // the answer is returned, so whatever it changes is in place when the engine tries the
        // file again.
        auto [answer, before] = retries.front();
        retries.pop_front();
        // An entry made with nullptr holds an empty function, and calling one would throw.
        if (before) {
            before();
        }
        return answer;
    }
    void ShowReport(const std::string&, const std::string& text, bool done) override {
        report = text;
        complete = done;
    }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void Log(const std::string& line) override { log.push_back(line); }

    Lines log;
    // Matches a whole line exactly, prefix and reason included.
    bool Logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
};

// An installation in a test folder: its own Programs folder and desktop.
struct Installation {
    // Members are initialised in the order they are declared, and the paths below are built from
    // root, log from dir, and system from root and desktop. Moving one above its source would read
    // it before it exists.
    testing::TestFolder root;
    std::string dir = root / "Inst\\ZIRK";
    std::string group = root / "Programs\\Zirk Studio";
    std::string desktop = root / "Desktop";
    std::string log = dir + "\\UNINST\\zirk.log";
    // The all-users folders lie under root too, but the constructor does not create them; a test
    // that needs one lets Put make it.
    UninstallSystem system{
        root / "Programs", desktop, {}, root / "AllPrograms", root / "AllDesktop"};

    Installation() {
        ForceDirectories(dir + "\\UNINST");
        ForceDirectories(group);
        ForceDirectories(desktop);
    }
    void Put(const std::string& path, const std::string& bytes = "x") const {
        ForceDirectories(FolderOf(path));
        WriteBytes(path, bytes);
    }
    // The log in the form the installer writes it: 1251, or UTF-16LE when
    // a line needs it.
    void Log(const Lines& paths) const {
        // The first line carries the texts, separated by |. The tests meet the first as the title,
        // the third as the report when everything went, and the fourth as the heading above the
        // files that stayed. A log without this line is refused.
        std::string text = kHeader + "\r\n";
        for (const std::string& path : paths) {
            text += path + "\r\n";
        }
        // The encoding is chosen for the whole text, so a single path such as "Zoë李.pas" turns
        // every line into UTF-16LE.
        WriteBytes(log, Cp1251OrUnicodeFile(text));
    }
    static std::string FolderOf(const std::string& path) {
        // Without a backslash rfind gives npos, and the path comes back whole.
        return path.substr(0, path.rfind('\\'));
    }
};

TEST(Uninstaller, RemovesWhatTheLogListsAndEveryFolderThatBecameEmpty) {
    Installation inst;
    const Lines listed = {
        inst.dir + "\\ZirkQRX.exe",
        inst.dir + std::string("\\SAMPLES\\Строки\\Zoë李.pas"),  // the log is Unicode then
        inst.dir + "\\SAMPLES\\Loops\\Euclid.pas",
        inst.dir + "\\UNINST\\ZIRKUninstall.lnk",
        inst.group + "\\Zirk Studio.lnk",
        inst.desktop + "\\Zirk Studio.lnk",
        inst.dir + "\\gone-before.txt",  // removed by hand earlier: nothing to say
    };
    // Stops one short of the end: of the seven paths the first six are created, and
    // gone-before.txt is listed but never exists.
    for (std::size_t i = 0; i + 1 < listed.size(); ++i) {
        inst.Put(listed[i]);
    }
    // Files the installation placed read-only are still its own.
    SetFileAttrs(listed[0], FILE_ATTRIBUTE_READONLY);
    inst.Log(listed);
    // Makes sure this run really reads a Unicode log; the other tests' plain paths leave theirs in
    // 1251.
    ASSERT_TRUE(HasUtf16LeMark(ReadBytes(inst.log).value()));

    ScriptedUser user;
    const UninstallOutcome outcome = Uninstall(inst.log, inst.system, user);
    EXPECT_EQ(outcome.ExitCode, kExitSuccess);
    EXPECT_EQ(user.title, "Удаление");
    EXPECT_EQ(user.report, "Всё удалено.");
    EXPECT_TRUE(user.complete);
    EXPECT_TRUE(user.questions.empty());
    EXPECT_FALSE(DirectoryExists(inst.dir)) << "the installation's folder stays";
    // This folder is empty by now as well, but nothing lists it. It does go in the test where
    // zirk.folders names it.
    EXPECT_TRUE(DirectoryExists(inst.root / "Inst")) << "made by someone else";
    EXPECT_FALSE(DirectoryExists(inst.group));
    EXPECT_TRUE(DirectoryExists(inst.root / "Programs"));
    EXPECT_TRUE(DirectoryExists(inst.desktop));
    EXPECT_FALSE(FileExists(inst.desktop + "\\Zirk Studio.lnk"));
}

TEST(Uninstaller, KeepsWhatTheUserMadeAndRefusesLinesOutsideTheInstallation) {
    Installation inst;
    const std::string outside = inst.root / "Outside\\victim.txt";
    // The first three lines are ordinary files, and each of the rest is unfit in its own way. From
    // Inst\ZIRK the two ".." steps lead back to root, so that line names the same victim.txt as
    // the absolute one before it, though it begins with the installation's folder.
    const Lines listed = {
        inst.dir + "\\ZirkQRX.exe",
        inst.dir + "\\SAMPLES\\Loops\\Euclid.pas",
        inst.dir + "\\SAMPLES\\Basics\\Hello.pas",
        outside,
        inst.dir + "\\..\\..\\Outside\\victim.txt",
        "Outside\\victim.txt",
        inst.desktop + "\\Homework.doc",  // not a shortcut
        inst.dir + "\\SAMPLES",           // a folder, not a file
    };
    inst.Put(listed[0]);
    inst.Put(listed[1]);
    inst.Put(listed[2]);
    inst.Put(outside, "the user's");
    inst.Put(inst.desktop + "\\Homework.doc", "the user's");
    // None of these is in the log. Each also keeps its folder from becoming empty, which is why
    // Loops and UNINST stay while Basics goes.
    const Lines mine = {inst.dir + "\\WORK\\prog.pas", inst.dir + "\\SAMPLES\\Loops\\Mine.pas",
                        inst.dir + "\\UNINST\\notes.txt"};
    for (const std::string& path : mine) {
        inst.Put(path, "mine");
    }
    inst.Log(listed);

    ScriptedUser user;
    const UninstallOutcome outcome = Uninstall(inst.log, inst.system, user);
    EXPECT_EQ(outcome.ExitCode, kExitUninstallLeftFiles);
    EXPECT_FALSE(user.complete);
    // The report does not follow the log's order: the folder line, which lies inside the
    // installation, comes before the four lines that were refused.
    EXPECT_EQ(user.report, "Остались файлы:\r\n" + listed[7] + "\r\n" + listed[3] + "\r\n" +
                               listed[4] + "\r\n" + listed[5] + "\r\n" + listed[6]);
    for (const std::string& path : mine) {
        EXPECT_EQ(ReadBytes(path), "mine") << path;
    }
    EXPECT_EQ(ReadBytes(outside), "the user's");
    EXPECT_EQ(ReadBytes(inst.desktop + "\\Homework.doc"), "the user's");
    EXPECT_FALSE(FileExists(listed[0]));
    EXPECT_FALSE(FileExists(listed[1]));
    EXPECT_FALSE(DirectoryExists(inst.dir + "\\SAMPLES\\Basics"));
    // The log is removed even though files remained, so this exit code does not mean that a second
    // run could use it.
    EXPECT_FALSE(FileExists(inst.log));
    EXPECT_TRUE(DirectoryExists(inst.dir + "\\UNINST")) << "holds the user's notes";

    // The administrator's log says what became of each, with the reason.
    for (const std::string& line :
         {"Журнал удаления: " + inst.log, "Удалён: " + listed[0],
          "Не удалён: " + outside + " (вне каталогов установки)",
          "Не удалён: " + listed[7] + " (на этом месте каталог)",
          "Удалён каталог: " + inst.dir + "\\SAMPLES\\Basics",
          "Оставлен каталог: " + inst.dir + "\\UNINST (" + SystemMessage(ERROR_DIR_NOT_EMPTY) + ")",
          "Удалён: " + inst.log}) {
        EXPECT_TRUE(user.Logged(line)) << line;
    }
}

TEST(Uninstaller, AFileInUseIsAskedAboutUntilReleasedOrGivenUp) {
    Installation inst;
    const std::string released = inst.dir + "\\ZirkQRX.exe";
    const std::string kept = inst.dir + "\\XL4.pdf";
    inst.Put(released);
    inst.Put(kept);
    inst.Log({released, kept});
    // Both files are held before the removal starts. This hold sits behind a pointer that the
    // second retry hook uses to let go in the middle of the run.
    auto holdReleased = std::make_unique<testing::FileHold>(Wide(released));
    testing::FileHold holdKept(Wide(kept));

    ScriptedUser user;
    // ZirkQRX.exe takes the first two answers: after the first it is still held and is asked about
    // again, after the second it can be deleted. XL4.pdf takes the third and stays. A fourth
    // question would find the queue empty and be refused.
    user.retries = {{true, nullptr},                           // still held: asked again
                    {true, [&] { holdReleased->Release(); }},  // closed meanwhile
                    {false, nullptr}};                         // "Отмена" for the second
    const UninstallOutcome outcome = Uninstall(inst.log, inst.system, user);
    EXPECT_EQ(user.questions,
              (Lines{UninstallRetryQuestion(released), UninstallRetryQuestion(released),
                     UninstallRetryQuestion(kept)}));
    EXPECT_FALSE(FileExists(released));
    EXPECT_TRUE(FileExists(kept));
    EXPECT_EQ(outcome.Remained, Lines{kept});
    EXPECT_EQ(user.report, "Остались файлы:\r\n" + kept);
    EXPECT_EQ(outcome.ExitCode, kExitUninstallLeftFiles);
    EXPECT_TRUE(user.Logged("Удалён: " + released));
    EXPECT_TRUE(
        user.Logged("Не удалён: " + kept + " (" + SystemMessage(ERROR_SHARING_VIOLATION) + ")"))
        << ::testing::PrintToString(user.log);
}

TEST(Uninstaller, NoAnswerOrNoUsableLogTouchesNothing) {
    Installation inst;
    const std::string file = inst.dir + "\\ZirkQRX.exe";
    inst.Put(file);
    const std::string elsewhere = inst.root / "Inst\\zirk.log";
    // The cases share one installation, which works because none of them may delete anything: each
    // finds the file still there, and the third simply overwrites the log of the first.
    const struct {
        const char* what;
        std::string log;
        std::string bytes;  // empty: no such file
        bool confirm;
        int exitCode;
    } cases[] = {
        {"the user says no", inst.log, kHeader + "\r\n" + file + "\r\n", false, kExitSuccess},
        {"no such log", inst.dir + "\\UNINST\\none.log", "", true, kExitUninstallNoLog},
        {"a first line without the texts", inst.log, file + "\r\n", true, kExitUninstallNoLog},
        {"a log outside an UNINST folder", elsewhere, kHeader + "\r\n" + file + "\r\n", true,
         kExitUninstallNoLog},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.bytes.empty()) {
            WriteBytes(c.log, c.bytes);
        }
        ScriptedUser user;
        user.confirm = c.confirm;
        EXPECT_EQ(Uninstall(c.log, inst.system, user).ExitCode, c.exitCode);
        // Saying no is a normal end with no error shown, while each unusable log gives exactly
        // one.
        EXPECT_EQ(user.errors.size(), c.exitCode == kExitUninstallNoLog ? 1u : 0u);
        EXPECT_TRUE(user.report.empty());
        EXPECT_TRUE(FileExists(file));
        // The log must be left alone too; for none.log both sides are false.
        EXPECT_EQ(FileExists(c.log), !c.bytes.empty());
    }
}

TEST(Uninstaller, RemovesTheEmptyFoldersTheInstallationMadeOutsideItsOwn) {
    Installation inst;
    const std::string file = inst.dir + "\\ZirkQRX.exe";
    inst.Put(file);
    inst.Log({file});
    const std::string made = inst.desktop + std::string("\\Made Zoë");  // the list is Unicode then
    const std::string kept = inst.desktop + "\\Kept";
    const std::string elsewhere = inst.root / "Elsewhere";
    ForceDirectories(made + std::string("\\李"));
    inst.Put(kept + "\\mine.txt", "the user's");
    ForceDirectories(elsewhere);
    // Shallow before deep, as a list may hold them; the group is gone by
    // then with its shortcuts.
    const Lines listed = {inst.root / "Inst",
                          made,
                          made + std::string("\\李"),
                          kept,
                          inst.group,
                          elsewhere,
                          "C:\\",
                          "Inst"};
    std::string text;
    for (const std::string& folder : listed) {
        text += folder + "\r\n";
    }
    // The list lies beside zirk.log under the same base name and, unlike the log, has no line of
    // texts at its top.
    const std::string list = inst.dir + "\\UNINST\\zirk.folders";
    WriteBytes(list, Cp1251OrUnicodeFile(text));
    ASSERT_TRUE(HasUtf16LeMark(ReadBytes(list).value()));

    ScriptedUser user;
    const UninstallOutcome outcome = Uninstall(inst.log, inst.system, user);
    // Refused lines are the run log's business only.
    EXPECT_EQ(outcome.ExitCode, kExitSuccess);
    // Kept stays on disk, yet the report still says that everything went: a listed folder that
    // could not be removed shows up in the run log alone.
    EXPECT_EQ(user.report, "Всё удалено.");
    EXPECT_FALSE(FileExists(list));
    EXPECT_FALSE(DirectoryExists(inst.dir));
    EXPECT_FALSE(DirectoryExists(inst.root / "Inst"));
    EXPECT_FALSE(DirectoryExists(made));
    EXPECT_EQ(ReadBytes(kept + "\\mine.txt"), "the user's");
    EXPECT_TRUE(DirectoryExists(elsewhere));
    EXPECT_TRUE(DirectoryExists(inst.desktop));
    // The / operator binds tighter than +, so the path is joined first and the prefix is put in
    // front of the result.
    for (const std::string& line :
         {"Удалён: " + list, "Удалён каталог: " + inst.root / "Inst",
          "Удалён каталог: " + made + std::string("\\李"), "Удалён каталог: " + made,
          "Оставлен каталог: " + kept + " (" + SystemMessage(ERROR_DIR_NOT_EMPTY) + ")",
          "Оставлен каталог из списка: " + elsewhere + " (вне каталогов установки)",
          std::string("Оставлен каталог из списка: C:\\ (вне каталогов установки)"),
          std::string("Оставлен каталог из списка: Inst (вне каталогов установки)")}) {
        EXPECT_TRUE(user.Logged(line)) << line << "\n" << ::testing::PrintToString(user.log);
    }
}

// The instance started for elevation goes straight to the removal; where
// every folder takes the writes (root under Wine) nobody starts another.
TEST(Uninstaller, TheElevatedInstanceAsksNothingAndFoldersThatTakeWritesNeedNoElevation) {
    // A new installation is built on each pass, since the first one removes its files.
    for (const bool relaunched : {false, true}) {
        SCOPED_TRACE(relaunched ? "elevated instance" : "first instance");
        Installation inst;
        const std::string file = inst.dir + "\\ZirkQRX.exe";
        const std::string shared = inst.system.AllUsersProgramsMenuDir + "\\Zirk Studio\\Z.lnk";
        inst.Put(file);
        inst.Put(shared);
        inst.Log({file, shared});
        ScriptedUser user;
        user.confirm = !relaunched;  // a question in the elevated instance would stop it
        EXPECT_EQ(Uninstall(inst.log, inst.system, user, relaunched).ExitCode, kExitSuccess);
        EXPECT_EQ(user.asked, relaunched ? 0 : 1);
        EXPECT_EQ(user.elevations, 0);
        EXPECT_FALSE(FileExists(file));
        EXPECT_FALSE(FileExists(shared));
        // Begin receives the title in both passes, so it does not depend on Confirm having been
        // called.
        EXPECT_EQ(user.begun, std::string("Удаление"));
    }
}

// A scratch key stands for a Software\Classes key.
struct ScratchClasses {
    // The process id keeps two test programs running at once from sharing a key. name is declared
    // before root because root is created from it.
    explicit ScratchClasses(const std::string& which)
        : name("Software\\ZirkUninstallTest-" + which + "-" +
               std::to_string(GetCurrentProcessId())),
          root(RegKey::Create(HKEY_CURRENT_USER, name, KEY_ALL_ACCESS)) {}
    std::string name;
    RegKey root;
    // Members are destroyed only after this body, so the key is closed by hand first; a deleted
    // key lingers until its last handle is closed.
    ~ScratchClasses() {
        root.Reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, Wide(name).c_str());
    }
    // Writes the extension, the type it points to and that type's open command. Only the folder
    // inside the command differs between callers: for D:\X it reads "D:\X\ZirkQRX.exe" "%1", which
    // leaves the command as the one sign of whose type it is.
    void Associate(const std::string& folder) {
        RegKey::Create(root.Get(), ".pas").WriteString("", "pas");
        RegKey::Create(root.Get(), "pas").WriteString("", "Pascal program");
        RegKey::Create(root.Get(), "pas\\Shell\\Open\\command")
            .WriteString("", "\"" + folder + "\\ZirkQRX.exe\" \"%1\"");
    }
    bool Has(const std::string& key) const { return RegKey::Open(root.Get(), key).Valid(); }
};

TEST(Uninstaller, ThePascalFileTypeGoesOnlyWhenItIsThisInstallations) {
    for (const bool ours : {true, false}) {
        SCOPED_TRACE(ours ? "this installation's" : "another program's");
        Installation inst;
        // The user's classes and the machine's: the setup writes one of them.
        ScratchClasses users("User");
        // The machine's classes also stand under the current user here, so the test needs no
        // administrator rights.
        ScratchClasses machines("Machine");
        users.Associate(ours ? inst.dir : inst.root / "Other");
        machines.Associate(ours ? inst.dir : inst.root / "Other");
        inst.system.Classes = {{HKEY_CURRENT_USER, users.name}, {HKEY_CURRENT_USER, machines.name}};
        // A log with its first line and no files is still usable, and the run then has only the
        // file type, the log and the folders to deal with.
        inst.Log({});
        ScriptedUser user;
        EXPECT_EQ(Uninstall(inst.log, inst.system, user).ExitCode, kExitSuccess);
        for (const ScratchClasses* classes : {&users, &machines}) {
            // Extension and type share one fate in both places: gone when the command names this
            // installation, kept when it names the Other folder.
            EXPECT_EQ(classes->Has(".pas"), !ours) << classes->name;
            EXPECT_EQ(classes->Has("pas"), !ours) << classes->name;
        }
    }
}

}  // namespace
}  // namespace zirk
