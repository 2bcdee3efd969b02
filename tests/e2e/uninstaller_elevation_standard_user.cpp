// The uninstaller as a student starts it on the installation an
// administrator made in Program Files (scripts/standard-user-session.sh):
// the folder refuses the student's writes, so after "Да" the uninstaller
// starts itself once more for elevation. Wine has none: that instance still
// cannot write, asks nothing, lists every file as left and its exit code
// comes back through the first instance. Nothing starts a third time.
#include <gtest/gtest.h>

#include "installer_ui_support.h"
#include "process_list.h"

namespace zirk::e2e {
namespace {

DWORD OwnerOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

TEST(UninstallerAsStandardUser, RefusedProgramFilesRelaunchesOnceAndListsWhatStayed) {
    const std::string programDir = drv::Env("ZIRK_PROGRAM_DIR");
    ASSERT_FALSE(programDir.empty()) << "run through scripts/standard-user-session.sh";
    ASSERT_EQ(WriteRefusal(programDir), static_cast<std::uint32_t>(ERROR_ACCESS_DENIED));
    const std::string uninstallLog = programDir + "\\UNINST\\zirk.log";
    ASSERT_TRUE(FileExists(uninstallLog));
    const Snapshot before = Take(programDir);

    // The uninstaller where a per-user installation keeps it; the program
    // folder's executable is this build.
    testing::TestFolder root;
    const std::string log = root / "remove.log";
    drv::Process first =
        drv::Start("remzap.exe", root / "Common", "\"" + uninstallLog + "\" /LOG=\"" + log + "\"",
                   "", programDir + "\\ZIRKSetup.exe");
    const drv::Dialog question = drv::WaitDialog(first.Id(), kWaitMs);
    EXPECT_EQ(question.text,
              std::string("Удалить систему Zirk Studio и связанные с ней компоненты?"));
    drv::Click(drv::FindButton(question.window, std::string("Да")));
    for (int waited = 0; waited < kWaitMs && IsWindow(question.window); waited += 20) {
        Sleep(20);
    }

    // The closing text comes from the elevated instance, with no question
    // before it (neither the first one again nor a retry for the refusals).
    const drv::Dialog report = drv::WaitDialog(0, kWaitMs * 2);
    EXPECT_NE(OwnerOf(report.window), first.Id());
    EXPECT_EQ(report.title, std::string("Удаление Zirk Studio"));
    EXPECT_EQ(report.text,
              std::string("Система Zirk Studio удалена, за исключением следующих файлов:") +
                  "\r\n" + programDir + "\\ZIRKSetup.exe\r\n" + programDir + "\\ZirkQRX.exe\r\n" +
                  programDir + "\\loadzirk.dat\r\n" + uninstallLog +
                  "\r\n\r\nДля удаления файлов из каталога \"" + programDir +
                  "\" нужны права администратора.");
    EXPECT_EQ(ProcessesNamed(L"remzap.exe").size(), 2u);
    drv::Screenshot(report.window, drv::ShotPath("standard_user_uninstaller_files_left"));
    drv::Click(drv::FindButton(report.window, std::string("OK")));

    EXPECT_EQ(first.WaitExit(kWaitMs * 2), std::optional<DWORD>(5));
    EXPECT_EQ(ProcessesNamed(L"remzap.exe").size(), 0u);
    EXPECT_EQ(Take(programDir), before) << Differences(before, Take(programDir));

    // Both instances wrote the one log: one relaunch, one question, the
    // refusals without retries, the elevated instance's code passed on.
    const std::string text = ReadExistingBytes(log);
    EXPECT_EQ(Occurrences(text, "Запуск программы удаления с правами администратора"), 1u) << text;
    EXPECT_EQ(Occurrences(text, "компоненты? Да"), 1u) << text;
    EXPECT_EQ(Occurrences(text, "Удаление подтверждено до запуска с правами администратора."), 1u)
        << text;
    EXPECT_EQ(Occurrences(text, "Права администратора не открыли каталоги на запись."), 1u) << text;
    EXPECT_EQ(Occurrences(text, "Не удалён: "), 4u) << text;
    EXPECT_EQ(Occurrences(text, "Повтор"), 0u) << text;
    EXPECT_EQ(Occurrences(text, "Код завершения: 5"), 2u) << text;
}

}  // namespace
}  // namespace zirk::e2e
