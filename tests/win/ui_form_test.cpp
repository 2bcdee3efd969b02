// Forms built from layout tables, read back through Win32 and compared with
// their tables; modal showing; keys; the default error handler; timers.
#include <gtest/gtest.h>

#include <stdexcept>

#include "forms/tform1_layout.h"
#include "forms/tform3_layout.h"
#include "forms/tform4_layout.h"
#include "forms/tinstf1_layout.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/message_dialog.h"
#include "ui_support.h"

namespace zirk {
namespace {

using test::Children;
using test::ClassOf;
using test::FontOf;
using test::PumpUntil;
using test::TextOf;
using test::WhenShown;

// Builds windows from constant layout tables, then reads their styles, places, texts and fonts
// back through Win32 and compares them with the rows they came from. Most tests use the sample
// form, whose members bind by name to rows and whose handlers count events; the modal form adds
// buttons with results and a close query that can refuse. Most input is posted, so it takes effect
// only while a pump or a modal loop runs, and the tests then wait for a counter or the focus to
// change. A responder for a window class has to exist before the call that opens the window,
// because ShowModal returns only when the form is left.
constexpr ControlRow kSampleRows[] = {
    {"Panel1", kind::Panel, 0, 0, 0, 41, "Заголовок", {"Arial", 19}, color::Default, kAlignTop},
    {"Label1",
     kind::Label,
     20,
     50,
     300,
     32,
     "Zirk Studio && Exerlo",
     {"Arial", 27, kBold | kItalic, Rgb(0, 0, 192)},
     color::Default,
     kTransparent},
    {"Label5",
     kind::Label,
     20,
     90,
     10,
     10,
     "Система будет установлена в следующем каталоге:",
     {},
     color::Default,
     kAutoSize},
    {"Edit1",
     kind::Edit,
     312,
     87,
     217,
     21,
     "C:\\ZIRK",
     {},
     color::Default,
     kFocused,
     nullptr,
     0,
     25},
    {"StaticText1",
     kind::StaticText,
     20,
     120,
     400,
     30,
     "\r\nРабочий каталог не определён",
     {},
     color::Default,
     kSunken},
    {"Bevel1", kind::Bevel, 8, 160, 616, 9, "", {}, color::Default, kShapeBottomLine},
    {"Button4", kind::Button, 424, 180, 89, 25, "Установка", {}, color::Default, kDefault},
    {"Button5", kind::Button, 528, 180, 89, 25, "Выход", {}, color::Default, kCancel},
    {"Button6",
     kind::Button,
     15,
     180,
     178,
     25,
     "Описание системы",
     {},
     color::Default,
     kHidden,
     nullptr,
     1},
    {"Panel8", kind::Panel, 0, 0, 0, 41, "", {}, color::Default, kAlignBottom},
    {"Button24",
     kind::SpeedButton,
     250,
     8,
     100,
     25,
     "< Назад [F3]",
     {},
     color::Default,
     kDisabled,
     "Panel8"},
    {"Timer1", kind::Timer, 0, 0, 0, 0, "", {}, color::Default, 0, nullptr, 0, 30},
};

// Rows that name no font take the form's font of 11 pixels. The last number of a row depends on
// its kind: the 25 of Edit1 comes back as its text limit, the 30 of Timer1 as its interval.
constexpr FormLayout kSampleLayout{
    .name = "TSampleForm",
    .caption = "Проба - окно",
    .clientWidth = 632,
    .clientHeight = 272,
    .border = BorderStyle::Dialog,
    .borderIcons = kSystemMenu,
    .position = FormPosition::ScreenCenter,
    .font = {"MS Sans Serif", 11},
    .keyPreview = true,
    .controls = kSampleRows,
};

// Each member is tied to the row of the same name, so renaming a row or changing its kind means
// changing the member too. The counters are public for the tests to read.
class SampleForm : public Form {
public:
    // The members are constructed before this body runs, so handlers can be set while no window
    // exists yet.
    SampleForm() : Form(kSampleLayout) {
        Button4.OnClick = [this] { ++installClicks; };
        Button5.OnClick = [this] { ++exitClicks; };
        Timer1.OnTimer = [this] { ++ticks; };
    }
    Label Label1{*this, "Label1"};
    Edit Edit1{*this, "Edit1"};
    StaticText StaticText1{*this, "StaticText1"};
    Button Button4{*this, "Button4"};
    Button Button5{*this, "Button5"};
    SpeedButton Button24{*this, "Button24"};
    Timer Timer1{*this, "Timer1"};

