#include "core/file_type_scope.h"

#include <gtest/gtest.h>

namespace zirk {
namespace {

TEST(FileTypeScope, MachineClassesOnlyForAnInstallationOutsideTheUsersProgramsWhenWritable) {
    const std::string programs = "C:\\Users\\Ученик\\AppData\\Local\\Programs";
    struct Case {
        std::string setupDir;
        bool machineWritable;
        FileTypeScope scope;
    };
    const Case cases[] = {
        {"C:\\Program Files\\ZIRK\\", true, FileTypeScope::AllUsers},
        {"C:\\Program Files\\ZIRK\\", false, FileTypeScope::CurrentUser},  // a standard user
        {programs + "\\ZIRK\\", true, FileTypeScope::CurrentUser},
        {"c:\\users\\ученик\\appdata\\local\\programs\\ZIRK\\", true, FileTypeScope::CurrentUser},
        {programs + "\\", true, FileTypeScope::CurrentUser},
        // A neighbour whose name only begins like the folder is not in it.
        {programs + "Old\\ZIRK\\", true, FileTypeScope::AllUsers},
        {"D:\\ZIRK\\", true, FileTypeScope::AllUsers},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseFileTypeScope(c.setupDir, programs, c.machineWritable), c.scope)
            << c.setupDir << " " << c.machineWritable;
    }
    // Without a programs folder the rights decide alone.
    EXPECT_EQ(ChooseFileTypeScope("C:\\ZIRK\\", "", true), FileTypeScope::AllUsers);
}

}  // namespace
}  // namespace zirk
