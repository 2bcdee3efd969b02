// The folder chooser as the setup uses it: a typed folder that does not
// exist is asked about and then created with its parents; an empty name
// cannot be created and raises the error the default handler shows.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "../helpers/test_folder.h"
#include "common/files.h"
#include "core/text.h"
#include "ui/folder_dialog.h"
#include "ui_support.h"

namespace zirk {
namespace {

using test::WhenShown;

HWND ChildOfClass(HWND parent, const std::wstring& className) {
    const auto found = test::Children(parent, className);
    return found.empty() ? nullptr : found.front();
}

HWND ButtonCaptioned(HWND parent, const std::string& caption) {
    for (HWND button : test::Children(parent, L"Button")) {
        if (test::TextOf(button) == caption) {
            return button;
        }
    }
    return nullptr;
}

// Types name into the chooser, presses OK and answers the question with answer.
struct TypeAndConfirm {
    std::string name;
    std::string answer;
    WhenShown chooser{L"TFolderDialog", [this](HWND window) {
                          SetWindowTextW(ChildOfClass(window, L"Edit"), Wide(name).c_str());
                          PostMessageW(ButtonCaptioned(window, "OK"), BM_CLICK, 0, 0);
                      }};
    WhenShown question{L"TMessageForm", [this](HWND box) {
                           PostMessageW(ButtonCaptioned(box, answer), BM_CLICK, 0, 0);
                       }};
};

const FolderDialogOptions kSetupOptions{true, true, true};

TEST(FolderDialog, SetupOptionsCreateANewFolderWithItsParents) {
    testing::TestFolder dir;
    const std::string fresh = dir / std::string("Работа\\Группа 1\\Иванов");
    TypeAndConfirm user{fresh, std::string("Да")};
    std::string folder = dir.Path();
    EXPECT_TRUE(SelectDirectory(folder, kSetupOptions));
    EXPECT_TRUE(user.question.Done());
    EXPECT_EQ(folder, fresh);
    EXPECT_TRUE(DirectoryExists(fresh));
}

TEST(FolderDialog, EmptyNameCannotBeCreated) {
    testing::TestFolder dir;
    TypeAndConfirm user{"", std::string("Да")};
    std::string folder = dir.Path();
    try {
        SelectDirectory(folder, kSetupOptions);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), std::string("Указанный каталог нельзя создать"));
    }
    EXPECT_EQ(folder, dir.Path());
}

TEST(FolderDialog, WithoutCreateOptionTheFolderIsOnlyNamed) {
    testing::TestFolder dir;
    const std::string fresh = dir / "later";
    TypeAndConfirm user{fresh, std::string("Да")};
    std::string folder = dir.Path();
    EXPECT_TRUE(SelectDirectory(folder, FolderDialogOptions{true, true, false}));
    EXPECT_EQ(folder, fresh);
    EXPECT_FALSE(DirectoryExists(fresh));
}

}  // namespace
}  // namespace zirk
