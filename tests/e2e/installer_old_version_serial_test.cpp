// An earlier version is marked by the folder UNINST.ZIRK under Program
// Files\ZIRK, whatever destination is chosen; a file of that name is no
// marker. The marker is machine-wide, so this test runs alone.
#include "installer_ui_support.h"

namespace zirk::e2e {
namespace {

// Removes what the test put under Program Files, and only that.
struct MarkerCleanup {
    std::string zirk;
    std::string marker;
    bool zirkExisted = false;
    ~MarkerCleanup() {
        RemoveDir(marker);
        RemoveFile(marker);
        if (!zirkExisted) {
            RemoveDir(zirk);
        }
    }
};

TEST(InstallerOldVersion, MarkerFolderStopsInstallButAFileOfThatNameDoesNot) {
    Kit kit;
    kit.Volume();
    drv::Process process = kit.Start();
    TitleWindow title(process.Id());
    // Without a settings file the proposal is Program Files\ZIRK.
    MarkerCleanup cleanup;
    cleanup.zirk = title.Destination();
    ASSERT_TRUE(cleanup.zirk.ends_with("\\ZIRK"));
    cleanup.marker = cleanup.zirk + "\\UNINST.ZIRK";
    cleanup.zirkExisted = DirectoryExists(cleanup.zirk);
    ASSERT_FALSE(FileExists(cleanup.marker) || DirectoryExists(cleanup.marker));

    ASSERT_TRUE(ForceDirectories(cleanup.marker));
    for (const std::string& destination : {kit.root / "elsewhere", cleanup.zirk}) {
        drv::SetText(title.edit, destination);
        drv::Click(title.install);
        const drv::Dialog box = drv::WaitDialog(process.Id(), kWaitMs);
        EXPECT_EQ(box.title, std::string("Предупреждение"));
        EXPECT_EQ(box.text,
                  std::string(
                      "Перед установкой данной версии системы Zirk Studio необходимо удалить ранее "
                      "установленную версию (команда \"Пуск | Программы | Zirk Studio | Удаление "
                      "Zirk Studio\")."));
        EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
        drv::Click(drv::FindButton(box.window, "OK"));
        drv::WaitWindowGone(process.Id(), "TMessageForm", kWaitMs);
        EXPECT_FALSE(DirectoryExists(kit.root / "elsewhere"));  // stopped before creating it
    }

    ASSERT_TRUE(RemoveDir(cleanup.marker));
    WriteBytes(cleanup.marker, "");
    // Past the marker, the next check speaks: here a destination on no drive.
    const char letter = FreeDriveLetter();
    ASSERT_NE(letter, 0);
    drv::SetText(title.edit, std::string(1, letter) + ":\\nowhere\\ZIRK");
    drv::Click(title.install);
    const drv::Dialog box = drv::WaitDialog(process.Id(), kWaitMs);
    EXPECT_EQ(box.title, std::string("Ошибка"));
    EXPECT_TRUE(box.text.starts_with(std::string("Невозможно создать каталог"))) << box.text;
    drv::Click(drv::FindButton(box.window, "OK"));
    drv::WaitWindowGone(process.Id(), "TMessageForm", kWaitMs);
    Quit(process, title.window);
}

}  // namespace
}  // namespace zirk::e2e
