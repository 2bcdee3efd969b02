// Which rights an installation needs, and what the installer does when it
// lacks them: start itself again elevated (once), or offer an installation
// for the current user alone, which needs no rights. Pure code: the title
// window asks the disk and passes what it found.
#pragma once

#include <string>
#include <string_view>

#include "core/install_params.h"

namespace zirk {

// What the title window found when Install was pressed.
struct RightsFacts {
    // The destination (or, while it does not exist, the folder it would
    // be made in) refuses this process's writes for lack of rights.
    bool destinationRefused = false;
    // The data holds entries for the system folder, and it refuses them.
    bool systemFolderRefused = false;
    // This run is the instance started to get elevation: it never asks again.
    bool relaunched = false;
    // The user took the installation for the current user alone.
    bool perUser = false;
};

enum class RightsStep {
    Install,       // go on: the installation's places take our writes (or say why not)
    Elevate,       // start again elevated, with what the user chose
    OfferPerUser,  // elevation changed nothing: offer the per-user installation
};

RightsStep NextRightsStep(const RightsFacts& facts);

enum class InstallScope {
    AllUsers,     // shortcuts in the all-users Start menu and desktop
    CurrentUser,  // shortcuts in the user's own
};

// An installation for every user needs the right to the all-users folders;
// the per-user one, or a user without that right, gets the user's own.
InstallScope ChooseInstallScope(bool perUser, bool allUsersFoldersWritable);

// The per-user installation's folder: "{user's programs}\ZIRK", or the
// chosen destination itself when only the system folder refused.
std::string PerUserDestination(const RightsFacts& facts, std::string_view chosen,
                               std::string_view userProgramsDir);

// The question that offers the per-user installation. refusedFolder is the
// folder that refused (the destination or the system folder).
std::string PerUserOfferText(const InstallParams& params, std::string_view refusedFolder,
                             std::string_view perUserDestination);

}  // namespace zirk
