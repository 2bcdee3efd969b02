#include "core/install_rights.h"

namespace zirk {

RightsStep NextRightsStep(const RightsFacts& facts) {
    // A per-user installation writes only the user's own places; where
    // even they refuse, the installation's own checks say why.
    if (facts.perUser || (!facts.destinationRefused && !facts.systemFolderRefused)) {
        return RightsStep::Install;
    }
    // Asked once: an instance that was started for elevation and still
    // cannot write would only start another like itself.
    return facts.relaunched ? RightsStep::OfferPerUser : RightsStep::Elevate;
}

InstallScope ChooseInstallScope(bool perUser, bool allUsersFoldersWritable) {
    return !perUser && allUsersFoldersWritable ? InstallScope::AllUsers : InstallScope::CurrentUser;
}

std::string PerUserDestination(const RightsFacts& facts, std::string_view chosen,
                               std::string_view userProgramsDir) {
    if (!facts.destinationRefused) {
        return std::string(chosen);
    }
    return std::string(userProgramsDir) + "\\ZIRK";
}

std::string PerUserOfferText(const InstallParams& params, std::string_view refusedFolder,
                             std::string_view perUserDestination) {
    const std::string product = params.ProductKindGen + " " + params.ProductName;
    return std::string("Каталог \"") + std::string(refusedFolder) +
           std::string("\" закрыт на запись: установка ") + product +
           std::string(
               " для всех пользователей требует прав администратора.\r\n"
               "Выполнить установку ") +
           product + std::string(" только для текущего пользователя в каталог \"") +
           std::string(perUserDestination) + "\"?";
}

}  // namespace zirk
