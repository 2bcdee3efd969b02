/*
 * Runs a modal dialog for picking a folder by list, by drive or by typing. SelectDirectory creates
 * the form, lets Start fill it and then shows it. Each move to another folder goes through
 * ChangeDirectory, which sets current_ and refills both lists, the drive choice and the edit field
 * from it. OK passes through FormCloseQuery, which turns the typed text into a full path in
 * chosen_. Only after the dialog is gone does SelectDirectory create a missing folder and change
 * the caller's string.
 */
#include "ui/folder_dialog.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "core/paths.h"
#include "core/text.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/gdi.h"
#include "ui/lists.h"
#include "ui/message_dialog.h"

namespace zirk {

namespace {

// Both lengths are in design pixels and go through Form::Scale where they are used.
constexpr int kFolderItemHeight = 16;
constexpr int kIndent = 10;

// One row of the folder list: the path it opens and how it is drawn.
struct FolderItem {
    // The full path, not the name shown: OpenSelectedFolder hands it to ChangeDirectory as it is.
    std::string path;
    // The root is 0 and each further part of the path adds one; the folders inside the current one
    // lie one level deeper than it.
    int level = 0;
    bool open = false;  // on the way to the current folder (or the folder itself)
};

// The folder list draws each name indented by its level behind a small
// folder picture: open folders lead to the current one, closed ones lie in it.
class FolderList : public ListBox {
public:
    FolderList(Form& owner, const char* name);
    // The item data of each list row is an index into this vector, so the rows and the vector have
    // to be refilled together, as ChangeDirectory does.
    std::vector<FolderItem> items;

protected:
    // The first style sends the drawing of rows to DrawItem. The second keeps the height from the
    // layout, which the list would otherwise cut down to whole rows: 150 is not a multiple of 16.
    DWORD ExtraStyle() const override { return LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT; }
    void Build(const ControlRow& row, HWND parent) override {
        // The base class goes first, because the message below needs the window.
        ListBox::Build(row, parent);
        SendMessageW(handle_, LB_SETITEMHEIGHT, 0, owner_.Scale(kFolderItemHeight));
    }
    void DpiChanged(const RECT& placed) override {
        // An owner-drawn list of fixed row height keeps the height it was last told, so a new
        // density has to set it again.
        SendMessageW(handle_, LB_SETITEMHEIGHT, 0, owner_.Scale(kFolderItemHeight));
        ListBox::DpiChanged(placed);
    }
    bool DrawItem(const DRAWITEMSTRUCT& item) override;
};

// The picture is drawn on a 16-pixel grid scaled to the display.
void DrawFolderGlyph(HDC dc, int x, int y, bool open, const Form& form) {
    // Turns a grid position into a device point, with x and y as the glyph's top left corner.
    auto at = [&](int dx, int dy) { return POINT{x + form.Scale(dx), y + form.Scale(dy)}; };
    HBRUSH fill = SolidBrush(open ? Rgb(255, 255, 160) : Rgb(240, 200, 80));
    const int penWidth = form.Scale(1);
    // The stock pen is one pixel wide, so a thicker line needs a pen of its own. PS_INSIDEFRAME
    // keeps that line within the bounds of the rectangles.
    HPEN pen = penWidth == 1 ? static_cast<HPEN>(GetStockObject(BLACK_PEN))
                             : CreatePen(PS_SOLID | PS_INSIDEFRAME, penWidth, RGB(0, 0, 0));
    {
        // The inner block ends the selection of pen and brush before the pen is deleted below; a
        // pen still selected into a dc must not be deleted.
        SelectedObject selectedPen(dc, pen);
        SelectedObject selectedBrush(dc, fill);
        // Tab, then the body.
        const POINT tab[2] = {at(0, 2), at(6, 5)};
        const POINT body[2] = {at(0, 4), at(14, 13)};
        Rectangle(dc, tab[0].x, tab[0].y, tab[1].x, tab[1].y);
        Rectangle(dc, body[0].x, body[0].y, body[1].x, body[1].y);
        if (open) {
            // The front of an open folder is a slanted flap that reaches two grid units to the
            // right of the body.
            const std::array<POINT, 4> front{at(3, 7), at(16, 7), at(13, 12), at(0, 12)};
            Polygon(dc, front.data(), static_cast<int>(front.size()));
        }
    }
    // Stock objects are not deleted, so this repeats the test that chose the pen.
    if (penWidth != 1) {
        DeleteObject(pen);
    }
}

bool FolderList::DrawItem(const DRAWITEMSTRUCT& item) {
    // An empty list that has the focus asks for drawing with item -1; there is no row to look up.
    if (item.itemID == static_cast<UINT>(-1)) {
        return true;
    }
    // A negative item data value turns into a huge index here, so the one check below catches it
    // too.
    const auto index = static_cast<size_t>(ItemData(static_cast<int>(item.itemID)));
    if (index >= items.size()) {
        return true;
    }
    const FolderItem& folder = items[index];
    HDC dc = item.hDC;
    FillRect(dc, &item.rcItem, GetSysColorBrush(COLOR_WINDOW));
    // The sum is scaled as a whole, which rounds only once. Level 2 starts at 2 + 2 * 10 = 22
    // design pixels.
    const int x = item.rcItem.left + owner_.Scale(2 + folder.level * kIndent);
    DrawFolderGlyph(dc, x, item.rcItem.top + owner_.Scale(1), folder.open, owner_);

    const std::wstring text = Wide(Item(static_cast<int>(item.itemID)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    // The highlight covers the name only, not the picture or the rest of the row. It is the text
    // width plus 4 design pixels, 2 on each side.
    RECT back{x + owner_.Scale(20), item.rcItem.top, x + owner_.Scale(24) + extent.cx,
              item.rcItem.bottom};
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    if (selected) {
        FillRect(dc, &back, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT textRect = back;
    textRect.left += owner_.Scale(2);
    // DT_NOPREFIX shows an ampersand in a folder name as it is instead of underlining the next
    // letter.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The focus rectangle inverts what lies under it, so it comes after the background and the
    // text.
    if ((item.itemState & ODS_FOCUS) != 0) {
        DrawFocusRect(dc, &back);
    }
    return true;
}

// Defined ahead of the constructor and kRows, which both refer to it.
inline constexpr ControlKind kFolderListKind{"FolderList", &MakeControl<FolderList>};

FolderList::FolderList(Form& owner, const char* name) : ListBox(owner, name, kFolderListKind) {}

// FolderDialog declares its controls with these same name strings, so a renamed row needs the same
// change there. The button values are the modal results that FormCloseQuery and SelectDirectory
// test.
constexpr ControlRow kRows[] = {
    {.name = "DirLabel",
     .kind = kind::Label,
     .left = 8,
     .top = 6,
     .width = 120,
     .height = 13,
     .caption = "Имя каталога:"},
    {.name = "DirEdit", .kind = kind::Edit, .left = 8, .top = 22, .width = 329, .height = 21},
    {.name = "DirListLabel",
     .kind = kind::Label,
     .left = 8,
     .top = 52,
     .width = 120,
     .height = 13,
     .caption = "Каталоги:"},
    {.name = "DirList", .kind = kFolderListKind, .left = 8, .top = 68, .width = 213, .height = 150},
    {.name = "FileListLabel",
     .kind = kind::Label,
     .left = 232,
     .top = 52,
     .width = 105,
     .height = 13,
     .caption = "Файлы: (*.*)"},
    {.name = "FileList",
     .kind = kind::ListBox,
     .left = 232,
     .top = 68,
     .width = 105,
     .height = 108,
     .flags = kDisabled},
    {.name = "DriveLabel",
     .kind = kind::Label,
     .left = 232,
     .top = 181,
     .width = 105,
     .height = 13,
     .caption = "Диски:"},
    {.name = "DriveList",
     .kind = kind::ComboList,
     .left = 232,
     .top = 197,
     .width = 105,
     .height = 200},
    {.name = "OKButton",
     .kind = kind::Button,
     .left = 352,
     .top = 22,
     .width = 80,
     .height = 25,
     .caption = "OK",
     .flags = kDefault,
     .value = static_cast<int>(ModalResult::OK)},
    {.name = "CancelButton",
     .kind = kind::Button,
     .left = 352,
     .top = 54,
     .width = 80,
     .height = 25,
     .caption = "Отмена",
     .flags = kCancel,
     .value = static_cast<int>(ModalResult::Cancel)},
    {.name = "NetButton",
     .kind = kind::Button,
     .left = 352,
     .top = 86,
     .width = 80,
     .height = 25,
     .caption = "Сеть...",
     .flags = kHidden},
};

constexpr FormLayout kLayout{
    .name = "TFolderDialog",
    .caption = "Выбор каталога",
    .clientWidth = 440,
    .clientHeight = 228,
    .border = BorderStyle::Dialog,
    .borderIcons = kSystemMenu,
    .position = FormPosition::ScreenCenter,
    .controls = kRows,
};

// True for a drive path or a network path. Only the second character is tested for a drive, so
// "C:docs" counts as well.
bool IsAbsolute(std::string_view path) {
    return (path.size() >= 2 && path[1] == ':') || path.starts_with("\\\\");
}

struct Listing {
    // Bare names without the folder; ChangeDirectory joins the path on.
    std::vector<std::string> folders;
    std::vector<std::string> files;
};

// Visible entries of a folder, each group sorted without regard to case.
Listing ListFolder(std::string_view folder) {
    Listing listing;
    WIN32_FIND_DATAW entry;
    // The backslash goes in only where it is missing, so "C:\Work" is searched as "C:\Work\*".
    // FindExInfoBasic leaves out the short file names, which nothing here reads.
    HANDLE find = FindFirstFileExW(Wide(WithTrailingBackslash(folder) + "*").c_str(),
                                   FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        // A folder that cannot be read looks the same as an empty one, so ChangeDirectory still
        // enters it.
        return listing;
    }
    do {
        const std::wstring_view name = entry.cFileName;
        if (name == L"." || name == L".." ||
            (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0) {
            // In a do-while loop this jumps to the condition, so the search still moves on to the
            // next entry.
            continue;
        }
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            listing.folders.push_back(Narrow(name));
        } else {
            listing.files.push_back(Narrow(name));
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    // The upper-case forms serve only for comparing; the names keep their own case in the lists.
    const auto byName = [](const std::string& a, const std::string& b) {
        return UpperText(a) < UpperText(b);
    };
    std::sort(listing.folders.begin(), listing.folders.end(), byName);
    std::sort(listing.files.begin(), listing.files.end(), byName);
    return listing;
}

class FolderDialog : public Form {
public:
    explicit FolderDialog(const FolderDialogOptions& options) : Form(kLayout), options_(options) {
        // The handlers hold this, which is sound because the controls are members and end with the
        // dialog.
        DirList.OnDblClick = [this] { OpenSelectedFolder(); };
        DriveList.OnChange = [this] { DriveListChange(); };
        NetButton.OnClick = [this] { NetButtonClick(); };
    }

    Edit DirEdit{*this, "DirEdit"};
    FolderList DirList{*this, "DirList"};
    ListBox FileList{*this, "FileList"};
    ComboList DriveList{*this, "DriveList"};
    Button OKButton{*this, "OKButton"};
    Button NetButton{*this, "NetButton"};

    // Opens the dialog at folder, or at the current directory when folder is empty or missing. The
    // drives come first, since ChangeDirectory ends in SelectDrive, which searches the filled
    // drive list.
    void Start(const std::string& folder) {
        std::string start = folder.empty() ? std::string() : FullPath(folder);
        if (start.empty() || !DirectoryExists(start)) {
            start = FullPath(CurrentDirectory());
        }
        FillDrives();
        // The folder can vanish or a drive fail between the check above and this call, hence the
        // second try.
        if (!ChangeDirectory(start)) {
            ChangeDirectory(FullPath(CurrentDirectory()));
        }
        // If both tries fail, current_ is still empty and so is the field.
        DirEdit.SetText(current_);
    }

    const std::string& Chosen() const { return chosen_; }

protected:
    // The lowest bit of SM_NETWORK tells whether a network is present; without one the button
    // stays hidden, as its row has it.
    void FormCreate() override { NetButton.SetVisible((GetSystemMetrics(SM_NETWORK) & 1) != 0); }
    void FormShow() override { DirEdit.SetFocus(); }
    void FormKeyDown(unsigned short& key, unsigned shift) override {
        // Enter in the folder list opens the folder, as a double click does.
        if (key == VK_RETURN && shift == 0 && DirList.Focused() && DirList.ItemIndex() >= 0) {
            OpenSelectedFolder();
            // Clearing the key marks it as used, so that Enter does not also press the default OK
            // button.
            key = 0;
        }
    }
    bool FormCloseQuery() override;

private:
    bool ChangeDirectory(const std::string& path);
    void FillDrives();
    void SelectDrive();
    void OpenSelectedFolder();
    void DriveListChange();
    void NetButtonClick();

    FolderDialogOptions options_;
    // Empty until the first successful ChangeDirectory, and from then on the full path of a folder
    // that existed when it was entered.
    std::string current_;
    // Set only when FormCloseQuery accepts OK.
    std::string chosen_;
};

// Returns false before touching any state when the folder is missing, so a caller can stay where
// it was just by doing nothing.
bool FolderDialog::ChangeDirectory(const std::string& path) {
    QuietDriveErrors quiet;
    const std::string folder = FullPath(path);
    if (folder.empty() || !DirectoryExists(folder)) {
        return false;
    }
    current_ = folder;
    const Listing listing = ListFolder(folder);

    // The way from the root to the folder, then the folders in it.
    DirList.items.clear();
    // For "C:\Work\Docs" the root is "C:\" and the scan starts at 3. The rows are then "C:\" at
    // level 0, "C:\Work" at 1 and "C:\Work\Docs" at 2, with the folders inside it at 3.
    std::string root = folder.substr(0, std::min<size_t>(3, folder.size()));
    size_t from = 3;
    if (folder.starts_with("\\\\")) {
        // \\server\share is the root of a network path.
        size_t share = folder.find('\\', 2);
        // The first search ends behind the server name, the second behind the share name. For
        // "\\server\share\a" the root is "\\server\share" and from points at "a". When no second
        // backslash follows, the whole path is the root and the loop below does not run.
        share = share == std::string::npos ? std::string::npos : folder.find('\\', share + 1);
        root = folder.substr(0, share);
        from = share == std::string::npos ? folder.size() : share + 1;
    }
    DirList.items.push_back({root, 0, true});
    int level = 1;
    while (from < folder.size()) {
        size_t end = folder.find('\\', from);
        if (end == std::string::npos) {
            end = folder.size();
        }
        DirList.items.push_back({folder.substr(0, end), level++, true});
        // After the last part this is one past the end of the string, which the loop condition
        // allows for.
        from = end + 1;
    }
    // Taken before the subfolders are added, so it is the row of the current folder itself.
    const int currentIndex = static_cast<int>(DirList.items.size()) - 1;
    for (const std::string& name : listing.folders) {
        DirList.items.push_back({WithTrailingBackslash(folder) + name, level, false});
    }

    DirList.BeginUpdate();
    DirList.Clear();
    for (size_t i = 0; i < DirList.items.size(); ++i) {
        const FolderItem& item = DirList.items[i];
        // The root is shown whole, since nothing follows the last backslash of "C:\". Other rows
        // show only their last part.
        const std::string shown = i == 0 ? item.path : item.path.substr(item.path.rfind('\\') + 1);
        // The index travels as item data, so DrawItem and OpenSelectedFolder find the entry
        // without relying on the row's position.
        DirList.Add(shown, static_cast<std::intptr_t>(i));
    }
    DirList.SetItemIndex(currentIndex);
    DirList.EndUpdate();

    FileList.BeginUpdate();
    FileList.Clear();
    for (const std::string& name : listing.files) {
        FileList.Add(name);
    }
    FileList.EndUpdate();

    SelectDrive();
    DirEdit.SetText(current_);
    return true;
}

void FolderDialog::FillDrives() {
    QuietDriveErrors quiet;  // an empty card reader or CD drive shows no folders
    DriveList.Clear();
    const DWORD drives = GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        // Bit 0 stands for drive A, bit 1 for B and so on: a mask of 12 (bits 2 and 3) lists C and
        // D.
        if ((drives & (1u << letter)) == 0) {
            continue;
        }
        const char lower = static_cast<char>('a' + letter);
        const std::string root = std::string(1, static_cast<char>('A' + letter)) + ":\\";
        std::string text = std::string(1, lower) + ":";
        const UINT type = GetDriveTypeW(Wide(root).c_str());
        // Only drives that are always there are asked for their label:
        // asking a removable drive may spin it up or wait for a disk.
        if (type == DRIVE_FIXED || type == DRIVE_RAMDISK) {
            wchar_t label[MAX_PATH + 1] = L"";
            if (GetVolumeInformationW(Wide(root).c_str(), label, MAX_PATH + 1, nullptr, nullptr,
                                      nullptr, nullptr, 0) &&
                label[0] != L'\0') {
                text += " [" + Narrow(label) + "]";
            }
        }
        // The number 0 to 25 identifies the drive for SelectDrive and DriveListChange; the text
        // may carry a volume label and is only shown.
        DriveList.Add(text, letter);
    }
}

void FolderDialog::SelectDrive() {
    if (current_.size() < 2 || current_[1] != ':') {
        // A network path has no drive letter, so no drive is selected.
        DriveList.SetItemIndex(-1);
        return;
    }
    // Gives the same numbering as the item data: "D:\Work" leads to 'D' - 'A' = 3.
    const int letter = UpperAscii(current_.substr(0, 1))[0] - 'A';
    for (int i = 0; i < DriveList.Count(); ++i) {
        if (DriveList.ItemData(i) == letter) {
            DriveList.SetItemIndex(i);
            return;
        }
    }
}

void FolderDialog::OpenSelectedFolder() {
    const int index = DirList.ItemIndex();
    if (index < 0) {
        return;
    }
    const auto item = static_cast<size_t>(DirList.ItemData(index));
    if (item < DirList.items.size()) {
        // This has to be a copy: ChangeDirectory clears DirList.items before it has finished with
        // the path's folder, and a reference into the vector would be left dangling.
        const std::string path = DirList.items[item].path;
        if (!ChangeDirectory(path)) {
            MessageBeep(MB_ICONWARNING);
        }
    }
}

void FolderDialog::DriveListChange() {
    const int index = DriveList.ItemIndex();
    if (index < 0) {
        return;
    }
    const auto letter = static_cast<char>('A' + DriveList.ItemData(index));
    const std::string root = std::string(1, letter) + ":\\";
    // Keep the folder this drive showed last, like the system's own
    // current folder per drive.
    std::string target = root;
    if (!current_.empty() && UpperAscii(current_.substr(0, 1))[0] == letter) {
        target = current_;
    }
    if (!ChangeDirectory(target)) {
        // Not ready (no disk): stay where we were.
        MessageBeep(MB_ICONWARNING);
        // The failed change left current_ alone, so this moves the selection back from the drive
        // just picked to the one still shown.
        SelectDrive();
    }
}

void FolderDialog::NetButtonClick() {
    // Loaded on demand: most machines never press the button.
    HMODULE mpr = LoadLibraryW(L"mpr.dll");
    if (mpr == nullptr) {
        return;
    }
    using ConnectionDialog = DWORD(WINAPI*)(HWND, DWORD);
    auto* connect = reinterpret_cast<ConnectionDialog>(
        reinterpret_cast<void*>(GetProcAddress(mpr, "WNetConnectionDialog")));
    // Cancelling the system's dialog does not return NO_ERROR, and the drive list is then left as
    // it is.
    if (connect != nullptr && connect(Handle(), RESOURCETYPE_DISK) == NO_ERROR) {
        FillDrives();
        // FillDrives empties the list and with it the selection, which has to be set again.
        SelectDrive();
    }
    FreeLibrary(mpr);
}

// Only OK is checked; other results close the dialog at once. Returning false keeps it open for
// another try.
bool FolderDialog::FormCloseQuery() {
    if (GetModalResult() != ModalResult::OK) {
        return true;
    }
    const std::string typed = Trim(DirEdit.Text());
    std::string folder;
    if (!typed.empty()) {
        // A relative entry counts from the folder on show, not from the process's current
        // directory: "Docs" typed in "C:\Work" gives "C:\Work\Docs".
        folder = FullPath(IsAbsolute(typed) ? typed : WithTrailingBackslash(current_) + typed);
    }
    if (!DirectoryExists(folder)) {
        if (!options_.allowCreate) {
            if (!folder.empty()) {
                ChangeDirectory(folder);
            }
            MessageBeep(MB_ICONWARNING);
            return false;
        }
        // A missing folder gets here only with allowCreate. Without prompt it is accepted unasked,
        // and either way it is not created here: SelectDirectory does that if performCreate is
        // set.
        if (options_.prompt &&
            MessageDlg(std::string("Указанный каталог не существует. Создать его?"), mtConfirmation,
                       mbYes | mbNo) != ModalResult::Yes) {
            return false;
        }
    }
    chosen_ = folder;
    return true;
}

}  // namespace

// Returns false on cancel. The caller's folder changes only in the last step, so a cancel or an
// exception leaves it as it was.
bool SelectDirectory(std::string& folder, const FolderDialogOptions& options) {
    std::string chosen;
    {
        FolderDialog dialog(options);
        // The windows of the controls have to exist before Start fills them.
        dialog.Create();
        dialog.Start(folder);
        if (dialog.ShowModal() != ModalResult::OK) {
            return false;
        }
        // Chosen() refers to a string inside the dialog, which is destroyed at the end of this
        // block, so the text is copied out.
        chosen = dialog.Chosen();
    }
    if (options.performCreate && !DirectoryExists(chosen)) {
        if (chosen.empty()) {
            throw std::runtime_error(std::string("Указанный каталог нельзя создать"));
        }
        ForceDirectories(chosen);
    }
    folder = chosen;
    return true;
}

}  // namespace zirk
