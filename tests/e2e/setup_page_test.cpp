// The working-directory page of the setup, driven from outside: one
// scenario per state and per transition, checked on the screen (texts,
// colours, focus, captions) and on disk (results file, shortcut).
#include <gtest/gtest.h>

#include "setup/results_file.h"
#include "setup_ui_support.h"

namespace zirk::setup_ui {
namespace {

// Starts the setup as a separate process for each scenario, works it with keys and clicks, and
// compares what it shows and writes with fixed expectations. A test first puts in place the
// folders and files it needs, then starts the process and finds the main window by process id. The
// four PageLook constants describe the page's states, and ExpectPage holds the live window against
// one of them. Dialogs are also reached by process id, and must be answered before the page is
// checked again. XL.INI is read only after the process has exited, since closing saves the
// settings.
const std::string kNoDirectory =
    std::string("\r\nПеред началом работы с задачником необходимо указать рабочий каталог.");
const std::string kNoResultsFile =
    std::string("\r\nРабочий каталог не содержит файла результатов.");
const std::string kDamaged = std::string(
    "\r\nФайл результатов испорчен. Необходимо удалить его, после чего создать файл результатов "
    "заново.");
const std::string kReady =
    std::string("\r\nРабочий каталог определен и содержит все необходимые компоненты.");

// The colour of a static text's letters, read from the screen.
COLORREF LetterColour(HWND control) {
    // An empty result means no letters could be read. Throwing ends the test there, so a blank
    // status cannot pass for a colour.
    const std::optional<COLORREF> colour = drv::TextColor(control);
    if (!colour) {
        throw drv::DriverError("no text on the screen");
    }
    return *colour;
}

// Compares red, green and blue separately, each allowed to differ by less than 60 either way, so
// letters need not have the exact nominal colour. A channel of 200 against 255 differs by 55 and
// passes; 195 against 255 differs by 60 and fails.
bool Near(COLORREF a, COLORREF b) {
    auto close = [](int x, int y) { return x - y < 60 && y - x < 60; };
    return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) &&
           close(GetBValue(a), GetBValue(b));
}

// One complete expected state of the page. The status is held by pointer, so it must point to a
// string that outlives the look, as the constants above do.
struct PageLook {
    const std::string* status;
    COLORREF statusColour;
    const char* dirButton;
    const char* fileButton;
    bool fileButtonEnabled;
    const char* exit;
};

void ExpectPage(const MainWindow& w, const PageLook& look, const std::string& shot) {
    // The window must have finished its pending work first, or the texts below could belong to the
    // state before the last key.
    drv::Sync(w.form);
    EXPECT_EQ(drv::Text(w.status), *look.status);
    EXPECT_EQ(drv::Text(w.dirButton), std::string(look.dirButton));
    EXPECT_EQ(drv::Text(w.fileButton), std::string(look.fileButton));
    EXPECT_EQ(drv::IsEnabled(w.fileButton), look.fileButtonEnabled);
    EXPECT_EQ(drv::Text(w.exit), std::string(look.exit));
    // Taken before the colour is read: LetterColour can throw, and the picture is then already on
    // disk. The checks above are EXPECT, so a wrong text does not prevent the picture either.
    drv::Screenshot(w.form, drv::ShotPath(shot));
    const COLORREF colour = LetterColour(w.status);
    EXPECT_TRUE(Near(colour, look.statusColour))
        << "status colour " << std::hex << colour << " in " << shot;
}

// The one look of these four with the results-file button disabled: there is no folder yet in
// which to create a file.
const PageLook kNoDirectoryLook{&kNoDirectory,  kRed,  "Определить [F5]",
                                "Создать [F6]", false, "Выход"};
const PageLook kNoResultsLook{&kNoResultsFile, kRed, "Сменить [F5]", "Создать [F6]", true, "Выход"};
const PageLook kDamagedLook{&kDamaged, kRed, "Сменить [F5]", "Удалить [F6]", true, "Выход"};
// Shares its button captions with the damaged look, so the status text, its colour and the exit
// caption tell the two apart. Of the four looks only this one has black letters and "Готово" on
// the exit button.
const PageLook kReadyLook{&kReady, kBlack, "Сменить [F5]", "Удалить [F6]", true, "Готово"};

// Presses a key of the page as the user would, on the focused control.
void Press(const MainWindow& w, UINT key) {
    // The key goes to whichever control has the focus, so the result can depend on where the
    // previous step left it. A dialog the key opens is not awaited here; callers do that with
    // Shown or Answer.
    drv::KeyToFocus(w.form, key);
    WaitResponsive(w.form);
    drv::Sync(w.form);
}

TEST(SetupPage, FirstStartAsksForTheDirectory) {
    // Declared before the process in every test: locals are destroyed in reverse order, so the
    // process object goes before the fixture whose files it uses.
    SetupFixture fixture;
    drv::Process process = fixture.Start();
    const MainWindow w = MainWindow::Find(process.Id());
    ExpectPage(w, kNoDirectoryLook, "setup_page_no_directory");
    EXPECT_EQ(drv::Text(w.directory), "");
    EXPECT_EQ(w.Focused(), w.dirButton);
}

TEST(SetupPage, ChoosingANewNestedFolderCreatesIt) {
    SetupFixture fixture;
    drv::Process process = fixture.Start();
    const MainWindow w = MainWindow::Find(process.Id());
    // Two levels below Work, so that one confirmed question has to create a whole chain of folders
    // and not just the last one.
    const std::string work = fixture.Outside("Work") + "\\A\\B";

    Press(w, VK_F5);
    HWND dialog = Shown(process.Id(), "TFolderDialog");
    EXPECT_EQ(drv::Text(dialog), std::string("Выбор каталога"));
    // "Определить" starts at the first drive root, C:\, and makes it current.
    drv::SetText(drv::FindChild(dialog, "Edit"), work);
    drv::Click(drv::FindButton(dialog, "OK"));
    // The question comes while the folder dialog is still open. It has to be answered before
    // waiting for the dialog to go, or that wait would never be met.
    const drv::Dialog question = Answer(process.Id(), std::string("Да"));
    EXPECT_EQ(question.text, std::string("Указанный каталог не существует. Создать его?"));
    drv::WaitWindowGone(process.Id(), "TFolderDialog");

    EXPECT_TRUE(DirectoryExists(work));
    ExpectPage(w, kNoResultsLook, "setup_page_no_results_file");
    EXPECT_EQ(drv::Text(w.directory), work);
    EXPECT_EQ(drv::Text(w.owner), "");
    // The focus rule belongs to the page entry only.
    EXPECT_EQ(w.Focused(), w.dirButton);
    // The shortcut belongs to a ready folder; choosing one without a results file must not leave
    // it behind.
    EXPECT_FALSE(FileExists(work + "\\ZirkQRX.lnk"));

    // Closing the window writes the settings, so XL.INI is read only after the process has ended.
    drv::Key(w.form, VK_ESCAPE);
    ASSERT_TRUE(process.WaitExit().has_value());
    EXPECT_EQ(IniFile(fixture / "XL.INI").ReadString("Work Directory", "Path", ""), work);
}

TEST(SetupPage, StoredDirectoryGetsItsResultsFileBeforeTheWindowShows) {
    SetupFixture fixture;
    const std::string work = fixture.StoredWorkDirectory();
    drv::Process process = fixture.Start();
    const MainWindow w = MainWindow::Find(process.Id());
    ExpectPage(w, kReadyLook, "setup_page_ready");
    const std::string user = LoginName();
    // The owner is shown with blanks after it, so only the right end is trimmed; a stray blank in
    // front would still fail.
    EXPECT_EQ(TrimRight(drv::Text(w.owner)), user);
    EXPECT_TRUE(Near(LetterColour(w.owner), kBlack));
    EXPECT_EQ(drv::Text(w.directory), work);
    EXPECT_EQ(Trim(ResultsRecord(work + "\\Results.qrx", 1)), user + "|10ZIRK1");
    EXPECT_TRUE(FileExists(work + "\\ZirkQRX.lnk"));
    // A ready folder puts the focus on "Сменить".
    EXPECT_EQ(w.Focused(), w.dirButton);

    // F2 refreshes the page, and looking writes nothing: a shortcut deleted
    // meanwhile stays away, the results file stays as it is.
    ASSERT_TRUE(DeleteFileW(Wide(work + "\\ZirkQRX.lnk").c_str()));
    // Puts a different environment name into the file on purpose. If F2 stamped the file again,
    // OTHER7 would be replaced and the byte comparison below would notice; with the original stamp
    // a rewrite could go unseen.
    ASSERT_EQ(SetResultsEnvironment(work, 0, "OTHER7"), kResultsOk);
    const std::string results = ReadExistingBytes(work + "\\Results.qrx");
    Press(w, VK_F2);
    ExpectPage(w, kReadyLook, "setup_page_ready_refreshed");
    EXPECT_FALSE(FileExists(work + "\\ZirkQRX.lnk"));
    EXPECT_EQ(ReadExistingBytes(work + "\\Results.qrx"), results);
}

TEST(SetupPage, CreatingTheResultsFileThroughTheNameDialog) {
    SetupFixture fixture;
    const std::string work = fixture.StoredWorkDirectory();
    drv::Process process = fixture.Start();
    const MainWindow w = MainWindow::Find(process.Id());
    // Deleted outside the setup: the next refresh (F2) shows it.
    ASSERT_TRUE(DeleteFileW(Wide(work + "\\Results.qrx").c_str()));
    // The shortcut goes too, so that its presence at the end proves that creating the results file
    // made it again.
    ASSERT_TRUE(DeleteFileW(Wide(work + "\\ZirkQRX.lnk").c_str()));
    Press(w, VK_F2);
    ExpectPage(w, kNoResultsLook, "setup_page_deleted_outside");
    // F2 counts as entering the page, so the focus moves to the button that creates the missing
    // file. Choosing a folder with F5 leaves the focus where it was.
    EXPECT_EQ(w.Focused(), w.fileButton);

    // Cancel writes nothing.
    Press(w, VK_F6);
    HWND dialog = Shown(process.Id(), "TForm4");
    EXPECT_EQ(drv::Text(dialog), std::string("Создание файла результатов"));
    HWND name = drv::FindChild(dialog, "Edit");
    EXPECT_EQ(drv::Text(name), LoginName());
    drv::Click(drv::FindButton(dialog, std::string("Отмена")));
    drv::WaitWindowGone(process.Id(), "TForm4");
    drv::Sync(w.form);
    EXPECT_FALSE(FileExists(work + "\\Results.qrx"));

    Press(w, VK_F6);
    dialog = Shown(process.Id(), "TForm4");
    name = drv::FindChild(dialog, "Edit");
    HWND ok = drv::FindButton(dialog, "OK");
    // Clears the proposed login name: with nothing in the field, OK must be disabled.
    drv::SetText(name, "");
    drv::Sync(dialog);
    EXPECT_FALSE(drv::IsEnabled(ok));

    // A name with letters the file cannot store is refused, naming them;
    // the dialog stays for another name.
    drv::SetText(name, "Zoë Łukasz 李");
    drv::Click(ok);
    const drv::Dialog refused = Answer(process.Id(), "OK");
    EXPECT_EQ(refused.title, std::string("Ошибка"));
    EXPECT_EQ(refused.text,
              "Файл результатов хранит только русские и латинские буквы без диакритических "
              "знаков, цифры и знаки препинания. Эти буквы в нём сохранить нельзя: ëŁ李.\r\n"
              "Введите имя другими буквами.");
    drv::Sync(dialog);
    EXPECT_TRUE(drv::IsVisible(dialog));
    EXPECT_FALSE(FileExists(work + "\\Results.qrx"));

    // Two blanks in front and one behind must not reach the file. The owner check trims the right
    // end only, so it catches those in front; the record check would show the one behind before
    // the "|".
    drv::SetText(name, "  Ivanov Petr ");
    drv::Sync(dialog);
    EXPECT_TRUE(drv::IsEnabled(ok));
    drv::Screenshot(dialog, drv::ShotPath("setup_name_dialog"));
    drv::Click(ok);
    drv::WaitWindowGone(process.Id(), "TForm4");
    drv::Sync(w.form);

    ExpectPage(w, kReadyLook, "setup_page_created");
    EXPECT_EQ(TrimRight(drv::Text(w.owner)), "Ivanov Petr");
    EXPECT_EQ(ReadExistingBytes(work + "\\Results.qrx").size(), 237u);
    // The owner alone was written; the ready refresh added the suffix.
    EXPECT_EQ(Trim(ResultsRecord(work + "\\Results.qrx", 1)), "Ivanov Petr|10ZIRK1");
    EXPECT_TRUE(FileExists(work + "\\ZirkQRX.lnk"));

    drv::Key(w.form, VK_ESCAPE);
    ASSERT_TRUE(process.WaitExit().has_value());
    EXPECT_EQ(IniFile(fixture / "XL.INI").ReadString("Work Directory", "Label", ""), "Ivanov Petr");
}

// Types into a control as the keyboard's characters would arrive.
void TypeChars(HWND control, const std::wstring& text) {
    // Sends one WM_CHAR per UTF-16 unit. An edit control applies its length limit to typed
    // characters but not to text set as a whole, so SetText could not test the limit.
    for (wchar_t c : text) {
        DWORD_PTR answer = 0;
        // Waits at most five seconds per character, so a hung dialog cannot block the test for
        // good. A character that was lost shows up when the caller compares the text.
        SendMessageTimeoutW(control, WM_CHAR, c, 1, SMTO_NORMAL, 5000, &answer);
    }
}

TEST(SetupPage, NameDialogKeysLimitAndACyrillicOwnerOnDisk) {
    SetupFixture fixture;
    const std::string work = fixture.StoredWorkDirectory();
    drv::Process process = fixture.Start();
    const MainWindow w = MainWindow::Find(process.Id());
    ASSERT_TRUE(DeleteFileW(Wide(work + "\\Results.qrx").c_str()));
    Press(w, VK_F2);
    ExpectPage(w, kNoResultsLook, "setup_name_before");

    // Esc cancels: nothing is written.
    Press(w, VK_F6);
    HWND dialog = Shown(process.Id(), "TForm4");
    drv::KeyToFocus(dialog, VK_ESCAPE);
    drv::WaitWindowGone(process.Id(), "TForm4");
    drv::Sync(w.form);
    EXPECT_FALSE(FileExists(work + "\\Results.qrx"));
    EXPECT_EQ(drv::Text(w.status), kNoResultsFile);

    // Thirty letters typed, twenty-five kept; Enter is OK.
    Press(w, VK_F6);
    dialog = Shown(process.Id(), "TForm4");
    HWND name = drv::FindChild(dialog, "Edit");
    drv::SetText(name, "");
    TypeChars(name, L"Пётр Иванович Семёнов-Щукин-Ёж");
    // Counted in letters: 4 + 1 + 8 + 1 + 7 + 1 make 22 up to the hyphen, and "Щук" brings it to
    // 25.
    const std::string kept = std::string("Пётр Иванович Семёнов-Щук");
    EXPECT_EQ(drv::Text(name), kept);
    drv::Screenshot(dialog, drv::ShotPath("setup_name_typed"));
    drv::KeyToFocus(dialog, VK_RETURN);
    drv::WaitWindowGone(process.Id(), "TForm4");
    drv::Sync(w.form);

    ExpectPage(w, kReadyLook, "setup_name_created");
    EXPECT_EQ(TrimRight(drv::Text(w.owner)), kept);
    // Record 1 in code page 866, as the collection reads it.
    const std::string owner866 =
        "\x8f\xf1\xe2\xe0 \x88\xa2\xa0\xad\xae\xa2\xa8\xe7 "
        "\x91\xa5\xac\xf1\xad\xae\xa2-\x99\xe3\xaa";
    const std::string record = owner866 + "|10ZIRK1";
    const std::string bytes = ReadExistingBytes(work + "\\Results.qrx");
    ASSERT_EQ(bytes.size(), 237u);
    // The record starts with a length byte, 0x4e or 78, followed by 78 characters filled up with
    // blanks. Here the owner takes 25 bytes, "|" one and "10ZIRK1" seven, 33 in all, so 45 blanks
    // follow and the total is 79. The file size of 237 is three times that.
    EXPECT_EQ(bytes.substr(0, 79), '\x4e' + record + std::string(78 - record.size(), ' '));

    drv::Key(w.form, VK_ESCAPE);
    ASSERT_TRUE(process.WaitExit().has_value());
    EXPECT_EQ(IniFile(fixture / "XL.INI").ReadString("Work Directory", "Label", ""), kept);
}

// Types a folder into the open folder dialog and confirms it.
HWND TypeFolder(DWORD pid, const std::string& folder) {
    // Returns without waiting for the dialog to close, because a folder that does not exist first
    // raises a question that the caller must answer.
    HWND dialog = Shown(pid, "TFolderDialog");
    drv::SetText(drv::FindChild(dialog, "Edit"), folder);
    drv::Click(drv::FindButton(dialog, "OK"));
    return dialog;
}

TEST(SetupPage, ChangingTheDirectoryAndFoldersThatCannotBeMade) {
    SetupFixture fixture;
    const std::string work = fixture.Outside("Work");
    const std::string other = fixture.Outside("Other");
    // Both folders exist beforehand, so changing from one to the other raises no question about
    // creating them.
    ForceDirectories(work);
    ForceDirectories(other);
    fixture.WriteSettings(work);
    drv::Process process = fixture.Start();
    const MainWindow w = MainWindow::Find(process.Id());
    ExpectPage(w, kReadyLook, "setup_page_change_before");

    // "Сменить" starts the dialog at the working directory.
    Press(w, VK_F5);
    HWND dialog = Shown(process.Id(), "TFolderDialog");
    EXPECT_TRUE(EqualsNoCase(drv::Text(drv::FindChild(dialog, "Edit")), work));
    TypeFolder(process.Id(), other);
    drv::WaitWindowGone(process.Id(), "TFolderDialog");
    ExpectPage(w, kNoResultsLook, "setup_page_changed");
    EXPECT_EQ(drv::Text(w.directory), other);
    // Start-up makes a missing results file in the stored directory, but changing to another
    // folder does not: the user is left to create it with F6.
    EXPECT_FALSE(FileExists(other + "\\Results.qrx"));

    // Below a file no folder can be made; an empty name cannot be made
    // either. Each ends in its box and the directory stays.
    const std::string blocked = work + "\\Results.qrx\\Sub";
    const struct {
        std::string typed;
        std::string message;
    } cases[] = {
        {blocked, std::string("Каталог \"") + blocked + std::string("\" нельзя создать.")},
        {"", std::string("Указанный каталог нельзя создать.")},
    };
    for (const auto& c : cases) {
        Press(w, VK_F5);
        dialog = Shown(process.Id(), "TFolderDialog");
        // Holds in the second round too, because the refusal in the first left the working
        // directory unchanged.
        EXPECT_TRUE(EqualsNoCase(drv::Text(drv::FindChild(dialog, "Edit")), other));
        TypeFolder(process.Id(), c.typed);
        const drv::Dialog question = Answer(process.Id(), std::string("Да"));
        EXPECT_EQ(question.text, std::string("Указанный каталог не существует. Создать его?"));
        drv::WaitWindowGone(process.Id(), "TFolderDialog");
        // Waits for the error box without answering it, so that it is still on screen for the
        // picture; Answer then closes it.
        Box(process.Id());
        drv::Screenshot(drv::FindTopWindow(process.Id(), "TMessageForm"),
                        drv::ShotPath(c.typed.empty() ? "setup_page_empty_folder"
                                                      : "setup_page_cannot_create"));
        const drv::Dialog box = Answer(process.Id(), "OK");
        EXPECT_EQ(box.title, std::string("Ошибка"));
        EXPECT_EQ(box.text, c.message);
        ExpectPage(w, kNoResultsLook, "setup_page_change_refused");
        EXPECT_EQ(drv::Text(w.directory), other);
    }
    EXPECT_FALSE(DirectoryExists(blocked));

    drv::Key(w.form, VK_ESCAPE);
    ASSERT_TRUE(process.WaitExit().has_value());
    EXPECT_EQ(IniFile(fixture / "XL.INI").ReadString("Work Directory", "Path", ""), other);
}

// The working directory removed while the window is open: the next
// refresh forgets it and leaves the buttons' captions as they were; the
// results-file button then only refreshes, and the empty directory is saved.
TEST(SetupPage, DirectoryRemovedWhileTheWindowIsOpen) {
    SetupFixture fixture;
    const std::string work = fixture.StoredWorkDirectory();
    drv::Process process = fixture.Start();
    const MainWindow w = MainWindow::Find(process.Id());
    ExpectPage(w, kReadyLook, "setup_page_before_removal");

    // RemoveDirectoryW removes only an empty folder, so the two files the setup put there have to
    // go first.
    ASSERT_TRUE(DeleteFileW(Wide(work + "\\Results.qrx").c_str()));
    ASSERT_TRUE(DeleteFileW(Wide(work + "\\ZirkQRX.lnk").c_str()));
    ASSERT_TRUE(RemoveDirectoryW(Wide(work).c_str()));
    Press(w, VK_F2);
    // Matches none of the four constants: the status of a missing directory stands beside the
    // captions of a ready one, the results-file button stays enabled, and only the exit caption
    // has gone back to "Выход".
    const PageLook removed{&kNoDirectory, kRed, "Сменить [F5]", "Удалить [F6]", true, "Выход"};
    ExpectPage(w, removed, "setup_page_directory_removed");
    EXPECT_EQ(drv::Text(w.directory), "");
    EXPECT_EQ(TrimRight(drv::Text(w.owner)), LoginName());

    Press(w, VK_F6);
    // That nothing opens cannot be waited for, so a dialog gets half a second to appear before the
    // checks for its absence.
    Sleep(500);
    EXPECT_EQ(drv::FindTopWindow(process.Id(), "TForm4"), nullptr);
    EXPECT_FALSE(drv::FindDialog(process.Id()).has_value());
    EXPECT_EQ(drv::Text(w.status), kNoDirectory);
    EXPECT_FALSE(DirectoryExists(work));

    drv::Key(w.form, VK_ESCAPE);
    ASSERT_TRUE(process.WaitExit().has_value());
    // The default "none" separates the two cases: an empty answer means the key was saved with an
    // empty value, while a missing key would read "none".
    EXPECT_EQ(IniFile(fixture / "XL.INI").ReadString("Work Directory", "Path", "none"), "");
}

TEST(SetupPage, DamagedFileIsDeletedAfterTheQuestion) {
    SetupFixture fixture;
    const std::string work = fixture.Outside("Work");
    ForceDirectories(work);
    // Has the 237 bytes of a good file, so its length gives no hint and the damage lies in the
    // content alone. It is written before the start, which must report it and not replace it.
    WriteBytes(work + "\\Results.qrx", std::string(237, 'x'));
    fixture.WriteSettings(work);
    drv::Process process = fixture.Start();
    const MainWindow w = MainWindow::Find(process.Id());
    ExpectPage(w, kDamagedLook, "setup_page_damaged");
    EXPECT_EQ(drv::Text(w.owner), "");
    EXPECT_EQ(w.Focused(), w.fileButton);
    EXPECT_FALSE(FileExists(work + "\\ZirkQRX.lnk"));

    // No leaves it.
    Press(w, VK_F6);
    drv::Dialog question = Answer(process.Id(), std::string("Нет"));
    EXPECT_EQ(question.title, std::string("Подтверждение"));
    EXPECT_EQ(question.text,
              std::string("Удалить файл результатов Results.qrx из рабочего каталога?"));
    EXPECT_TRUE(FileExists(work + "\\Results.qrx"));

    // A file another program holds cannot go.
    drv::Process holder = drv::StartExisting(drv::Env("ZIRK_TEST_BIN") + "\\file_holder.exe",
                                             "\"" + work + "\\Results.qrx\" none 60");
    // The holder is a separate process and may not have the file open yet when its start returns.
    // Its .held file is the signal, awaited for up to 100 × 50 ms, or five seconds; pressing F6
    // earlier could really delete the file.
    for (int i = 0; i < 100 && !FileExists(work + "\\Results.qrx.held"); ++i) {
        Sleep(50);
    }
    ASSERT_TRUE(FileExists(work + "\\Results.qrx.held"));
    Press(w, VK_F6);
    Answer(process.Id(), std::string("Да"));
    const drv::Dialog failure = Answer(process.Id(), "OK");
    EXPECT_EQ(failure.title, std::string("Ошибка"));
    EXPECT_EQ(
        failure.text,
        std::string("Файл результатов Results.qrx удалить не удалось.\r\nВозможно, он заблокирован "
                    "одним из работающих приложений.\r\nПопытайтесь удалить этот файл "
                    "самостоятельно."));
    drv::Sync(w.form);
    EXPECT_TRUE(FileExists(work + "\\Results.qrx"));
    EXPECT_EQ(drv::Text(w.status), kDamaged);
    WriteBytes(work + "\\Results.qrx.release", "");
    // The file is free for certain only when the holder has ended; without this wait the next
    // deletion could fail like the last.
    holder.WaitExit();

    Press(w, VK_F6);
    Answer(process.Id(), std::string("Да"));
    drv::Sync(w.form);
    EXPECT_FALSE(FileExists(work + "\\Results.qrx"));
    ExpectPage(w, kNoResultsLook, "setup_page_deleted");
}

}  // namespace
}  // namespace zirk::setup_ui

