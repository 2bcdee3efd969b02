#include "core/install_rights.h"

#include <gtest/gtest.h>

namespace zirk {
namespace {

TEST(InstallRights, ElevationIsAskedOnceThenThePerUserInstallationOffered) {
    struct Case {
        bool destinationRefused, systemFolderRefused, relaunched, perUser;
        RightsStep step;
    };
    const Case cases[] = {
        // Everything takes our writes: an administrator, or an open folder.
        {false, false, false, false, RightsStep::Install},
        {false, false, true, false, RightsStep::Install},
        // Program Files or the system folder refuses a standard user.
        {true, false, false, false, RightsStep::Elevate},
        {false, true, false, false, RightsStep::Elevate},
        {true, true, false, false, RightsStep::Elevate},
        // The elevated instance still cannot write (declined elsewhere, or
        // a system without elevation): no second start, the offer instead.
        {true, false, true, false, RightsStep::OfferPerUser},
        {false, true, true, false, RightsStep::OfferPerUser},
        {true, true, true, false, RightsStep::OfferPerUser},
        // Taken: the user's own places only, never elevation again; a
        // refusal there is the installation's own error.
        {true, true, false, true, RightsStep::Install},
        {true, false, true, true, RightsStep::Install},
        {false, false, true, true, RightsStep::Install},
    };
    for (const Case& c : cases) {
        const RightsFacts facts{c.destinationRefused, c.systemFolderRefused, c.relaunched,
                                c.perUser};
        EXPECT_EQ(NextRightsStep(facts), c.step)
            << c.destinationRefused << c.systemFolderRefused << c.relaunched << c.perUser;
    }
}

TEST(InstallRights, ShortcutsForEveryUserOnlyWhenTheirFoldersTakeThemAndNotPerUser) {
    EXPECT_EQ(ChooseInstallScope(false, true), InstallScope::AllUsers);
    EXPECT_EQ(ChooseInstallScope(false, false), InstallScope::CurrentUser);
    EXPECT_EQ(ChooseInstallScope(true, true), InstallScope::CurrentUser);
    EXPECT_EQ(ChooseInstallScope(true, false), InstallScope::CurrentUser);
}

TEST(InstallRights, PerUserDestinationReplacesOnlyARefusedOne) {
    const std::string programs = "C:\\Users\\Ученик\\AppData\\Local\\Programs";
    EXPECT_EQ(PerUserDestination({true, false, true, false}, "C:\\Program Files\\ZIRK", programs),
              programs + "\\ZIRK");
    EXPECT_EQ(PerUserDestination({true, true, true, false}, "C:\\Program Files\\ZIRK", programs),
              programs + "\\ZIRK");
    // Only the system folder refused: the chosen folder is the user's to write.
    EXPECT_EQ(PerUserDestination({false, true, true, false}, "D:\\Учёба\\ZIRK", programs),
              "D:\\Учёба\\ZIRK");
}

TEST(InstallRights, OfferNamesTheRefusedFolderAndTheNewOne) {
    InstallParams params;
    params.ProductKindGen = "системы";
    params.ProductName = "Zirk Studio";
    EXPECT_EQ(PerUserOfferText(params, "C:\\Program Files\\ZIRK",
                               "C:\\Users\\u\\AppData\\Local\\Programs\\ZIRK"),
              "Каталог \"C:\\Program Files\\ZIRK\" закрыт на запись: установка системы Zirk "
              "Studio для всех пользователей требует прав администратора.\r\n"
              "Выполнить установку системы Zirk Studio только для текущего пользователя в "
              "каталог \"C:\\Users\\u\\AppData\\Local\\Programs\\ZIRK\"?");
}

}  // namespace
}  // namespace zirk
