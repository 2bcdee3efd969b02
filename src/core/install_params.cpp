/*
 * Builds up the installer's parameter set in stages: product constants, then defaults with the
 * settings file's values laid over them, then macro expansion once the destination is known.
 * Settings arrive through a callback, so this code never opens the file itself. The component
 * functions tie the settings' ExcludeDirs to the dialog's check marks: one turns the list into
 * initial marks, the other turns the final marks, plus the names that match no component, into the
 * folders to leave out.
 */
#include "core/install_params.h"

#include <exception>

#include "core/ini_text.h"
#include "core/path_macros.h"
#include "core/paths.h"
#include "core/text.h"

namespace zirk {

std::string DataFileNameFor(std::string_view exeFileName) {
    // The folder is dropped because VolumePath puts its own folder in front of this name.
    return ReplaceExtension(FileNameOf(exeFileName), ".dat");
}

std::string VolumeFileName(std::string_view dataFileName, int volume) {
    std::string name(dataFileName);
    // Zero and negative numbers also give the bare name, the same as volume 1.
    if (volume > 1) {
        name += std::to_string(volume);
    }
    return name;
}

std::string VolumePath(std::string_view sourceDir, std::string_view dataFileName, int volume) {
    std::string path(sourceDir);
    // The separator is added without a check, so sourceDir must come without a trailing backslash.
    path += '\\';
    path += VolumeFileName(dataFileName, volume);
    return path;
}

std::string InstallerSettingsPath(std::string_view exePath) {
    return ReplaceExtension(exePath, ".ini");
}

void FillProductParams(InstallParams& params, const InstallerFolders& folders,
                       std::string_view exeFileName) {
    params.ProductName = "Zirk Studio";
    params.ProductKind = std::string("система");
    params.ProductKindGen = std::string("системы");
    params.InstallTitle = std::string("Установка ") + params.ProductName;
    params.ProgramGroup = "\\Zirk Studio";

    params.DataFileName = DataFileNameFor(exeFileName);
    params.VolumeCount = 1;

    // The literal brings its own backslash, so a bare drive "C:" gives "C:\ZIRK\UNINST.ZIRK".
    params.OldVersionMarker = folders.ProgramFilesDir + "\\ZIRK\\UNINST.ZIRK";
    params.OldVersionMessage = std::string(
        "Перед установкой данной версии системы Zirk Studio необходимо удалить ранее "
        "установленную версию (команда \"Пуск | Программы | Zirk Studio | Удаление Zirk "
        "Studio\").");

    // Lists this product does not use are cleared rather than skipped, so nothing stays from an
    // earlier fill of the same object.
    params.RequiredFiles.clear();
    params.BaseVersionMessage = std::string(
        "Для успешной установки системы Zirk Studio необходимо, чтобы в указанном каталоге уже "
        "была установлена базовая версия системы Zirk Studio.\r\nВ каталоге \"%InstallDir%\" "
        "данная версия не обнаружена.");

    params.KeptFiles = {"RESULTS.QRX", "XL.INI", "QRX.INI", "ZIRK.INI"};
    params.CreateFolders = {"C:\\ZIRKWork"};

    params.SetupExeName = "ZIRKSetup.exe";
    // The destination is not known yet, so the macro stays in the text until ExpandForExtraction
    // replaces it.
    params.PostInstallFile = "%InstallDir%\\ZIRKSetup.exe";
    params.PostInstallParams.clear();
    params.PostInstallDir = "%InstallDir%";
    params.PostInstallNotice =
        std::string("\r\nПосле закрытия этого окна будет запущена программа настройки ") +
        params.ProductName + ".";

    params.UninstallLogName = "zirk.log";
    params.UninstallTexts = {
        std::string("Удаление Zirk Studio"),
        std::string("Удалить систему Zirk Studio и связанные с ней компоненты?"),
        std::string("Система Zirk Studio полностью удалена."),
        std::string("Система Zirk Studio удалена, за исключением следующих файлов:"),
    };
    params.UninstallExtras.clear();

    params.ComponentTexts.clear();
    params.ComponentDirs.clear();
    params.ComponentDialogCaption.clear();
    params.ComponentDialogText.clear();
    params.ComponentListHeight = 0;
    params.AllowNoComponent = false;

    const std::string uninstaller = folders.SystemDir + "\\remzap.exe";
    // Reads UninstallLogName, so it must stay below that assignment. The quotes keep a destination
    // with spaces together as one argument.
    const std::string logArgument = "\"%InstallDir%\\UNINST\\" + params.UninstallLogName + "\"";
    const std::string group = folders.ProgramsMenuDir + params.ProgramGroup;
    // Each row follows the field order of TLink: Target, Params, WorkDir, Folder, Name. All five
    // are strings, so reordering the struct would swap values here without a compile error.
    params.LinkTable = {
        {uninstaller, logArgument, folders.SystemDir, "%InstallDir%\\UNINST", "ZIRKUninstall"},
        {uninstaller, logArgument, folders.SystemDir, group, std::string("Удаление Zirk Studio")},
        {"%InstallDir%\\ZIRKSetup.exe", "", "%InstallDir%", group,
         std::string("Настройка Zirk Studio")},
        {"%InstallDir%\\ZirkQRX.exe", "", "%InstallDir%", group, "Zirk Studio"},
        {"%InstallDir%\\readme.txt", "", "%InstallDir%", group,
         std::string("Информация о Zirk Studio")},
        {"%InstallDir%\\ZirkQRX.exe", "", "%InstallDir%", folders.DesktopDir, "Zirk Studio"},
        {"%InstallDir%\\XL4.pdf", "", "%InstallDir%", group,
         std::string("PDF-версия задачника Exerlo")},
    };
}

void ResetInstallerSettings(InstallParams& params) {
    params.IniInstallDir.clear();
    params.AutoRun = false;
    params.SelectDialog = true;
    params.FinalMessage = true;
    params.StartMenuLinks = true;
    params.DesktopLinks = true;
    params.RunSetup = true;
    params.SetupParams.clear();
    // ApplyInstallerSettings appends to this list, so without the clear a second reading would add
    // to the old names and could pass kMaxExcludeDirs.
    params.ExcludeDirs.clear();
}

bool ParseProfileFlag(std::optional<std::string_view> value, bool defaultValue) {
    if (!value) {
        return defaultValue;
    }
    const std::optional<int> number = ParseProfileInt(*value);
    return number ? *number != 0 : defaultValue;
}

void ApplyInstallerSettings(InstallParams& params, const ProfileReader& read,
                            std::string_view programFilesDir) {
    // The field is both default and target: its present value is passed in and comes back when the
    // key is missing or not an integer. This is why the defaults must be set before the settings
    // are applied.
    const auto flag = [&](std::string_view section, std::string_view key, bool& field) {
        // Held in a local because the view passed to ParseProfileFlag points into this string.
        const std::optional<std::string> value = read(section, key);
        field =
            ParseProfileFlag(value ? std::optional<std::string_view>(*value) : std::nullopt, field);
    };
    // The order of the reads decides what survives an error: if reading Setup.Run throws, the
    // flags above it are already set, while SetupParams and ExcludeDirs keep what the reset gave
    // them.
    try {
        params.IniInstallDir =
            ExpandProgramFilesDir(read("Main", "InstallDir").value_or(""), programFilesDir);
        flag("Main", "AutoRun", params.AutoRun);
        flag("Main", "SelectDialog", params.SelectDialog);
        flag("Main", "FinalMessage", params.FinalMessage);
        flag("Links", "StartMenu", params.StartMenuLinks);
        flag("Links", "Desktop", params.DesktopLinks);
        flag("Setup", "Run", params.RunSetup);
        params.SetupParams = read("Setup", "Params").value_or("");
        // A gap ends the list: with keys 1, 2 and 4 present, key 3 is found missing and key 4 is
        // never read.
        for (int key = 1; key <= kMaxExcludeDirs; ++key) {
            std::optional<std::string> name = read("ExcludeDir", std::to_string(key));
            if (!name || name->empty()) {
                break;
            }
            params.ExcludeDirs.push_back(std::move(*name));
        }
    } catch (const std::exception&) {
        // A damaged settings file is not reported; what was read stays.
    }
}

// Values are overwritten in place and the text with its macros is not kept, so installDir must be
// final before this call.
void ExpandForExtraction(InstallParams& params, std::string_view installDir,
                         std::string_view sourceDir) {
    params.PostInstallFile = ExpandInstallDir(params.PostInstallFile, installDir);
    params.PostInstallDir = ExpandInstallDir(params.PostInstallDir, installDir);
    // Trimming comes last, so a value that is only blanks after expansion counts as empty below
    // and does not displace the product's own parameters.
    params.SetupParams =
        Trim(ExpandStartDir(ExpandInstallDir(params.SetupParams, installDir), sourceDir));
    if (!params.SetupParams.empty()) {
        // SetupParams is already expanded here, so it is copied as it is.
        params.PostInstallParams = params.SetupParams;
    } else {
        params.PostInstallParams = ExpandInstallDir(params.PostInstallParams, installDir);
    }
    for (std::string& folder : params.CreateFolders) {
        folder = ExpandInstallDir(folder, installDir);
    }
    for (TLink& link : params.LinkTable) {
        link.Target = ExpandInstallDir(link.Target, installDir);
        link.Params = ExpandInstallDir(link.Params, installDir);
        link.WorkDir = ExpandInstallDir(link.WorkDir, installDir);
        link.Folder = ExpandInstallDir(link.Folder, installDir);
    }
}

namespace {

bool ContainsNoCase(const std::vector<std::string>& list, std::string_view name) {
    for (const std::string& entry : list) {
        if (EqualsNoCase(entry, name)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<bool> InitialComponentChecks(const InstallParams& params) {
    std::vector<bool> checked;
    for (const std::string& dir : params.ComponentDirs) {
        // Marks are pushed in the order of ComponentDirs, and BuildExcludedTopDirs relies on that
        // shared index.
        checked.push_back(!ContainsNoCase(params.ExcludeDirs, dir));
    }
    return checked;
}

std::vector<std::string> BuildExcludedTopDirs(const InstallParams& params,
                                              const std::vector<bool>& checked) {
    std::vector<std::string> excluded;
    for (std::size_t i = 0; i < params.ComponentDirs.size(); ++i) {
        // A component without a mark counts as checked, so an empty checked list excludes no
        // component.
        if (i < checked.size() && !checked[i]) {
            excluded.push_back(UpperText(params.ComponentDirs[i]));
        }
    }
    for (const std::string& name : params.ExcludeDirs) {
        // For a component the check mark has the last word. If ExcludeDirs holds "Docs" and a
        // component's folder is "DOCS", its box starts unchecked; once ticked, the folder is
        // installed although the settings name it, and if left unchecked the loop above has
        // already added it.
        if (!ContainsNoCase(params.ComponentDirs, name)) {
            excluded.push_back(UpperText(name));
        }
    }
    return excluded;
}

}  // namespace zirk
