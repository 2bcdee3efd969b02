/*
 * Builds the closing message of a sample copy from three lists of names. MakeSamplesReport tests
 * failures first, then an empty set, then the number of files; FailureLine and JoinNames supply
 * the parts that depend on the length of a list.
 */
#include "core/setup_samples_report.h"

#include "core/text.h"

namespace zirk {

namespace {

std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) {
            text += ", ";
        }
        text += name;
    }
    return text;
}

// "\r\n{listed}: a, b." or "\r\n{counted}: n." for a long list.
std::string FailureLine(const std::vector<std::string>& names, const char* listed,
                        const char* counted) {
    // An empty list adds nothing, which lets the caller append both lines without testing which
    // kind failed.
    if (names.empty()) {
        return {};
    }
    // The limit itself is still listed: 50 names are joined, 51 give only the number.
    if (names.size() <= kMaxListedSamples) {
        return "\r\n" + std::string(listed) + JoinNames(names) + ".";
    }
    return "\r\n" + std::string(counted) + std::to_string(names.size()) + ".";
}

}  // namespace

SamplesReport MakeSamplesReport(const std::vector<std::string>& files,
                                const std::vector<std::string>& failedFolders,
                                const std::vector<std::string>& failedFiles) {
    // One failure is enough for the error form, even when files is empty, and the count of samples
    // is then left out.
    if (!failedFolders.empty() || !failedFiles.empty()) {
        return {
            true,
            std::string("Не все примеры удалось добавить в подкаталог SAMPLES рабочего каталога.") +
                FailureLine(failedFolders, "Не удалось создать каталоги: ",
                            "Количество каталогов, которые не удалось создать: ") +
                FailureLine(failedFiles, "Не удалось скопировать файлы: ",
                            "Количество файлов, которые не удалось скопировать: ")};
    }
    if (files.empty()) {
        return {false, std::string("Данный дистрибутивный набор не содержит примеров программ.")};
    }
    if (files.size() <= kMaxListedSamples) {
        return {false,
                std::string("Подкаталог SAMPLES рабочего каталога содержит следующие файлы:\r\n") +
                    JoinNames(files) + "."};
    }
    return {false,
            std::string("Примеры успешно добавлены в подкаталог SAMPLES рабочего каталога.\r\n"
                        "Количество файлов с примерами: ") +
                std::to_string(files.size()) + "."};
}

}  // namespace zirk
