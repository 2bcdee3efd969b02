// The application object: its task-bar window with the title, minimising
// and restoring all forms at once, forms it owns, pending messages.
#include <gtest/gtest.h>

#include "ui/controls.h"
#include "ui/form.h"
#include "ui_support.h"

namespace zirk {
namespace {

using test::ClassOf;
using test::PumpUntil;
using test::TextOf;

// Drives the application object through real windows: the text of its task-bar window, the forms
// it creates and owns, minimising and restoring them together, and one drain of the message queue.
// The two probe forms have no controls and differ in type, so a lookup by type or by handle can
// tell them apart. All three tests work on the one object that App() returns, so state left by one
// test is there for the next. The ownership test ends by destroying its forms.
constexpr FormLayout kMainLayout{
    .name = "TMainProbe", .caption = "Главное окно", .clientWidth = 300, .clientHeight = 200};
constexpr FormLayout kOtherLayout{
    .name = "TOtherProbe", .caption = "Второе окно", .clientWidth = 200, .clientHeight = 100};

class MainProbe : public Form {
public:
    MainProbe() : Form(kMainLayout) {}
};
class OtherProbe : public Form {
public:
    OtherProbe() : Form(kOtherLayout) {}
};

TEST(Application, TitleIsTheTaskBarWindowsText) {
    HWND taskBar = App().Handle();
    ASSERT_NE(taskBar, nullptr);
    EXPECT_EQ(ClassOf(taskBar), L"TApplication");
    App().SetTitle(std::string("ZIRK-XL4 Setup"));
    EXPECT_EQ(TextOf(taskBar), "ZIRK-XL4 Setup");
    EXPECT_EQ(App().Title(), "ZIRK-XL4 Setup");
    App().SetTitle(std::string("Установка"));
    EXPECT_EQ(TextOf(taskBar), std::string("Установка"));
}

TEST(Application, OwnsItsFormsAndFindsThem) {
    // The first form created becomes MainForm(), so the order of these two calls matters.
    MainProbe& main = App().CreateForm<MainProbe>();
    OtherProbe& other = App().CreateForm<OtherProbe>();
    EXPECT_EQ(App().MainForm(), &main);
    EXPECT_EQ(App().FindForm<OtherProbe>(), &other);
    EXPECT_EQ(App().FormOf(other.Handle()), &other);
    // Forms are owned by the task-bar window, so they have no buttons of their own.
    EXPECT_EQ(GetWindow(main.Handle(), GW_OWNER), App().Handle());
    EXPECT_EQ(GetWindow(other.Handle(), GW_OWNER), App().Handle());

    // Minimising the application hides every form; restoring shows them again.
    ShowWindow(App().Handle(), SW_SHOWNOACTIVATE);
    // Both forms must be visible before the minimise, or the checks that they are hidden would
    // prove nothing.
    main.Show();
    other.Show();
    App().Minimize();
    EXPECT_TRUE(PumpUntil([&] { return App().Minimized(); }, 2000));
    EXPECT_FALSE(IsWindowVisible(main.Handle()));
    EXPECT_FALSE(IsWindowVisible(other.Handle()));
    App().Restore();
    EXPECT_TRUE(PumpUntil([&] { return !App().Minimized(); }, 2000));
    EXPECT_TRUE(IsWindowVisible(main.Handle()));
    EXPECT_TRUE(IsWindowVisible(other.Handle()));
    // The minimise command of the main form minimises the application.
    SendMessageW(main.Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // SendMessageW returns only when the form has handled the command, so the state is checked at
    // once without pumping.
    EXPECT_TRUE(App().Minimized());
    EXPECT_FALSE(IsWindowVisible(main.Handle()));
    App().Restore();

    // The handle is copied first because main and other refer to destroyed objects after
    // DestroyForms.
    HWND window = other.Handle();
    App().DestroyForms();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(App().MainForm(), nullptr);
    EXPECT_EQ(App().FormOf(window), nullptr);
}

TEST(Application, ProcessMessagesHandlesWhatIsWaitingAndReturns) {
    int handled = 0;
    static constexpr ControlRow rows[] = {
        {"Button1", kind::Button, 10, 10, 75, 25, "OK"},
    };
    static constexpr FormLayout layout{.name = "TPumpProbe",
                                       .caption = "",
                                       .clientWidth = 100,
                                       .clientHeight = 50,
                                       .controls = rows};
    Form form(layout);
    form.Create();
    auto& button = form.ControlAs<Button>("Button1");
    button.OnClick = [&] { ++handled; };
    // The posted clicks only wait in the queue, so handled stays 0 until ProcessMessages runs. The
    // second call finds no click left and must return with the count still at 3.
    for (int i = 0; i < 3; ++i) {
        PostMessageW(button.Handle(), BM_CLICK, 0, 0);
    }
    App().ProcessMessages();
    EXPECT_EQ(handled, 3);
    App().ProcessMessages();
    EXPECT_EQ(handled, 3);
}

}  // namespace
}  // namespace zirk
