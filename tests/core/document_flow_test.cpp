#include "core/document_flow.h"

#include "core/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zirk {
namespace {

using Lines = std::vector<std::string>;

TEST(DocumentFlow, SixLineExample) {
    const std::string expected = "Line one line two\r\n\r\n- item a continued\r\n* item b";
    EXPECT_EQ(
        FlowDocumentText("Line one\r\n  line two\r\n\r\n- item a\r\ncontinued\r\n* item b\r\n"),
        expected);
    // LF line ends and a missing last one give the same text: the result's lines are parted by CR
    // LF, with none after the last.
    EXPECT_EQ(FlowDocumentText("Line one\n  line two\n\n- item a\ncontinued\n* item b"), expected);
}

TEST(DocumentFlow, ParagraphRules) {
    struct Case {
        const char* what;
        Lines in;
        Lines out;
    } cases[] = {
        {"first line keeps leading blanks", {"   Title", "  more  "}, {"   Title more"}},
        {"two empty lines give two", {"a", "", "", "b"}, {"a", "", "", "b"}},
        {"empty lines at the start", {"", "a"}, {"", "a"}},
        {"keyword in any case",
         {"text", "copyright 2007", "Holder"},
         {"text", "copyright 2007 Holder"}},
        {"keyword after blanks keeps them", {"text", "  CopyRight x"}, {"text", "  CopyRight x"}},
        {"shorter than the keyword joins", {"text", "COPYRIGH"}, {"text COPYRIGH"}},
        {"keyword needs no separator", {"a", "COPYRIGHTED"}, {"a", "COPYRIGHTED"}},
        {"blank-only line joins with one blank", {"a", "   ", "b"}, {"a  b"}},
        {"blank-only first line stays as read", {"  ", "b"}, {"   b"}},
        {"list item keeps its indent", {"intro", "   - one", "two"}, {"intro", "   - one two"}},
        {"tabs are trimmed when joined", {"a", "\tb\t"}, {"a b"}},
        {"star and dash back to back", {"*x", "-y", "*z"}, {"*x", "-y", "*z"}},
        {"nothing", {}, {}},
    };
    // A line of blanks is not empty, so it ends no paragraph: "a" joined with its trimmed nothing
    // is "a ", and "b" then makes "a  b", with two blanks.
    for (const auto& c : cases) {
        EXPECT_EQ(FlowDocument(c.in), c.out) << c.what;
    }
}

TEST(DocumentFlow, RussianTextFlowsUnchanged) {
    const Lines in = {std::string("Учебная система"), std::string("  программирования."),
                      std::string("Авторские права")};
    EXPECT_EQ(FlowDocument(in),
              Lines{std::string("Учебная система программирования. Авторские права")});
}

}  // namespace
}  // namespace zirk
