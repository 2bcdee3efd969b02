/*
 * Turns the results of the setup functions into captions, colours, enabled states and focus, and
 * turns clicks and keys into calls on the shared state_. FormCreate begins: StartUp returns a view
 * that is either applied to the pages or leads to the end of the program. After that an action on
 * the directory or its results file changes state_ or the disk first, and the page is then redrawn
 * from a fresh WorkPageView. workShown_ remembers what that page last showed, and the click
 * handlers and the focus rule read it. ShowPage works on PageList and PageCount, so it does
 * nothing until ApplyStartUp has filled them.
 */
#include "setup/Unit1.h"

#include "common/files.h"
#include "core/exit_codes.h"
#include "core/text.h"
#include "forms/tform1_layout.h"
#include "setup/Unit3.h"
#include "setup/Unit4.h"
#include "setup/environment.h"
#include "setup/setup_settings.h"
#include "setup/startup.h"
#include "ui/application.h"
#include "ui/folder_dialog.h"
#include "ui/message_dialog.h"
#include "ui/open_file_dialog.h"

namespace zirk {

namespace {

// Kept leaves both the letters' colour and workShown_.ownerRed as an earlier state set them; Red
// and Black overwrite both.
enum class Tint { Kept, Red, Black };

// How the working-directory page shows each state of the directory. A
// missing caption keeps what the button shows: a directory that vanished
// leaves its buttons and its owner line as they were.
struct WorkPageLook {
    WorkState state;
    const char* status;  // Label12
    bool statusRed;
    const char* dirButton;   // Button13
    const char* fileButton;  // Button14, enabled whenever it gets a caption
    bool showOwner;          // StaticText4 gets the owner's name
    Tint ownerTint;          // StaticText4's letters
    bool samplesEnabled;     // Button12
    bool done;               // Button26 says "Готово" while the page shows, else "Выход"
};

// clang-format off
constexpr WorkPageLook kWorkPageLooks[] = {
    {.state = WorkState::NoDirectory,   .status = "\r\nПеред началом работы с задачником необходимо указать рабочий каталог.", .statusRed = true, .dirButton = nullptr, .fileButton = nullptr, .showOwner = false, .ownerTint = Tint::Kept, .samplesEnabled = false, .done = false},
    {.state = WorkState::NoResultsFile, .status = "\r\nРабочий каталог не содержит файла результатов.", .statusRed = true, .dirButton = "Сменить [F5]", .fileButton = "Создать [F6]", .showOwner = true, .ownerTint = Tint::Kept, .samplesEnabled = true, .done = false},
    {.state = WorkState::Damaged,       .status = "\r\nФайл результатов испорчен. Необходимо удалить его, после чего создать файл результатов заново.", .statusRed = true, .dirButton = "Сменить [F5]", .fileButton = "Удалить [F6]", .showOwner = true, .ownerTint = Tint::Red, .samplesEnabled = true, .done = false},
    {.state = WorkState::Ready,         .status = "\r\nРабочий каталог определен и содержит все необходимые компоненты.", .statusRed = false, .dirButton = "Сменить [F5]", .fileButton = "Удалить [F6]", .showOwner = true, .ownerTint = Tint::Black, .samplesEnabled = true, .done = true},
};
// clang-format on

const WorkPageLook& LookOf(WorkState state) {
    // The reference returned points into the static table, so callers may hold it as long as they
    // like.
    for (const WorkPageLook& look : kWorkPageLooks) {
        if (look.state == state) {
            return look;
        }
    }
    // A state without a row is shown as the first row, NoDirectory, so that row has to stay first.
    return kWorkPageLooks[0];
}

}  // namespace

// The lambdas hold this, so the form must stay at one address for as long as its controls can
// fire.
TForm1::TForm1() : Form(kTForm1Layout) {
    Button1.OnClick = [this] { Button1Click(); };
    Button24.OnClick = [this] { Button24Click(); };
    Button25.OnClick = [this] { Button25Click(); };
    Button26.OnClick = [this] { Button26Click(); };
    Button12.OnClick = [this] { Button12Click(); };
    Button13.OnClick = [this] { Button13Click(); };
    Button14.OnClick = [this] { Button14Click(); };
    // The button passes itself along because Button5Click compares the address of its argument
    // with Button33 before it acts.
    Button33.OnClick = [this] { Button5Click(Button33); };
    TabSheet3.OnEnter = [this] { TabSheet3Enter(); };
    TabSheet3.OnExit = [this] { TabSheet3Exit(); };
}

void TForm1::FormCreate() {
    Label21.SetCaption(std::string("Файл результатов Results.qrx:"));
    // The title first: the start's messages carry it.
    App().SetTitle("ZIRK-XL4 Setup");
    SetCaption(App().Title() + std::string(" - настройка задачника"));
    // The window passes itself as the SetupUser, so questions and messages raised during the start
    // go through AskYesNoCancel and ShowMessage, even though the window is not on screen yet.
    const StartUpView start = StartUp(state_, *this, GetModuleFilePath(), ProcessArguments());
    switch (start.Outcome) {
        case StartOutcome::GoOn:
            ApplyStartUp(start);
            return;
        // Guard and EndQuietly both break out to EndAtStart; only Guard tells the user why and
        // sets an exit code. GoOn returns before that point.
        case StartOutcome::Guard:
            MessageDlg(start.GuardMessage, mtError, mbOK);
            App().SetExitCode(kExitSetupStartFailed);
            break;
        case StartOutcome::EndQuietly:
            break;
    }
    EndAtStart();
}

// Fills both pages from the start's view and ends on the working-directory page. The order
// matters: captions and the page list first, then the environment, then the working directory, and
// ShowPage last, because it reads PageList and the page's caption.
void TForm1::ApplyStartUp(const StartUpView& start) {
    // at throws when the table has no entry for this environment, so the start must have filled
    // the table before it reports GoOn.
    const TEnvir& envir = state_.EnvirTable.at(kZirkEnvironment);
    TabSheet11.SetCaption(std::string("Настройка задачника для системы ") + envir.DisplayName);
    Label24.SetCaption(std::string("Исполняемый файл среды программирования ") + envir.DisplayName +
                       ":");
    // This page is not put into PageList, so ShowPage cannot reach it by number and
    // ActivePageNumber returns 0 while it is active.
    TabSheet11.SetTabVisible(false);
    PageList = {&TabSheet3};
    // Must equal PageList.size(): ShowPage and ActivePageNumber use it as the bound when they
    // index the list.
    PageCount = 1;
    for (const StartUpView::Environment& environment : start.Environments) {
        // Visibility comes before the view, since ApplyEnvironmentView gives Button33 the focus
        // only when the button is visible.
        Button33.SetVisible(environment.BrowseVisible);
        ApplyEnvironmentView(environment.Number, environment.View);
    }
    // ApplyWorkPage can hide this button but never shows it again, so a samples button hidden here
    // or there stays hidden for the rest of the run.
    Button12.SetVisible(start.SamplesVisible);
    ApplyWorkPage(start.WorkPage);
    for (TabSheet* page : PageList) {
        page->SetTabVisible(false);
    }
    // Whatever page an environment view made active above, this makes the working-directory page
    // active. Through PageControl1Change it also refreshes that page once more and places the
    // focus.
    ShowPage(1);
}

void TForm1::EndAtStart() {
    // Terminate before Run shows anything: the window never appears, and
    // FormClose (the save) never runs.
    App().Terminate();
}

// An optional field that is not set leaves its control as it is, while the status text and its
// colour are written on each call. Numbers other than kZirkEnvironment are ignored, because the
// controls here belong to that one environment.
void TForm1::ApplyEnvironmentView(int envNumber, const EnvironmentView& view) {
    if (envNumber != kZirkEnvironment) {
        return;
    }
    if (view.BrowseCaption) {
        Button33.SetCaption(*view.BrowseCaption);
    }
    if (view.PathText) {
        StaticText8.SetCaption(*view.PathText);
    }
    StaticText9.SetCaption(view.Status.Text);
    StaticText9.SetRed(view.Status.Red);
    // Read before the switch below, so this focus change concerns only a page that was already
    // showing; the switch sets the focus itself.
    const bool pageShowing = PageControl1.ActivePage() == &TabSheet11;
    if (pageShowing && Button33.Visible()) {
        Button33.SetFocus();
    }
    if (view.ShowEnvironmentPage && PageControl1.ActivePage() == &TabSheet3) {
        PageControl1.SetActivePage(TabSheet11);
        if (Button33.Visible()) {
            Button33.SetFocus();
        }
    }
}

// Pages count from 1 so that 0 can mean a page outside PageList. Button24Click and Button25Click
// both do nothing on 0.
int TForm1::ActivePageNumber() const {
    for (int i = 0; i < PageCount; ++i) {
        if (PageList[static_cast<size_t>(i)] == PageControl1.ActivePage()) {
            return i + 1;
        }
    }
    return 0;
}

// The one way to change pages by number. Numbers outside 1 to PageCount are ignored, which also
// covers the time before the list is filled: with PageCount 0 no number passes.
void TForm1::ShowPage(int n) {
    if (n < 1 || n > PageCount) {
        return;
    }
    TabSheet& page = *PageList[static_cast<size_t>(n - 1)];
    Panel7.SetCaption(page.Caption());
    PageControl1.SetActivePage(page);
    // With a single page, n and PageCount are both 1, so Back and Next are both disabled; F3 and
    // F4 test the same enabled states.
    Button24.SetEnabled(n != 1);
    Button25.SetEnabled(n != PageCount);
    // Called directly so that the new page's content, its focus and the caption of Button26 are
    // brought up to date as part of the switch.
    PageControl1Change();
}

void TForm1::PageControl1Change() {
    // The reset has to come first: EnterWorkPage may replace it with "Готово" when the directory
    // is ready, and on the environment's page "Выход" stays.
    Button26.SetCaption(std::string("Выход"));
    TabSheet* active = PageControl1.ActivePage();
    if (active == &TabSheet3) {
        EnterWorkPage();
        return;
    }
    // Entries without a page, or not present, keep their old status. Nothing is refreshed unless
    // the environment's page is the active one.
    for (auto& [number, envir] : state_.EnvirTable) {
        if (envir.HasPage && envir.Present && active == &TabSheet11) {
            ApplyEnvironmentView(number, RefreshEnvironmentStatus(state_, number));
        }
    }
}

// Refreshes first, because the focus rule below depends on the button state and the owner that the
// refresh leaves behind.
void TForm1::EnterWorkPage() {
    RefreshWorkPage();
    if (Button14.Enabled()) {
        // A black, non-empty owner sends the focus to the directory button; an empty or red one
        // sends it to the results file button. Red outlives the damaged file: deleting it leads to
        // NoResultsFile, whose tint is Kept, so ownerRed stays true and the focus goes to
        // "Создать" until a Ready refresh turns the owner black.
        const bool named = !workShown_.owner.empty() && !workShown_.ownerRed;
        if (named) {
            Button13.SetFocus();
        } else {
            Button14.SetFocus();
        }
    } else {
        // ApplyWorkPage only ever enables Button14, so a disabled one means that no refresh has
        // found a directory yet and choosing one is the next step.
        Button13.SetFocus();
    }
}

// Shows the directory as it is now but never binds it, so merely entering the page does not stamp
// the results file.
void TForm1::RefreshWorkPage() {
    ApplyWorkPage(RefreshWorkDirectory(state_));
}

void TForm1::RefreshWorkPageAfterAct() {
    // The view is taken before the binding, since its state decides whether to bind at all. The
    // same view is then shown, so anything the binding changes appears at the next refresh.
    const WorkPageView page = RefreshWorkDirectory(state_);
    if (page.Work.State == WorkState::Ready) {
        BindWorkDirectory(state_);
    }
    ApplyWorkPage(page);
}

// Applies the samples and templates parts first and then the row of kWorkPageLooks for the
// directory's state. It updates workShown_ together with the controls, so that later clicks and
// focus choices agree with what the user reads.
void TForm1::ApplyWorkPage(const WorkPageView& page) {
    if (page.Samples.Hide) {
        Button12.SetVisible(false);
    } else {
        Button12.SetEnabled(page.Samples.Enabled);
        if (page.Samples.Caption) {
            Button12.SetCaption(*page.Samples.Caption);
        }
    }
    GroupBox2.SetVisible(page.Templates.Visible);
    Button20.SetEnabled(page.Templates.AddEnabled);

    const WorkPageLook& look = LookOf(page.Work.State);
    // Coming after the samples part, this has the last word on Button12: in NoDirectory the button
    // is disabled whatever page.Samples.Enabled said.
    Button12.SetEnabled(look.samplesEnabled);
    Edit6.SetCaption(page.Work.Shown);
    Button13.SetEnabled(true);
    if (look.dirButton != nullptr) {
        // Never set back to false: when the directory later vanishes, the caption "Сменить" stays
        // too, and the flag has to match it.
        workShown_.changeDirectory = true;
        Button13.SetCaption(std::string(look.dirButton));
    }
    if (look.fileButton != nullptr) {
        // Caption and action are set together. Of the three states that give a caption,
        // NoResultsFile yields true with "Создать"; Damaged and Ready yield false with "Удалить".
        workShown_.createFile = look.state == WorkState::NoResultsFile;
        Button14.SetEnabled(true);
        Button14.SetCaption(std::string(look.fileButton));
    }
    if (look.showOwner) {
        workShown_.owner = page.Work.Owner;
        StaticText4.SetCaption(page.Work.Owner);
    }
    if (look.ownerTint != Tint::Kept) {
        workShown_.ownerRed = look.ownerTint == Tint::Red;
        StaticText4.SetRed(workShown_.ownerRed);
    }
    // Kept for TabSheet3Enter, which chooses the caption of Button26 without a new refresh.
    workShown_.statusRed = look.statusRed;
    Label12.SetRed(look.statusRed);
    Label12.SetCaption(std::string(look.status));
    // "Выход" suits either page and is set at once, but "Готово" only while this page is active;
    // on another page the caption is left alone.
    if (!look.done) {
        Button26.SetCaption(std::string("Выход"));
    } else if (PageControl1.ActivePage() == &TabSheet3) {
        Button26.SetCaption(std::string("Готово"));
    }
}

void TForm1::TabSheet3Enter() {
    // Ready is the only row whose status is not red and also the only one with done set, so this
    // gives the same caption as ApplyWorkPage.
    Button26.SetCaption(workShown_.statusRed ? std::string("Выход") : std::string("Готово"));
}

void TForm1::TabSheet3Exit() {
    Button26.SetCaption(std::string("Выход"));
}

void TForm1::Button1Click() {
    if (auto* about = App().FindForm<TForm3>()) {
        about->ShowModal();
    }
}

void TForm1::Button24Click() {
    if (PageCount <= 1) {
        return;
    }
    const int active = ActivePageNumber();
    if (active >= 2) {
        ShowPage(active - 1);
    }
}

void TForm1::Button25Click() {
    const int active = ActivePageNumber();
    if (active >= 1 && active <= PageCount - 1) {
        ShowPage(active + 1);
    }
}

void TForm1::Button26Click() {
    Close();
}

// Escape, Alt+F4 and Button26 all end in Close, so the settings are saved here in one place
// whichever way the user leaves.
void TForm1::FormClose(CloseAction& /*action*/) {
    SaveSettings(state_, *this);
}

void TForm1::FormKeyDown(unsigned short& key, unsigned shift) {
    const bool workPage = PageControl1.ActivePage() == &TabSheet3;
    // Keeps the function keys to what the mouse could do: a hidden or disabled button is passed
    // over.
    auto press = [](Button& button) {
        if (button.Visible() && button.Enabled()) {
            button.Click();
        }
    };
    switch (key) {
        case VK_ESCAPE:
            Button26Click();
            break;
        case VK_F1:
            Button1Click();
            break;
        case VK_F2:
            // Jumps between the ends: from the last page to the first, from anywhere else to the
            // last. With one page both ways lead to ShowPage(1), which refreshes it. The count is
            // tested first because back() must not be called on an empty list.
            if (PageCount > 0 && PageControl1.ActivePage() == PageList.back()) {
                ShowPage(1);
            } else {
                ShowPage(PageCount);
            }
            break;
        case VK_F3:
            if (Button24.Enabled()) {
                Button24Click();
            }
            break;
        case VK_F4:
            if ((shift & kAlt) != 0) {
                Button26Click();
                // Handled here: the system must not close the window again.
                key = 0;
            } else if (Button25.Enabled()) {
                Button25Click();
            }
            break;
        case VK_F5:
            if (workPage) {
                press(Button13);
            }
            break;
        case VK_F6:
            if (workPage) {
                press(Button14);
            }
            break;
        case VK_F7:
            if (workPage) {
                press(Button12);
            }
            break;
        default:
            break;
    }
}

void TForm1::Button12Click() {
    AddSamples(state_, *this);
}

void TForm1::Button13Click() {
    // The string is both the dialog's starting folder and, after a confirmed choice, the answer. A
    // cancelled dialog returns before state_ or the page is touched.
    std::string folder = FolderToChooseFrom(state_, workShown_.changeDirectory);
    FolderDialogOptions options;
    options.allowCreate = true;
    options.prompt = true;
    options.performCreate = true;
    if (!SelectDirectory(folder, options)) {
        return;
    }
    // An accepted folder is refreshed and, if it already holds a good results file, bound at once;
    // a refused one leaves the page as it was.
    if (TakeChosenWorkDirectory(state_, folder)) {
        RefreshWorkPageAfterAct();
    } else {
        MessageDlg(std::string("Каталог \"") + folder + std::string("\" нельзя создать."), mtError,
                   mbOK);
    }
}

void TForm1::Button14Click() {
    if (!state_.WorkDirectory.empty()) {
        // Follows the flag set along with the caption rather than the disk, so the act is the one
        // the button announced even if the file has come or gone since the last refresh.
        if (workShown_.createFile) {
            TForm4* dialog = App().FindForm<TForm4>();
            if (dialog == nullptr) {
                return;
            }
            // A name leads to creation, a binding refresh and a return. A cancelled dialog gives
            // nullopt and falls through to the plain refresh at the end.
            const std::optional<std::string> owner = dialog->AskOwnerName(OwnerToSuggest(state_));
            if (owner) {
                // A failure goes to the default handler; the page then
                // stays as it was until its next refresh.
                CreateWorkResultsFile(state_, *owner);
                RefreshWorkPageAfterAct();
                return;
            }
        } else if (MessageDlg(
                       std::string("Удалить файл результатов Results.qrx из рабочего каталога?"),
                       mtConfirmation, mbYes | mbNo) == ModalResult::Yes) {
            if (!DeleteWorkResultsFile(state_)) {
                MessageDlg(
                    std::string("Файл результатов Results.qrx удалить не удалось.\r\nВозможно, он "
                                "заблокирован одним из работающих приложений.\r\nПопытайтесь "
                                "удалить этот файл самостоятельно."),
                    mtError, mbOK);
            }
        }
    }
    // Reached without a working directory, after a cancelled name and after the deletion question
    // whatever its answer or result. The directory is read again but not bound.
    RefreshWorkPage();
}

void TForm1::Button5Click(Control& sender) {
    if (&sender != &Button33) {
        ShowMessage(SetupMessageKind::Plain, "Error: ButtonBrowse");
        return;
    }
    // Gives nothing while an executable is known. TakeChosenExecutable empties the path of a file
    // it rejects, so the user can browse again after a wrong choice.
    const std::optional<ExecutableDialog> dialog = BeginBrowse(state_, kZirkEnvironment);
    if (!dialog) {
        return;
    }
    const std::optional<std::string> file = ChooseFileToOpen(
        Handle(), {dialog->InitialDir, dialog->Title, dialog->Filter, dialog->DefaultExt});
    if (!file) {
        return;
    }
    ApplyEnvironmentView(kZirkEnvironment, TakeChosenExecutable(state_, kZirkEnvironment, *file));
}

SetupAnswer TForm1::AskYesNoCancel(const std::string& text) {
    switch (MessageDlg(text, mtConfirmation, mbYes | mbNo | mbCancel)) {
        case ModalResult::Yes:
            return SetupAnswer::Yes;
        case ModalResult::No:
            return SetupAnswer::No;
        // Any result other than Yes or No counts as Cancel, so the caller never takes an unclear
        // answer for consent.
        default:
            return SetupAnswer::Cancel;
    }
}

void TForm1::ShowMessage(SetupMessageKind kind, const std::string& text) {
    switch (kind) {
        case SetupMessageKind::Information:
            MessageDlg(text, mtInformation, mbOK);
            break;
        case SetupMessageKind::Error:
            MessageDlg(text, mtError, mbOK);
            break;
        case SetupMessageKind::Plain:
            // The simple message: the application's title, no icon, OK.
            MessageBoxW(Handle(), Wide(text).c_str(), Wide(App().Title()).c_str(), MB_OK);
            break;
    }
}

void TForm1::ProcessMessages() {
    App().ProcessMessages();
}

}  // namespace zirk
