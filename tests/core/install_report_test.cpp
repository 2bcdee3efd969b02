/*
 * Checks the message that closes an installation, together with the decisions to show it and to
 * start the setup program afterwards. BuildCompletionReport combines the product's parameters, the
 * failures collected and a flag that permits the start. The text runs in a fixed order: headline,
 * program group sentence, failed updates, failed creations, failed shortcuts or group, then either
 * the closing advice or the notice about the setup program. Comparisons cover the whole text, so
 * line breaks and punctuation count.
 */
#include "core/install_report.h"

#include "core/text.h"

#include <gtest/gtest.h>

namespace zirk {
namespace {

// The parameters are filled but not expanded for extraction. That is enough here: the report needs
// PostInstallFile to be non-empty, not to be a finished path.
InstallParams Product() {
    InstallParams p;
    InstallerFolders folders;
    folders.SystemDir = "C:\\WINDOWS\\system32";
    folders.ProgramsMenuDir = "C:\\Menu\\Programs";
    folders.DesktopDir = "C:\\Desktop";
    FillProductParams(p, folders, "setup.exe");
    return p;
}

// Holds no line break at its end, so each expected text adds one where another paragraph follows.
const std::string kGroupLine = std::string(
    "Ярлыки системы Zirk Studio помещены в группу \"Zirk Studio\" раздела \"Программы\" меню "
    "\"Пуск\".");
// Ends the text whenever something failed, and takes the place of the notice about the setup
// program.
const std::string kClosing = std::string(
    "Из-за указанных проблем система Zirk Studio может работать не вполне корректно.\r\n"
    "Рекомендуется перезагрузить компьютер и повторно выполнить установку системы Zirk Studio.");

TEST(CompletionReport, CleanInstallation) {
    InstallParams p = Product();
    // The empty braces stand for no failures. The notice brings its own leading line break, so it
    // follows the group sentence directly.
    CompletionReport r = BuildCompletionReport(p, {}, true);
    EXPECT_EQ(r.Text,
              std::string("Установка системы Zirk Studio успешно завершена.\r\n") + kGroupLine +
                  std::string("\r\nПосле закрытия этого окна будет запущена программа настройки "
                              "Zirk Studio."));
    EXPECT_TRUE(r.Show);
    EXPECT_TRUE(r.RunPostInstall);

    p.FinalMessage = false;
    r = BuildCompletionReport(p, {}, true);
    // Turning the final message off hides a clean report but does not cancel the setup program.
    EXPECT_FALSE(r.Show);
    EXPECT_TRUE(r.RunPostInstall);
}

// Three conditions must hold together for the start: the flag passed in, RunSetup, and a non-empty
// PostInstallFile. Each is withdrawn in turn, and the notice must vanish along with the start, or
// the text would announce a program that never runs.
TEST(CompletionReport, NoticeOnlyWhenTheSetupProgramWillStart) {
    InstallParams p = Product();
    const std::string plain =
        std::string("Установка системы Zirk Studio успешно завершена.\r\n") + kGroupLine;
    EXPECT_EQ(BuildCompletionReport(p, {}, false).Text, plain);
    EXPECT_FALSE(BuildCompletionReport(p, {}, false).RunPostInstall);

    p.RunSetup = false;
    EXPECT_EQ(BuildCompletionReport(p, {}, true).Text, plain);
    EXPECT_FALSE(BuildCompletionReport(p, {}, true).RunPostInstall);

    // Switched back on so that the empty file name is the sole reason for not starting.
    p.RunSetup = true;
    p.PostInstallFile.clear();
    EXPECT_EQ(BuildCompletionReport(p, {}, true).Text, plain);
    EXPECT_FALSE(BuildCompletionReport(p, {}, true).RunPostInstall);
}

TEST(CompletionReport, NoGroupSentenceWithoutStartMenuLinks) {
    InstallParams p = Product();
    p.StartMenuLinks = false;
    // With no paragraph after it, the headline also loses its line break.
    EXPECT_EQ(BuildCompletionReport(p, {}, false).Text,
              std::string("Установка системы Zirk Studio успешно завершена."));
    InstallFailures f;
    f.FailedUpdates = {{"C:\\ZIRK\\a.txt"}};
    EXPECT_EQ(
        BuildCompletionReport(p, f, false).Text,
        std::string("Установка системы Zirk Studio завершена.\r\nНе удалось обновить следующие "
                    "файлы: \r\n\"C:\\ZIRK\\a.txt\".\r\n") +
            kClosing);
    // The option is on again, so here it is the empty shortcut table that suppresses the sentence.
    p.StartMenuLinks = true;
    p.LinkTable.clear();
    EXPECT_EQ(BuildCompletionReport(p, {}, false).Text,
              std::string("Установка системы Zirk Studio успешно завершена."));
}

TEST(CompletionReport, OneFailedUpdateAlwaysShownNeverRunsSetup) {
    InstallParams p = Product();
    p.FinalMessage = false;
    InstallFailures f;
    // One failure is enough to override both settings: the report is shown although FinalMessage
    // is off, and the setup program stays off although the flag allows it. The headline also drops
    // the word for "successfully".
    f.FailedUpdates = {std::string("C:\\ZIRK\\Файл.txt")};
    const CompletionReport r = BuildCompletionReport(p, f, true);
    EXPECT_EQ(
        r.Text,
        std::string("Установка системы Zirk Studio завершена.\r\n") + kGroupLine + "\r\n" +
            std::string("Не удалось обновить следующие файлы: \r\n\"C:\\ZIRK\\Файл.txt\".\r\n") +
            kClosing);
    EXPECT_TRUE(r.Show);
    EXPECT_FALSE(r.RunPostInstall);
}

TEST(CompletionReport, AllParagraphsInOrder) {
    const InstallParams p = Product();
    InstallFailures f;
    // Each inner pair of braces is one failed update given without a reason.
    f.FailedUpdates = {{"U1"}, {"U2"}};
    f.FailedCreations = {"C:\\ZIRK\\XL.INI"};
    f.FailedLinks = {"C:\\Desktop\\Zirk Studio", "C:\\ZIRK\\UNINST\\ZIRKUninstall"};
    EXPECT_EQ(
        BuildCompletionReport(p, f, true).Text,
        std::string("Установка системы Zirk Studio завершена.\r\n") + kGroupLine + "\r\n" +
            std::string("Не удалось обновить следующие файлы: \r\n\"U1\", \"U2\".\r\n"
                        "Не удалось создать следующие файлы: \r\n\"C:\\ZIRK\\XL.INI\".\r\n"
                        "Не удалось создать следующие ярлыки: \r\n\"C:\\Desktop\\Zirk Studio\", "
                        "\"C:\\ZIRK\\UNINST\\ZIRKUninstall\".\r\n") +
            kClosing);
}

// A file the user may not replace carries the system's reason; the others
// read as they always have.
TEST(CompletionReport, FailedUpdateWithItsReason) {
    InstallParams p = Product();
    p.StartMenuLinks = false;
    InstallFailures f;
    // The reason is put in parentheses after the quoted path, stripped of its final period, spaces
    // and line breaks, because the paragraph supplies its own period. "Недостаточно места на
    // диске. \r\n" thus ends as "диске)".
    f.FailedUpdates = {{"C:\\ZIRK\\a.txt", std::string("Доступ запрещён.")},
                       {"C:\\ZIRK\\b.txt"},
                       {"C:\\ZIRK\\c.txt", std::string("Недостаточно места на диске. \r\n")}};
    EXPECT_EQ(BuildCompletionReport(p, f, true).Text,
              std::string("Установка системы Zirk Studio завершена.\r\nНе удалось обновить "
                          "следующие файлы: \r\n\"C:\\ZIRK\\a.txt\" (Доступ запрещён), "
                          "\"C:\\ZIRK\\b.txt\", \"C:\\ZIRK\\c.txt\" (Недостаточно места на "
                          "диске).\r\n") +
                  kClosing);
    // Stripping "." leaves nothing, and an empty reason gets no parentheses.
    EXPECT_EQ(FailedUpdatesParagraph({{"x", "."}}),
              std::string("Не удалось обновить следующие файлы: \r\n\"x\".\r\n"));
}

TEST(CompletionReport, GroupFailureReplacesTheShortcutList) {
    const InstallParams p = Product();
    InstallFailures f;
    f.GroupFailed = true;
    // This shortcut must not appear in the text: when the group itself failed, a single sentence
    // about it stands for the shortcuts. The sentence saying where the shortcuts were placed is
    // dropped too.
    f.FailedLinks = {"C:\\Menu\\Programs\\Zirk Studio\\Zirk Studio"};
    f.FailedCreations = {"C:\\ZIRK\\XL.INI"};
    const CompletionReport r = BuildCompletionReport(p, f, true);
    EXPECT_EQ(r.Text,
              std::string("Установка системы Zirk Studio завершена.\r\n"
                          "Не удалось создать следующие файлы: \r\n\"C:\\ZIRK\\XL.INI\".\r\n"
                          "Не удалось создать программную группу \"Zirk Studio\".\r\n") +
                  kClosing);
    EXPECT_FALSE(r.RunPostInstall);

    InstallFailures onlyGroup;
    onlyGroup.GroupFailed = true;
    // A failed group counts as a problem even when the three lists are empty.
    EXPECT_TRUE(onlyGroup.HasProblems());
    EXPECT_EQ(BuildCompletionReport(p, onlyGroup, true).Text,
              std::string("Установка системы Zirk Studio завершена.\r\n"
                          "Не удалось создать программную группу \"Zirk Studio\".\r\n") +
                  kClosing);
}

TEST(CompletionReport, GroupDisplayName) {
    EXPECT_EQ(ProgramGroupDisplayName("\\Zirk Studio"), "Zirk Studio");
    EXPECT_EQ(ProgramGroupDisplayName("Tools"), "Tools");
    // The leading backslash goes before the cut to 100 characters; cutting first would leave 99
    // letters.
    EXPECT_EQ(ProgramGroupDisplayName("\\" + std::string(150, 'g')), std::string(100, 'g'));
    EXPECT_EQ(ProgramGroupDisplayName(""), "");
    // An empty list produces no paragraph at all, not a heading with nothing under it.
    EXPECT_EQ(FailedLinksParagraph({}), "");
}

}  // namespace
}  // namespace zirk