    int installClicks = 0;
    int exitClicks = 0;
    int ticks = 0;
    int created = 0;
    std::vector<unsigned short> keysDown;
    std::string keysPressed;
    // The key code that FormKeyDown claims; 0 claims none.
    unsigned short swallow = 0;

protected:
    void FormCreate() override { ++created; }
    // The key is recorded before it is compared, so a claimed key still shows up in keysDown.
    // Writing 0 back through the reference is how a form stops a key from going further.
    void FormKeyDown(unsigned short& key, unsigned /*shift*/) override {
        keysDown.push_back(key);
        if (key == swallow) {
            key = 0;
        }
    }
    void FormKeyPress(char& key) override { keysPressed += key; }
};

TEST(Form, BuiltFromItsTable) {
    SampleForm form;
    form.Create();
    HWND window = form.Handle();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(form.created, 1);
    EXPECT_EQ(ClassOf(window), L"TSampleForm");
    EXPECT_EQ(TextOf(window), std::string("Проба - окно"));
    RECT client;
    GetClientRect(window, &client);
    // Pixels are compared with the table's numbers unscaled, which holds only when the form is
    // built at the design density of 96.
    EXPECT_EQ(client.right, 632);
    EXPECT_EQ(client.bottom, 272);
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    RECT frame;
    GetWindowRect(window, &frame);
    // Halving rounds down, so the two centres may differ by one pixel. On a screen 1920 wide, a
    // frame of 637 placed at 641 ends at 1278, and its centre comes out as 959 against 960.
    EXPECT_NEAR((frame.left + frame.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);

    const struct {
        const char* name;
        const wchar_t* windowClass;
    } classes[] = {
        {"Panel1", L"TPanel"},  {"Label1", L"Static"},         {"Label5", L"Static"},
        {"Edit1", L"Edit"},     {"StaticText1", L"Static"},    {"Bevel1", L"TBevel"},
        {"Button4", L"Button"}, {"Button5", L"Button"},        {"Button6", L"Button"},
        {"Panel8", L"TPanel"},  {"Button24", L"TSpeedButton"},
    };
    for (const auto& expected : classes) {
        Control* control = form.FindControl(expected.name);
        // The assertion ends the test here, since the next line would follow a null pointer.
        ASSERT_NE(control, nullptr) << expected.name;
        EXPECT_EQ(ClassOf(control->Handle()), expected.windowClass) << expected.name;
    }
    // Places and texts as the table has them (docked and self-sizing ones aside).
    for (const ControlRow& row : kSampleRows) {
        Control* control = form.FindControl(row.name);
        // A control without a window has no place to read. Docked and self-sizing rows get
        // computed bounds: Panel1 has width 0 in its row but becomes 632 wide.
        if (control->Handle() == nullptr || (row.flags & (kAlignTop | kAlignBottom | kAutoSize))) {
            continue;
        }
        // Places are relative to the direct parent, so the 250, 8 of Button24 is counted from the
        // corner of Panel8 and not from the form's.
        const RECT rect = RectInParent(control->Handle());
        EXPECT_EQ(rect.left, row.left) << row.name;
        EXPECT_EQ(rect.top, row.top) << row.name;
        EXPECT_EQ(rect.right - rect.left, row.width) << row.name;
        EXPECT_EQ(rect.bottom - rect.top, row.height) << row.name;
        // The window's text and the control's own caption are checked separately, as either could
        // drift from the other. Label1 returns its doubled ampersand from both, just as the table
        // has it.
        EXPECT_EQ(TextOf(control->Handle()), std::string(row.caption)) << row.name;
        EXPECT_EQ(control->Caption(), std::string(row.caption)) << row.name;
        EXPECT_EQ(GetParent(control->Handle()),
                  row.parent ? form.FindControl(row.parent)->Handle() : window)
            << row.name;
        EXPECT_EQ(control->Tag(), row.tag);
    }
    // Fonts: by name, pixel height and always Cyrillic; inherited when the row names none.
    const LOGFONTW title = FontOf(form.Label1.Handle());
    EXPECT_STREQ(title.lfFaceName, L"Arial");
    // A negative height asks Windows for the character height without internal leading, so the
    // table's 27 becomes -27.
    EXPECT_EQ(title.lfHeight, -27);
    EXPECT_EQ(title.lfWeight, FW_BOLD);
    EXPECT_TRUE(title.lfItalic);
    EXPECT_EQ(title.lfCharSet, RUSSIAN_CHARSET);
    const LOGFONTW plain = FontOf(form.Edit1.Handle());
    EXPECT_STREQ(plain.lfFaceName, L"MS Sans Serif");
    EXPECT_EQ(plain.lfHeight, -11);
    EXPECT_EQ(plain.lfCharSet, RUSSIAN_CHARSET);
    // Button24 lies on Panel8, which names no font either, so the form's 11 pixels must reach it
    // through the panel.
    EXPECT_EQ(FontOf(form.Button24.Handle()).lfHeight, -11);
    EXPECT_EQ(form.Label1.FontColor(), Rgb(0, 0, 192));

    // Docked panels take the full width at the top and the bottom.
    const RECT top = RectInParent(form.FindControl("Panel1")->Handle());
    EXPECT_EQ(top.left, 0);
    EXPECT_EQ(top.top, 0);
    EXPECT_EQ(top.right, 632);
    EXPECT_EQ(top.bottom, 41);
    const RECT bottom = RectInParent(form.FindControl("Panel8")->Handle());
    EXPECT_EQ(bottom.top, 272 - 41);
    EXPECT_EQ(bottom.right, 632);
    // A self-sizing label is as wide as its text, which is longer than its row says.
    auto& label5 = form.ControlAs<Label>("Label5");
    // The row says 10, so a width above 150 can only come from measuring the text. The shorter
    // caption set next must shrink the label again, which shows that it is refitted at each change
    // and not just at creation.
    EXPECT_GT(label5.Width(), 150);
    const int oldWidth = label5.Width();
    label5.SetCaption(std::string("Каталог:"));
    EXPECT_LT(label5.Width(), oldWidth);

    EXPECT_EQ(SendMessageW(form.Edit1.Handle(), EM_GETLIMITTEXT, 0, 0), 25);
    // The low four bits of a button's style hold its type, which is a number and not a set of
    // flags, so it is masked out and compared whole.
    EXPECT_EQ(GetWindowLongPtrW(form.Button4.Handle(), GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
    EXPECT_EQ(form.DefaultButton(), &form.Button4);
    EXPECT_EQ(form.CancelButton(), &form.Button5);
    EXPECT_FALSE(form.ControlAs<Button>("Button6").Visible());
    EXPECT_EQ(form.ControlAs<Button>("Button6").Tag(), 1);
    EXPECT_FALSE(form.Button24.Enabled());
    EXPECT_TRUE(GetWindowLongPtrW(form.StaticText1.Handle(), GWL_STYLE) & SS_SUNKEN);
    // The lookup checks the kind as well as the name: a row of another kind and a name with no row
    // both raise logic_error.
    EXPECT_THROW(form.ControlAs<Edit>("Button4"), std::logic_error);
    EXPECT_THROW(form.ControlAs<Label>("Nothing"), std::logic_error);
}

// A member of the wrong kind, or one without a row, is reported by Create. The constructors run
// outside EXPECT_THROW, so an exception from them would fail the test.
TEST(Form, TableAndMembersMustAgree) {
    class WrongKind : public Form {
    public:
        WrongKind() : Form(kSampleLayout) {}
        Label Button4{*this, "Button4"};
    };
    WrongKind wrongKind;
    EXPECT_THROW(wrongKind.Create(), std::logic_error);

    class NotInTable : public Form {
    public:
        NotInTable() : Form(kSampleLayout) {}
        Button Button9{*this, "Button9"};
    };
    NotInTable notInTable;
    EXPECT_THROW(notInTable.Create(), std::logic_error);
}

TEST(Form, StatusColourIsState) {
    SampleForm form;
    form.Create();
    form.StaticText1.SetRed(true);
    EXPECT_TRUE(form.StaticText1.Red());
    EXPECT_EQ(form.StaticText1.FontColor(), color::Red);
    form.StaticText1.SetRed(false);
    EXPECT_FALSE(form.StaticText1.Red());
    EXPECT_EQ(form.StaticText1.FontColor(), color::Black);
    // The colour is what the control paints with.
    HDC dc = GetDC(form.StaticText1.Handle());
    form.StaticText1.SetRed(true);
    // Windows asks a static control's parent for its colours with this message before the control
    // paints. Sending it by hand with a borrowed device context leaves the chosen colour there to
    // be read, without any painting. It must be read before the context is released.
    SendMessageW(form.Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(form.StaticText1.Handle()));
    EXPECT_EQ(GetTextColor(dc), RGB(255, 0, 0));
    ReleaseDC(form.StaticText1.Handle(), dc);
}

TEST(Form, EnterClicksTheDefaultButtonAndEscTheCancelButton) {
    SampleForm form;
    form.Create();
    form.Show();
    // Keys are posted to the edit as if it had the focus, so the test goes on only once the focus
    // has arrived.
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == form.Edit1.Handle(); }));
    test::PostKey(form.Edit1.Handle(), VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return form.installClicks == 1; }));
    test::PostKey(form.Edit1.Handle(), VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return form.exitClicks == 1; }));
    // A disabled default button is not clicked.
    form.Button4.SetEnabled(false);
    test::PostKey(form.Edit1.Handle(), VK_RETURN);
    // Nothing is expected to happen, so there is no condition to wait for; a fixed time gives the
    // key its chance to be handled.
    test::Pump(100);
    EXPECT_EQ(form.installClicks, 1);
    // Enter on a focused button clicks that button.
    form.Button4.SetEnabled(true);
    form.Button5.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == form.Button5.Handle(); }));
    test::PostKey(form.Button5.Handle(), VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return form.exitClicks == 2; }));
    // The click went to Button5, whose count rose to 2, and the default button got none although
    // it is enabled again.
    EXPECT_EQ(form.installClicks, 1);
    // The focused button looks like the default one meanwhile.
    auto looksDefault = [](const Button& button) {
        return (GetWindowLongPtrW(button.Handle(), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
    };
    EXPECT_TRUE(looksDefault(form.Button5));
    EXPECT_FALSE(looksDefault(form.Button4));
    // Tab moves to the next control; off the buttons, the default one looks so again.
    form.Edit1.SetFocus();
    test::Pump(50);
    EXPECT_TRUE(looksDefault(form.Button4));
    EXPECT_FALSE(looksDefault(form.Button5));
    test::PostKey(form.Edit1.Handle(), VK_TAB);
    // Button4 is the next row that takes the focus; StaticText1 and Bevel1 lie between and are
    // passed over.
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == form.Button4.Handle(); }));
}