namespace zirk::setup_ui {
namespace {

TEST(SetupPage, SamplesButtonCopiesAndReports) {
    SetupFixture fixture({.samples = true});
    const std::string work = fixture.StoredWorkDirectory();
    drv::Process process = fixture.Start();
    const MainWindow w = MainWindow::Find(process.Id());
    HWND samples = drv::FindButton(
        w.form, std::string("Добавить примеры в подкаталог SAMPLES рабочего каталога [F7]"));
    ASSERT_NE(samples, nullptr);
    EXPECT_TRUE(drv::IsVisible(samples));
    EXPECT_TRUE(drv::IsEnabled(samples));

    Press(w, VK_F7);
    // Asked although the test has put no samples in the working directory, so the question has to
    // be answered before the report can come.
    const drv::Dialog question = Answer(process.Id(), std::string("Да"));
    EXPECT_EQ(question.text,
              std::string(
                  "Перезаписывать файлы с примерами, которые уже содержатся в рабочем каталоге?"));
    const drv::Dialog report = Answer(process.Id(), "OK");
    EXPECT_EQ(report.title, std::string("Информация"));
    EXPECT_EQ(
        report.text,
        std::string("Подкаталог SAMPLES рабочего каталога содержит следующие файлы:\r\na.pas."));
    // The report only names the file; reading it back shows that its content was copied too.
    EXPECT_EQ(ReadBytes(work + "\\SAMPLES\\a.pas"), "begin end.");
}

}  // namespace
}  // namespace zirk::setup_ui
