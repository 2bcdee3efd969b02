/*
 * Composes the closing messages of an installation and the message about an interrupted one.
 * BuildCompletionReport chooses between a success and a problem wording and joins paragraphs that
 * come back empty when their list is empty, so it can append them without checks. It also decides
 * whether the report is shown and whether the post-install program runs. The recovery texts are
 * built separately from the lists in a RecoveryOutcome.
 */
#include "core/install_report.h"

#include "core/text.h"

namespace zirk {
namespace {

std::string Quoted(const std::string& path) {
    return '"' + path + '"';
}

// Adds the reason in parentheses after the path. With the path a.dll and the reason "Access is
// denied." plus a line break, the result is "a.dll" (Access is denied), which leaves the closing
// full stop to Paragraph.
std::string Quoted(const FailedUpdate& update) {
    std::string text = Quoted(update.path);
    std::string_view reason = update.reason;
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ' ||
                               reason.back() == '\r' || reason.back() == '\n')) {
        // Only the view shrinks; the stored reason is unchanged. One made up solely of these
        // characters ends empty and its parentheses are left out.
        reason.remove_suffix(1);
    }
    if (!reason.empty()) {
        text += " (" + std::string(reason) + ")";
    }
    return text;
}

// The entry type selects the Quoted overload, so plain paths and failed updates share one layout:
// heading, entries parted by commas, a full stop and a line break.
template <typename Entry>
std::string Paragraph(std::string_view heading, const std::vector<Entry>& entries) {
    if (entries.empty()) {
        return {};
    }
    std::string text(heading);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            text += ", ";
        }
        text += Quoted(entries[i]);
    }
    text += ".\r\n";
    return text;
}

// Carries no line break of its own, because the problem text needs one after it and the success
// text one before it.
std::string GroupSentence(const InstallParams& params) {
    return std::string("Ярлыки ") + params.ProductKindGen + " " + params.ProductName +
           std::string(" помещены в группу \"") + ProgramGroupDisplayName(params.ProgramGroup) +
           std::string("\" раздела \"Программы\" меню \"Пуск\".");
}

}  // namespace

std::string ProgramGroupDisplayName(std::string_view programGroup) {
    // Removes a single backslash, the one that joins the group to the menu folder: "\Zirk Studio"
    // is shown as "Zirk Studio".
    if (!programGroup.empty() && programGroup.front() == '\\') {
        programGroup.remove_prefix(1);
    }
    return std::string(programGroup.substr(0, 100));
}

std::string GroupFailureText(std::string_view programGroup) {
    return std::string("Не удалось создать программную группу \"") +
           ProgramGroupDisplayName(programGroup) + "\".\r\n";
}

std::string FailedUpdatesParagraph(const std::vector<FailedUpdate>& updates) {
    return Paragraph(std::string("Не удалось обновить следующие файлы: \r\n"), updates);
}

std::string FailedCreationsParagraph(const std::vector<std::string>& paths) {
    return Paragraph(std::string("Не удалось создать следующие файлы: \r\n"), paths);
}

std::string FailedLinksParagraph(const std::vector<std::string>& paths) {
    return Paragraph(std::string("Не удалось создать следующие ярлыки: \r\n"), paths);
}

CompletionReport BuildCompletionReport(const InstallParams& params, const InstallFailures& failures,
                                       bool postInstallFileExists) {
    const std::string& kind = params.ProductKind;
    const std::string& kindGen = params.ProductKindGen;
    const std::string& product = params.ProductName;
    const bool groupShown = params.LinkCount() > 0 && params.StartMenuLinks;
    const bool problems = failures.HasProblems();
    // Used for both the notice and the launch, so the success text announces the program exactly
    // when RunPostInstall is set.
    const bool postInstall =
        !params.PostInstallFile.empty() && postInstallFileExists && params.RunSetup;

    CompletionReport report;
    std::string& text = report.Text;
    if (problems) {
        text = std::string("Установка ") + kindGen + " " + product + std::string(" завершена.\r\n");
        if (failures.GroupFailed) {
            // The group's shortcuts failed with it: the group sentence says it.
            text += FailedUpdatesParagraph(failures.FailedUpdates);
            text += FailedCreationsParagraph(failures.FailedCreations);
            text += GroupFailureText(params.ProgramGroup);
        } else {
            if (groupShown) {
                text += GroupSentence(params) + "\r\n";
            }
            text += FailedUpdatesParagraph(failures.FailedUpdates);
            text += FailedCreationsParagraph(failures.FailedCreations);
            text += FailedLinksParagraph(failures.FailedLinks);
        }
        text += std::string("Из-за указанных проблем ") + kind + " " + product +
                std::string(" может работать не вполне корректно.\r\n");
        text +=
            std::string("Рекомендуется перезагрузить компьютер и повторно выполнить установку ") +
            kindGen + " " + product + ".";
    } else {
        text = std::string("Установка ") + kindGen + " " + product +
               std::string(" успешно завершена.");
        if (groupShown) {
            text += "\r\n" + GroupSentence(params);
        }
        if (postInstall) {
            text += params.PostInstallNotice;
        }
    }
    // Problems override the FinalMessage setting: with it off, a successful run stays quiet but a
    // failed one still reports.
    report.Show = problems || params.FinalMessage;
    // Does not depend on Show, so a quiet successful run can still start the program.
    report.RunPostInstall = !problems && postInstall;
    return report;
}

// Expects at least one entry: the heading and the final full stop are written regardless, so the
// caller checks for an empty list first.
std::string StrandedCopiesText(const std::vector<StrandedCopy>& stranded) {
    std::string text = "Не удалось вернуть на место прежние версии следующих файлов:";
    for (const StrandedCopy& file : stranded) {
        text += "\r\n\"" + file.destination + "\" (сохранена как \"" + file.copy + "\")";
    }
    return text + ".";
}

std::string InterruptedRunText(std::string_view destination, const RecoveryOutcome& outcome) {
    std::string text = "Установка в каталог \"" + std::string(destination) +
                       "\" была прервана. Сделанные ею изменения отменены.";
    // The two lists are independent, so either, both or neither may follow the opening sentence.
    // Each part starts with its own line break, which keeps the text free of a trailing one.
    if (!outcome.stranded.empty()) {
        text += "\r\n" + StrandedCopiesText(outcome.stranded);
    }
    if (!outcome.unrestorable.empty()) {
        text += "\r\nПрежние версии следующих файлов восстановить нельзя:";
        for (const std::string& file : outcome.unrestorable) {
            text += "\r\n\"" + file + "\"";
        }
        text += ".";
    }
    return text;
}

}  // namespace zirk