TEST(Form, KeyPreviewSeesKeysBeforeTheControl) {
    SampleForm form;
    form.Create();
    form.Show();
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == form.Edit1.Handle(); }));
    form.Edit1.SetText("");
    // F5 yields no character and the posted WM_CHAR has no key press before it, so each of the two
    // hooks sees exactly one of them: keysDown holds just F5 and keysPressed just "a".
    test::PostKey(form.Edit1.Handle(), VK_F5);
    PostMessageW(form.Edit1.Handle(), WM_CHAR, 'a', 1);
    ASSERT_TRUE(PumpUntil([&] { return form.keysPressed == "a"; }));
    EXPECT_EQ(form.keysDown, std::vector<unsigned short>{VK_F5});
    EXPECT_EQ(form.Edit1.Text(), "a");
    // A key set to 0 by the form goes no further: no character reaches the edit.
    form.swallow = 'B';
    // Unclaimed, this key press would be translated into a character and the edit's text would
    // grow. FormKeyDown sets it to 0, so the text stays "a".
    test::PostKey(form.Edit1.Handle(), 'B');
    test::Pump(100);
    EXPECT_EQ(form.Edit1.Text(), "a");
    // A letter beyond ASCII is nothing the forms look at: it goes on to
    // the control unclaimed.
    PostMessageW(form.Edit1.Handle(), WM_CHAR, 0x0416, 1);  // Ж
    // FormKeyPress takes a single char, which cannot hold this letter, so keysPressed is unchanged
    // while the edit receives it.
    ASSERT_TRUE(PumpUntil([&] { return form.Edit1.Text() == "aЖ"; }));
    EXPECT_EQ(form.keysPressed, "a");
}

