// The main job played through as a first-time user would: look at the
// installer's title window and documents, install with the settings file's
// AutoRun, let the installer start the setup, determine a new working
// directory, create the results file, add the samples, look at the about
// dialog and finish with "Готово"; then open the environment through a
// shortcut and a ".pas" file through the shell. Every window passed is saved
// as a picture, and what landed where is written as a summary.
//
// Started by scripts/demo.sh in a fresh Wine prefix, with:
//   ZIRK_DEMO_KIT      the kit's folder (setup.exe, setup.dat, setup.ini...)
//   ZIRK_SHOTS         the folder for the pictures
//   ZIRK_DEMO_SUMMARY  the summary file to write (UTF-8)
//   ZIRK_DEMO_QUICK    1 in the test suite: no pauses for a watcher
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../helpers/display_density.h"
#include "../helpers/shortcut_reader.h"
#include "../helpers/test_files.h"
#include "common/files.h"
#include "common/ini.h"
#include "common/shell.h"
#include "core/text.h"
#include "setup/results_file.h"
#include "setup_ui_support.h"
#include "ui_driver.h"

namespace zirk {
namespace {

namespace drv = zirk::driver;

// A fresh prefix on a loaded machine starts a program in seconds, not ms.
constexpr int kWaitMs = 90000;

const std::string kWorkDir = std::string("C:\\ZIRKWork\\Петров Иван");
const std::string kStudent = std::string("Петров Иван");

bool Quick() {
    return drv::Env("ZIRK_DEMO_QUICK") == "1";
}

// Lets a person watching the display follow the steps.
void Pause() {
    if (!Quick()) {
        Sleep(1200);
    }
}

void Shot(HWND window, const std::string& name) {
    drv::Screenshot(window, drv::ShotPath(name));
}

// Waits for a window of pid; a message box that comes instead (an error
// the program reports) ends the wait at once with its text and picture.
HWND Await(DWORD pid, std::string_view name) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND window = drv::FindTopWindow(pid, name)) {
            return window;
        }
        if (pid != 0) {
            if (const std::optional<drv::Dialog> box = drv::FindDialog(pid)) {
                Shot(box->window, "unexpected_box");
                throw drv::DriverError("instead of " + std::string(name) + " came the box \"" +
                                       box->title + "\": " + box->text);
            }
        }
        if (GetTickCount() - start > static_cast<DWORD>(kWaitMs)) {
            return drv::WaitWindow(pid, name, 0);  // fails, naming the windows there are
        }
        Sleep(50);
    }
}

// Answers the program's message box and waits until it has gone, so the
// next wait cannot catch the closing box.
void Answer(DWORD pid, const std::string& caption) {
    const drv::Dialog box = drv::AnswerDialog(pid, caption, kWaitMs);
    for (DWORD start = GetTickCount(); IsWindow(box.window) && IsWindowVisible(box.window) &&
                                       GetTickCount() - start < static_cast<DWORD>(kWaitMs);) {
        Sleep(20);
    }
}

// What the demo is doing, for the person reading its output.
void Step(const char* text) {
    std::printf("demo: %s\n", text);
    std::fflush(stdout);
}

