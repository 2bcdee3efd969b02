/*
 * Checks the message shown after sample programs are copied. MakeSamplesReport takes the sample
 * files, the folders that could not be created and the files that could not be copied, and returns
 * a text with an error flag. A failure in either of the last two lists sets the flag and replaces
 * the success text; otherwise the number of samples chooses between none, a list and a count.
 */
#include "core/setup_samples_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"

namespace zirk {
namespace {

// Numbering starts at 1, so the last name shows the count: Names(50) ends with p50.pas.
std::vector<std::string> Names(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        // Appended: "p" + std::to_string() trips a false -Wrestrict of GCC 12.
        std::string name = "p";
        name += std::to_string(i);
        name += ".pas";
        names.push_back(name);
    }
    return names;
}

TEST(SamplesReport, NoSamples) {
    const SamplesReport report = MakeSamplesReport({}, {}, {});
    EXPECT_FALSE(report.Error);
    EXPECT_EQ(report.Text,
              std::string("Данный дистрибутивный набор не содержит примеров программ."));
}

TEST(SamplesReport, ListedUpToFifty) {
    EXPECT_EQ(MakeSamplesReport({"a.pas", "X\\b.pas"}, {}, {}).Text,
              std::string("Подкаталог SAMPLES рабочего каталога содержит следующие файлы:\r\n"
                          "a.pas, X\\b.pas."));
    const SamplesReport fifty = MakeSamplesReport(Names(50), {}, {});
    EXPECT_FALSE(fifty.Error);
    EXPECT_NE(fifty.Text.find("p1.pas, p2.pas"), std::string::npos);
    // The ending compared is 10 characters long, with the comma before the name and the full stop
    // after it.
    EXPECT_EQ(fifty.Text.substr(fifty.Text.size() - 10), ", p50.pas.");
}

TEST(SamplesReport, CountedAboveFifty) {
    // 51 is the first number that is counted instead of listed.
    const SamplesReport report = MakeSamplesReport(Names(51), {}, {});
    EXPECT_FALSE(report.Error);
    EXPECT_EQ(report.Text,
              std::string("Примеры успешно добавлены в подкаталог SAMPLES рабочего каталога.\r\n"
                          "Количество файлов с примерами: 51."));
}

TEST(SamplesReport, FailuresAreAnErrorNamingWhatFailed) {
    // X\b.pas stands in both file lists, as the first holds all samples, copied or not. The text
    // names the failed file and leaves out a.pas.
    const SamplesReport both = MakeSamplesReport({"a.pas", "X\\b.pas"}, {"X"}, {"X\\b.pas"});
    EXPECT_TRUE(both.Error);
    EXPECT_EQ(
        both.Text,
        std::string("Не все примеры удалось добавить в подкаталог SAMPLES рабочего каталога.\r\n"
                    "Не удалось создать каталоги: X.\r\n"
                    "Не удалось скопировать файлы: X\\b.pas."));

    // Empty folders alone failing still make an error, not "no samples".
    const SamplesReport folders = MakeSamplesReport({}, {"X", "X\\Y"}, {});
    EXPECT_TRUE(folders.Error);
    EXPECT_NE(folders.Text.find("X, X\\Y."), std::string::npos);

    // The limit of 50 holds for failed files too, so 51 of them are counted. With no failed folder
    // the line about folders is left out.
    const SamplesReport many = MakeSamplesReport(Names(60), {}, Names(51));
    EXPECT_TRUE(many.Error);
    EXPECT_EQ(
        many.Text,
        std::string("Не все примеры удалось добавить в подкаталог SAMPLES рабочего каталога.\r\n"
                    "Количество файлов, которые не удалось скопировать: 51."));
}

}  // namespace
}  // namespace zirk