TEST(Form, EscWithoutCancelButtonReachesKeyPressAsCharacter27) {
    // A local class cannot use its function's automatic variables, so the tables that EscForm is
    // built from are static.
    static constexpr ControlRow rows[] = {
        {"Edit1", kind::Edit, 10, 10, 100, 21, "", {}, color::Default, kFocused},
    };
    static constexpr FormLayout layout{.name = "TEscForm",
                                       .caption = "",
                                       .clientWidth = 200,
                                       .clientHeight = 100,
                                       .keyPreview = true,
                                       .controls = rows};
    class EscForm : public Form {
    public:
        EscForm() : Form(layout) {}
        std::string pressed;

    protected:
        void FormKeyPress(char& key) override { pressed += key; }
    } form;
    form.Create();
    form.Show();
    HWND edit = form.FindControl("Edit1")->Handle();
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
    test::PostKey(edit, VK_ESCAPE);
    // With no cancel button in the table, nothing uses up Esc as a click, and it arrives at the
    // form as an ordinary character.
    EXPECT_TRUE(PumpUntil([&] { return form.pressed == "\x1b"; }));
}

// A dialog that can be left in several ways. Button1 and Button2 carry a modal result as the last
// value of their rows, so a click on them ends ShowModal without a handler. Button3 carries none:
// its click only runs its handler and the form stays open.
class ModalForm : public Form {
public:
    static constexpr ControlRow kRows[] = {
        {"Edit1", kind::Edit, 10, 10, 100, 21, "", {}, color::Default, kFocused},
        {"Button1",
         kind::Button,
         10,
         50,
         75,
         25,
         "OK",
         {},
         color::Default,
         kDefault,
         nullptr,
         0,
         static_cast<int>(ModalResult::OK)},
        {"Button2",
         kind::Button,
         100,
         50,
         75,
         25,
         "Отмена",
         {},
         color::Default,
         kCancel,
         nullptr,
         0,
         static_cast<int>(ModalResult::Cancel)},
        {"Button3", kind::Button, 190, 50, 75, 25, "Спросить", {}, color::Default, 0},
    };
    static constexpr FormLayout kLayout{.name = "TModalForm",
                                        .caption = "Модальное",
                                        .clientWidth = 300,
                                        .clientHeight = 100,
                                        .border = BorderStyle::Dialog,
                                        .controls = kRows};
    ModalForm() : Form(kLayout) {
        // MessageDlg returns only when the box is answered, so asked is written after the nested
        // box has closed.
        Button3.OnClick = [this] { asked = MessageDlg("?", mtConfirmation, mbYes | mbNo); };
    }
    Button Button1{*this, "Button1"};
    Button Button3{*this, "Button3"};
    int refusals = 0;  // close queries still to refuse
    int closeQueries = 0;
    int closes = 0;
    int shows = 0;
    ModalResult asked = ModalResult::None;

protected:
    void FormShow() override { ++shows; }
    // Asked at each attempt to leave the form. With refusals at 1, the first call returns false
    // and lowers it to 0, and the second returns true.
    bool FormCloseQuery() override {
        ++closeQueries;
        if (refusals > 0) {
            --refusals;
            return false;
        }
        return true;
    }
    // Runs only for a close that the query has allowed, so closes can stay below closeQueries.
    void FormClose(CloseAction&) override { ++closes; }
};