DWORD ProcessOf(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Files below folder, relative, in the system's listing order per folder.
void ListFiles(const std::string& folder, const std::string& prefix,
               std::vector<std::string>& files) {
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW(Wide(folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::string name = Narrow(entry.cFileName);
        if (name == "." || name == "..") {
            continue;
        }
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            ListFiles(folder + "\\" + name, prefix + name + "\\", files);
        } else {
            files.push_back(prefix + name);
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

// Opens a file through the shell as a double click would.
void ShellOpen(const std::string& path) {
    const std::wstring file = Wide(path);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        throw drv::DriverError("the shell cannot open " + path);
    }
}

// Waits for the stand-in's window with this title, saves it, closes it.
std::string ShootStandIn(const std::string& title, const std::string& shot) {
    HWND window = drv::WaitWindow(0, title, kWaitMs);
    EXPECT_EQ(drv::ClassName(window), "ZirkQRXStandIn");
    std::string texts;
    for (HWND child : drv::Children(window)) {
        texts += drv::Text(child) + "\n";
    }
    Pause();
    Shot(window, shot);
    const DWORD pid = ProcessOf(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
    drv::WaitWindowGone(pid, title, kWaitMs);
    return texts;
}

class Demo : public ::testing::Test {
protected:
    void SetUp() override {
        kit_ = drv::Env("ZIRK_DEMO_KIT");
        ASSERT_FALSE(kit_.empty()) << "ZIRK_DEMO_KIT names the kit's folder";
        ASSERT_TRUE(FileExists(kit_ + "\\setup.exe")) << kit_;
        CoInitialize(nullptr);
    }
    void TearDown() override { CoUninitialize(); }

    std::string Ini() const { return kit_ + "\\setup.ini"; }
    std::string InstallDir() const { return ShellFolder(CSIDL_PROGRAM_FILES) + "\\ZIRK"; }

    // Title window, both documents, then Exit with the close question.
    void LookAround() {
        Step("the installer's title window, the description and the agreement");
        drv::Process installer = drv::StartExisting(kit_ + "\\setup.exe", "", kit_);
        HWND title = Await(installer.Id(), "TInstF1");
        EXPECT_EQ(drv::Text(title), std::string("ZIRK Install - Программа установки"));
        EXPECT_NE(drv::FindChild(title, "", std::string("Zirk Studio && Exerlo")), nullptr);
        Pause();
        Shot(title, "01_installer_title");

        struct Document {
            const char* button;
            const char* caption;
            const char* firstLine;
            const char* shot;
        };
        const Document documents[] = {
            {"Описание системы", "Описание системы [файл readme.txt]", "ZIRK STUDIO И EXERLO",
             "02_viewer_readme"},
            {"Лицензионное соглашение", "Лицензионное соглашение [файл license.txt]",
             "ЛИЦЕНЗИОННОЕ СОГЛАШЕНИЕ на использование демонстрационного дистрибутива Zirk "
             "Studio и Exerlo",
             "03_viewer_license"},
        };
        for (const Document& document : documents) {
            HWND button = drv::FindButton(title, std::string(document.button));
            ASSERT_NE(button, nullptr) << document.button;
            drv::Click(button);
            HWND viewer = Await(installer.Id(), "TInstF2");
            EXPECT_EQ(drv::Text(viewer), std::string(document.caption));
            HWND memo = drv::FindChild(viewer, "Edit");
            ASSERT_NE(memo, nullptr);
            // The viewer joins the file's hard-wrapped lines into paragraphs.
            const std::vector<std::string> lines = Lines(drv::Text(memo));
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front(), document.firstLine);
            Pause();
            Shot(viewer, document.shot);
            drv::Click(drv::FindButton(viewer, "OK"));
            drv::WaitWindowGone(installer.Id(), "TInstF2", kWaitMs);
        }

        drv::Click(drv::FindButton(title, std::string("Выход")));
        const drv::Dialog question = drv::WaitDialog(installer.Id(), kWaitMs);
        EXPECT_EQ(question.text,
                  std::string("Вы хотите выйти из программы,\r\nне выполнив установку системы?"));
        Shot(question.window, "04_installer_exit_question");
        Answer(installer.Id(), std::string("Да"));
        EXPECT_EQ(installer.WaitExit(kWaitMs), std::optional<DWORD>(0));
    }

    // AutoRun: the progress window comes by itself, then the report; the
    // installer then starts the setup program and ends. Returns the setup's
    // main window.
    HWND Install() {
        Step("installing through AutoRun");
        IniFile(Ini()).WriteString("Main", "AutoRun", "1");
        drv::Process installer = drv::StartExisting(kit_ + "\\setup.exe", "", kit_);
        Await(installer.Id(), "TInstF1");

        // The progress window is up for a moment only: keep the picture
        // taken at the furthest position.
        drv::Image progress;
        int furthest = -1;
        std::optional<drv::Dialog> report;
        const DWORD deadline = GetTickCount() + kWaitMs;
        while (!(report = drv::FindDialog(installer.Id())) && installer.Running() &&
               GetTickCount() < deadline) {
            if (HWND window = drv::FindTopWindow(installer.Id(), "TInstF3")) {
                if (HWND bar = drv::FindChild(window, "msctls_progress32")) {
                    const int position = drv::ProgressPosition(bar);
                    if (position > furthest) {
                        drv::Image image = drv::CaptureWindow(window);
                        if (drv::IsVisible(window)) {
                            progress = std::move(image);
                            furthest = position;
                        }
                    }
                }
            }
            Sleep(5);
        }
        EXPECT_GE(furthest, 0) << "the progress window was never seen";
        if (furthest >= 0) {
            drv::SavePng(progress, drv::ShotPath("05_installer_progress"));
        }
        if (!report) {
            ADD_FAILURE() << "no completion report";
            return nullptr;
        }
        EXPECT_EQ(report->title, std::string("Информация"));
        EXPECT_EQ(
            report->text.rfind(std::string("Установка системы Zirk Studio успешно завершена.\r\n"
                                           "Ярлыки системы Zirk Studio помещены в группу "
                                           "\"Zirk Studio\" раздела \"Программы\" меню \"Пуск\"."),
                               0),
            0u)
            << report->text;
        Pause();
        Shot(report->window, "06_installer_report");
        Answer(installer.Id(), "OK");
        EXPECT_EQ(installer.WaitExit(kWaitMs), std::optional<DWORD>(0));
        return drv::WaitWindow(0, "TForm1", kWaitMs);
    }

    void Setup(HWND form) {
        const DWORD pid = ProcessOf(form);
        auto button = [&](const char* caption) {
            HWND found = nullptr;
            for (HWND child : drv::Children(form)) {
                const std::string cls = drv::ClassName(child);
                if ((EqualsNoCase(cls, "Button") || cls == "TSpeedButton") &&
                    drv::Text(child) == std::string(caption) && drv::IsVisible(child)) {
                    found = child;
                }
            }
            if (found == nullptr) {
                throw drv::DriverError(std::string("the setup has no button ") + caption);
            }
            return found;
        };
        auto statusText = [&] {
            for (HWND child : drv::Children(form)) {
                const std::string text = drv::Text(child);
                if (text.rfind("\r\n", 0) == 0 && EqualsNoCase(drv::ClassName(child), "Static")) {
                    return text;
                }
            }
            return std::string();
        };

        // A first start: no working directory yet.
        EXPECT_EQ(statusText(),
                  std::string(
                      "\r\nПеред началом работы с задачником необходимо указать рабочий каталог."));
        button("Выход");
        Pause();
        Shot(form, "07_setup_no_directory");

        // "Определить": a new folder typed into the chooser, created on Yes.
        Step("the setup program: determining a new working directory");
        drv::Click(button("Определить [F5]"));
        HWND chooser = Await(pid, "TFolderDialog");
        HWND name = drv::FindChild(chooser, "Edit");
        ASSERT_NE(name, nullptr);
        drv::SetText(name, kWorkDir);
        Pause();
        Shot(chooser, "08_setup_folder_chooser");
        drv::Click(drv::FindButton(chooser, "OK"));
        const drv::Dialog create = drv::WaitDialog(pid, kWaitMs);
        EXPECT_EQ(create.text, std::string("Указанный каталог не существует. Создать его?"));
        Shot(create.window, "09_setup_create_folder_question");
        Answer(pid, std::string("Да"));
        drv::WaitWindowGone(pid, "TFolderDialog", kWaitMs);
        drv::Sync(form);
        EXPECT_TRUE(DirectoryExists(kWorkDir));
        EXPECT_EQ(statusText(), std::string("\r\nРабочий каталог не содержит файла результатов."));
        Pause();
        Shot(form, "10_setup_no_results_file");

        // "Создать": the results file for the student's name.
        Step("creating the results file");
        drv::Click(button("Создать [F6]"));
        HWND nameDialog = Await(pid, "TForm4");
        EXPECT_EQ(drv::Text(nameDialog), std::string("Создание файла результатов"));
        HWND field = drv::FindChild(nameDialog, "Edit");
        ASSERT_NE(field, nullptr);
        drv::SetText(field, kStudent);
        drv::Sync(nameDialog);
        Pause();
        Shot(nameDialog, "11_setup_name_dialog");
        drv::Click(drv::FindButton(nameDialog, "OK"));
        drv::WaitWindowGone(pid, "TForm4", kWaitMs);
        drv::Sync(form);
        EXPECT_EQ(
            statusText(),
            std::string("\r\nРабочий каталог определен и содержит все необходимые компоненты."));
        button("Готово");
        Pause();
        Shot(form, "12_setup_ready");

        // The samples, replacing nothing the student has changed.
        Step("adding the samples");
        drv::Click(button("Добавить примеры в подкаталог SAMPLES рабочего каталога [F7]"));
        const drv::Dialog overwrite = drv::WaitDialog(pid, kWaitMs);
        EXPECT_EQ(overwrite.text,
                  std::string("Перезаписывать файлы с примерами, которые уже содержатся в рабочем "
                              "каталоге?"));
        Shot(overwrite.window, "13_setup_samples_question");
        Answer(pid, std::string("Нет"));
        const drv::Dialog copied = drv::WaitDialog(pid, kWaitMs);
        EXPECT_EQ(
            copied.text.rfind(std::string("Подкаталог SAMPLES рабочего каталога содержит следующие "
                                          "файлы:\r\n"),
                              0),
            0u)
            << copied.text;
        Pause();
        Shot(copied.window, "14_setup_samples_report");
        Answer(pid, "OK");

        // The about dialog.
        Step("the about dialog, then \"Готово\"");
        drv::Click(button("Сведения об авторах [F1]"));
        HWND about = Await(pid, "TForm3");
        EXPECT_EQ(drv::Text(about), std::string("Сведения об авторах"));
        Pause();
        Shot(about, "15_setup_about");
        drv::Click(drv::FindButton(about, std::string("ОК")));
        drv::WaitWindowGone(pid, "TForm3", kWaitMs);

        drv::Click(button("Готово"));
        drv::WaitWindowGone(pid, "TForm1", kWaitMs);
    }

    // The stand-in started the ways a user starts the environment.
    void UseTheShell() {
        Step("the environment's stand-in through a shortcut, a .pas file and the uninstaller");
        const std::string desktopLink =
            ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Zirk Studio.lnk";
        ShellOpen(desktopLink);
        const std::string fromDesktop = ShootStandIn("Zirk Studio", "16_environment_from_desktop");
        EXPECT_NE(fromDesktop.find(std::string("Программа запущена без файла.")),
                  std::string::npos);

        const std::string sample = kWorkDir + "\\SAMPLES\\Loops\\Euclid.pas";
        ShellOpen(sample);
        const std::string opened = ShootStandIn("Zirk Studio - Euclid.pas", "17_pas_file_opened");
        EXPECT_NE(opened.find(std::string("Файл: ") + sample), std::string::npos) << opened;
        EXPECT_NE(opened.find(std::string("НОД = ")), std::string::npos) << opened;

        // The uninstaller asks first; "Нет" keeps the installation for the
        // steps after this one.
        const drv::Dialog question = OpenUninstaller();
        Pause();
        Shot(question.window, "18_uninstaller_question");
        Answer(ProcessOf(question.window), std::string("Нет"));
    }

    // The group's "Удаление Zirk Studio" shortcut: the program as remzap.exe
    // in the system folder, with the uninstall log. Returns its question.
    drv::Dialog OpenUninstaller() {
        const std::string group = ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\Zirk Studio";
        ShellOpen(group + std::string("\\Удаление Zirk Studio.lnk"));
        const drv::Dialog question = drv::WaitDialog(0, kWaitMs);
        EXPECT_EQ(question.title, std::string("Удаление Zirk Studio"));
        EXPECT_EQ(question.text,
                  std::string("Удалить систему Zirk Studio и связанные с ней компоненты?"));
        return question;
    }

    // Last, the uninstaller removes what the installation made. What the
    // setup wrote (its settings, the results file beside the environment)
    // and the student's working directory stay.
    void Uninstall() {
        Step("the uninstaller");
        const drv::Dialog question = OpenUninstaller();
        const DWORD pid = ProcessOf(question.window);
        Answer(pid, std::string("Да"));
        const drv::Dialog report = drv::WaitDialog(pid, kWaitMs);
        EXPECT_EQ(report.text, std::string("Система Zirk Studio полностью удалена."));
        Pause();
        Shot(report.window, "21_uninstaller_done");
        Answer(pid, "OK");
        std::vector<std::string> left;
        ListFiles(InstallDir(), "", left);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"Results.qrx", "XL.INI", "ZIRK.ini"}));
        EXPECT_FALSE(DirectoryExists(ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\Zirk Studio"));
        EXPECT_TRUE(FileExists(kWorkDir + "\\Results.qrx"));
    }

    // Both programs once more on a display of 150 % (144 dots per inch).
    void AtOneAndAHalfScale() {
        Step("the installer and the setup program at 150 %");
        const testing::DisplayDensity density(144);
        IniFile(Ini()).WriteString("Main", "AutoRun", "0");
        drv::Process installer = drv::StartExisting(kit_ + "\\setup.exe", "", kit_);
        HWND title = Await(installer.Id(), "TInstF1");
        Pause();
        Shot(title, "19_installer_title_150");
        drv::Click(drv::FindButton(title, std::string("Выход")));
        drv::WaitDialog(installer.Id(), kWaitMs);
        Answer(installer.Id(), std::string("Да"));
        EXPECT_EQ(installer.WaitExit(kWaitMs), std::optional<DWORD>(0));

        drv::Process setup = drv::StartExisting(InstallDir() + "\\ZIRKSetup.exe", "", InstallDir());
        HWND form = Await(setup.Id(), "TForm1");
        Pause();
        Shot(form, "20_setup_150");
        drv::AltF4(form);
        EXPECT_TRUE(setup.WaitExit(kWaitMs).has_value());
    }

    // Checks what landed where and writes it down.
    void Summarize() {
        Step("checking what landed where");
        std::string out;
        auto line = [&](const std::string& text1251) { out += text1251 + "\n"; };

        const std::string install = InstallDir();
        std::vector<std::string> files;
        ListFiles(install, "", files);
        line("Installed into " + install + " (" + std::to_string(files.size()) + " files):");
        for (const std::string& file : files) {
            line("  " + file);
        }
        for (const char* expected :
             {"ZIRKSetup.exe", "ZirkQRX.exe", "loadzirk.dat", "readme.txt", "license.txt",
              "XL4.pdf", "SAMPLES\\Loops\\Euclid.pas", "UNINST\\zirk.log"}) {
            EXPECT_TRUE(FileExists(install + "\\" + expected)) << expected;
        }
        EXPECT_FALSE(DirectoryExists(install + "\\TEMP")) << "the staging folder stays";
        // Where the installer puts system files: a 32-bit program on 64-bit
        // Windows uses the 32-bit system folder, which the shortcuts name.
        BOOL wow64 = FALSE;
        if (!IsWow64Process(GetCurrentProcess(), &wow64)) {
            wow64 = FALSE;
        }
        const std::string remzap =
            ShellFolder(wow64 ? CSIDL_SYSTEMX86 : CSIDL_SYSTEM) + "\\remzap.exe";
        EXPECT_TRUE(FileExists(remzap));
        line("System folder: " + remzap + (FileExists(remzap) ? "" : " (missing)"));

        const std::string logPath = install + "\\UNINST\\zirk.log";
        const std::vector<std::string> log =
            Lines(Cp1251OrUnicodeFileText(testing::ReadBytes(logPath).value_or("")));
        line("");
        line("Uninstall log " + logPath + " (read by remzap.exe, the program itself):");
        for (const std::string& text : log) {
            line("  " + text);
        }
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(
            log.front(),
            std::string("Удаление Zirk Studio|Удалить систему Zirk Studio и связанные с ней "
                        "компоненты?|Система Zirk Studio полностью удалена.|Система Zirk Studio "
                        "удалена, за исключением следующих файлов:|"));

        const std::string group = ShellFolder(CSIDL_COMMON_PROGRAMS) + "\\Zirk Studio";
        const std::vector<std::string> linkFiles = {
            install + "\\UNINST\\ZIRKUninstall.lnk",
            group + std::string("\\Удаление Zirk Studio.lnk"),
            group + std::string("\\Настройка Zirk Studio.lnk"),
            group + "\\Zirk Studio.lnk",
            group + std::string("\\Информация о Zirk Studio.lnk"),
            ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + "\\Zirk Studio.lnk",
            group + std::string("\\PDF-версия задачника Exerlo.lnk"),
            kWorkDir + "\\ZirkQRX.lnk",
        };
        const std::string quotedLog = "\"" + logPath + "\"";
        const std::vector<std::pair<std::string, std::string>> targets = {
            {remzap, quotedLog},
            {remzap, quotedLog},
            {install + "\\ZIRKSetup.exe", ""},
            {install + "\\ZirkQRX.exe", ""},
            {install + "\\readme.txt", ""},
            {install + "\\ZirkQRX.exe", ""},
            {install + "\\XL4.pdf", ""},
            {install + "\\ZirkQRX.exe", ""},
        };
        line("");
        line("Shortcuts:");
        for (std::size_t i = 0; i < linkFiles.size(); ++i) {
            const std::string& path = linkFiles[i];
            const auto link = testing::ReadShortcut(path).value_or(testing::ShortcutFile{});
            line("  " + path);
            line("    -> " + link.target + (link.arguments.empty() ? "" : " " + link.arguments));
            EXPECT_TRUE(EqualsNoCase(link.target, targets[i].first)) << path;
            EXPECT_EQ(link.arguments, targets[i].second) << path;
            if (i + 1 < linkFiles.size()) {  // the working folder's is the setup's, not logged
                EXPECT_NE(std::find(log.begin(), log.end(), path), log.end())
                    << path << " is not in the uninstall log";
            }
        }

        line("");
        line("The .pas association (HKEY_CLASSES_ROOT):");
        const std::pair<const char*, std::string> association[] = {
            {".pas", "pas"},
            {"pas", "Pascal program"},
            {"pas\\DefaultIcon", install + "\\ZirkQRX.exe,1"},
            {"pas\\Shell", "Open"},
            {"pas\\Shell\\Open", "Open"},
            {"pas\\Shell\\Open\\command", "\"" + install + "\\ZirkQRX.exe\" \"%1\""},
        };
        for (const auto& [key, expected] : association) {
            const std::optional<std::string> value = setup_ui::ClassesValue(key);
            line(std::string("  ") + key + " = " + value.value_or("(missing)"));
            EXPECT_EQ(value, std::optional<std::string>(expected)) << key;
        }

        const ResultsHeader header = ReadResultsHeader(kWorkDir);
        std::string owner = ReadResultsOwner(kWorkDir);
        owner.erase(owner.find_last_not_of(' ') + 1);  // the record pads it
        line("");
        line("Working directory " + kWorkDir + ":");
        line("  Results.qrx owned by \"" + owner + "\", environment code " + header.envCode);
        EXPECT_EQ(owner, kStudent);
        EXPECT_EQ(header.envCode, "ZIRK1");
        std::vector<std::string> samples;
        ListFiles(kWorkDir + "\\SAMPLES", "", samples);
        line("  SAMPLES: " + std::to_string(samples.size()) + " files");
        EXPECT_EQ(samples.size(), 9u);

        const std::string summaryPath = drv::Env("ZIRK_DEMO_SUMMARY");
        if (!summaryPath.empty()) {
            testing::WriteBytes(summaryPath, out);
        }
    }

    std::string kit_;
};

TEST_F(Demo, FirstInstallationAndSetup) {
    ASSERT_NO_FATAL_FAILURE(LookAround());
    HWND form = Install();
    ASSERT_NE(form, nullptr);
    ASSERT_NO_FATAL_FAILURE(Setup(form));
    ASSERT_NO_FATAL_FAILURE(UseTheShell());
    Summarize();
    AtOneAndAHalfScale();
    Uninstall();
}

}  // namespace
}  // namespace zirk