TEST(Form, ShowModalReturnsTheResultOfHowItWasLeft) {
    ModalForm form;
    form.Create();
    const struct {
        const char* how;
        std::function<void(HWND)> leave;
        ModalResult result;
    } ways[] = {
        {"OK button", [&](HWND) { PostMessageW(form.Button1.Handle(), BM_CLICK, 0, 0); },
         ModalResult::OK},
        {"Enter", [&](HWND) { test::PostKey(GetFocus(), VK_RETURN); }, ModalResult::OK},
        {"Esc", [&](HWND) { test::PostKey(GetFocus(), VK_ESCAPE); }, ModalResult::Cancel},
        {"close box", [](HWND w) { PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); },
         ModalResult::Cancel},
        {"Close()", [&](HWND) { form.Close(); }, ModalResult::Cancel},
    };
    // One form serves every round: leaving ShowModal hides the window and does not destroy it, so
    // Create is called just once.
    for (const auto& way : ways) {
        // A new responder is needed in each round, and it has to be waiting before ShowModal
        // blocks. It runs the way out once the form is on screen.
        WhenShown responder(L"TModalForm", way.leave);
        EXPECT_EQ(form.ShowModal(), way.result) << way.how;
        EXPECT_FALSE(form.Visible()) << way.how;
        EXPECT_FALSE(form.Modal());
    }
    // One showing and one closing for each entry of ways; adding an entry changes both numbers.
    EXPECT_EQ(form.shows, 5);
    EXPECT_EQ(form.closes, 5);
}

TEST(Form, CloseQueryCanKeepAModalFormOpen) {
    ModalForm form;
    form.Create();
    form.refusals = 1;
    int clicks = 0;
    // Both clicks are queued at once. The first sets the OK result but is refused, so the form
    // must drop that result and keep its loop running for the second one to end it.
    WhenShown responder(L"TModalForm", [&](HWND) {
        clicks = 2;
        PostMessageW(form.Button1.Handle(), BM_CLICK, 0, 0);
        PostMessageW(form.Button1.Handle(), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(form.ShowModal(), ModalResult::OK);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(form.closeQueries, 2);
    EXPECT_EQ(form.closes, 1);
}

TEST(Form, ModalFormDisablesTheOthersAndNestsAMessageBox) {
    // The other form is shown before the modal one, so that there is an enabled window for
    // ShowModal to disable.
    SampleForm owner;
    owner.Create();
    owner.Show();
    ModalForm form;
    form.Create();
    bool ownerDisabled = false;
    bool boxAnswered = false;
    WhenShown formResponder(L"TModalForm", [&](HWND) {
        ownerDisabled = !IsWindowEnabled(owner.Handle());
        // A box from the modal form's button; the form goes on afterwards.
        PostMessageW(form.Button3.Handle(), BM_CLICK, 0, 0);
    });
    // Runs while the click handler of Button3 is still inside MessageDlg. It answers the box with
    // No and also posts the OK click for the form beneath, so the two results must be kept apart:
    // asked becomes No and ShowModal returns OK.
    WhenShown boxResponder(L"TMessageForm", [&](HWND box) {
        for (HWND button : Children(box, L"Button")) {
            if (TextOf(button) == std::string("Нет")) {
                PostMessageW(button, BM_CLICK, 0, 0);
            }
        }
        boxAnswered = true;
        PostMessageW(form.Button1.Handle(), BM_CLICK, 0, 0);
    });
    const ModalResult result = form.ShowModal();
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(boxAnswered);
    EXPECT_EQ(form.asked, ModalResult::No);
    EXPECT_EQ(result, ModalResult::OK);
    // The disabling must be undone by the time ShowModal returns, or the other form would stay
    // dead to input.
    EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
}

TEST(Form, ExceptionInAHandlerIsShownAndTheProgramGoesOn) {
    SampleForm form;
    form.Create();
    form.Show();
    form.Button4.OnClick = [] { throw std::runtime_error(std::string("Сбой записи")); };
    form.Timer1.OnTimer = [&] {
        // The timer is stopped before the throw, as the box runs a message loop of its own in
        // which further ticks would raise the error again.
        form.Timer1.SetEnabled(false);
        throw std::runtime_error(std::string("Сбой таймера."));
    };
    // The two texts cover both sides of the closing point: the click's message lacks one and gets
    // it, the timer's already ends in one and must not get a second.
    const struct {
        const char* what;
        std::function<void()> trigger;
        const char* text;  // with the closing point the handler adds
    } cases[] = {
        {"click", [&] { PostMessageW(form.Button4.Handle(), BM_CLICK, 0, 0); }, "Сбой записи."},
        {"timer", [&] { form.Timer1.SetEnabled(true); }, "Сбой таймера."},
    };
    for (const auto& c : cases) {
        std::string title;
        std::string text;
        WhenShown responder(L"TMessageForm", [&](HWND box) {
            title = TextOf(box);
            for (HWND child : Children(box, L"Static")) {
                // The box's icon is a Static window too, so it is told apart by its style type and
                // left out; the remaining one holds the message.
                if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
                    text = TextOf(child);
                }
            }
            PostMessageW(Children(box, L"Button").front(), BM_CLICK, 0, 0);
        });
        c.trigger();
        ASSERT_TRUE(PumpUntil([&] { return responder.Done(); })) << c.what;
        EXPECT_EQ(title, std::string("Ошибка")) << c.what;
        EXPECT_EQ(text, std::string(c.text)) << c.what;
        // The program goes on: the window still answers.
        form.Button5.OnClick = [&] { ++form.exitClicks; };
        // The count carries over from one case to the next, so the click is measured against its
        // value just before and not against 1.
        const int before = form.exitClicks;
        PostMessageW(form.Button5.Handle(), BM_CLICK, 0, 0);
        EXPECT_TRUE(PumpUntil([&] { return form.exitClicks == before + 1; })) << c.what;
    }
}

TEST(Form, TimerTicksWhileEnabled) {
    SampleForm form;
    form.Create();
    EXPECT_FALSE(form.Timer1.Enabled());
    // More than three intervals of 30 ms pass, enough for a running timer to have ticked.
    test::Pump(100);
    EXPECT_EQ(form.ticks, 0);
    EXPECT_EQ(form.Timer1.Interval(), 30);
    form.Timer1.SetEnabled(true);
    // Two ticks and not one, which shows that the timer repeats.
    EXPECT_TRUE(PumpUntil([&] { return form.ticks >= 2; }));
    form.Timer1.SetEnabled(false);
    // The count is taken after the timer is stopped, so a tick that came earlier is not mistaken
    // for one that came too late.
    const int ticks = form.ticks;
    test::Pump(150);
    EXPECT_EQ(form.ticks, ticks);
}

TEST(Form, SpeedButtonClicksOnlyWhenEnabled) {
    SampleForm form;
    form.Create();
    int clicks = 0;
    form.Button24.OnClick = [&] { ++clicks; };
    // Sent and not posted, so the click has been handled, or ignored, by the time the count is
    // read.
    SendMessageW(form.Button24.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 0);
    form.Button24.SetEnabled(true);
    SendMessageW(form.Button24.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 1);
    // A mouse click inside it, and none when released outside.
    SendMessageW(form.Button24.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(form.Button24.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(clicks, 2);
    // The press lies inside, but the move and the release are at x 500, far beyond the button's
    // width of 100. The release then drops the click, and the count stays at 2.
    SendMessageW(form.Button24.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(form.Button24.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(500, 5));
    SendMessageW(form.Button24.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
    EXPECT_EQ(clicks, 2);
}

// The product's windows as their tables give them.
TEST(Form, ProductFramesHaveTheirCaptionSizeAndBorder) {
    const struct {
        const FormLayout& layout;
        const char* caption;  // the caption, or how it begins
        int width;
        int height;
        bool minimizeBox;
        bool keyPreview;
    } frames[] = {
        {kTInstF1Layout, "ZIRK Install - Программа установки", 632, 272, false, true},
        {kTForm1Layout, "ZIRK-XL4 Setup - ", 606, 330, true, true},
        {kTForm3Layout, "Сведения об авторах", 417, 409, false, true},
        {kTForm4Layout, "Создание файла результатов", 472, 138, false, false},
    };
    for (const auto& frame : frames) {
        // A plain Form with no members or handlers, so what is checked comes from the table alone
        // and none of the product's own start-up code runs.
        Form form(frame.layout);
        form.Create();
        HWND window = form.Handle();
        EXPECT_EQ(ClassOf(window), Wide(frame.layout.name));
        // Searching backwards from position 0 can match only at the very start, so the result is 0
        // exactly when the title begins with the given text. A table caption may therefore be
        // longer than the one listed here.
        EXPECT_EQ(TextOf(window).rfind(std::string(frame.caption), 0), 0u) << frame.layout.name;
        EXPECT_EQ(form.ClientWidth(), frame.width) << frame.layout.name;
        EXPECT_EQ(form.ClientHeight(), frame.height) << frame.layout.name;
        const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
        EXPECT_EQ((style & WS_MINIMIZEBOX) != 0, frame.minimizeBox) << frame.layout.name;
        EXPECT_FALSE(style & (WS_MAXIMIZEBOX | WS_THICKFRAME)) << frame.layout.name;
        EXPECT_TRUE(style & WS_SYSMENU) << frame.layout.name;
        EXPECT_EQ(form.KeyPreview(), frame.keyPreview) << frame.layout.name;
        // Both the halved width and the halved screen size are rounded down, hence the tolerance
        // of one pixel.
        EXPECT_NEAR(form.Left() + form.Width() / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
        EXPECT_NEAR(form.Top() + form.Height() / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
    }
}

}  // namespace
}  // namespace zirk
