// The setup's main window: a frame of pages (title panel, pages whose tabs
// are never shown, button bar) that shows what the setup's start found, and
// the working-directory page.
#pragma once

#include <string>
#include <vector>

#include "setup/setup_state.h"
#include "setup/setup_user.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/pages.h"

namespace zirk {

struct EnvironmentView;
struct StartUpView;
struct WorkPageView;

class TForm1 : public Form, private SetupUser {
public:
    TForm1();

protected:
    void FormCreate() override;
    void FormClose(CloseAction& action) override;
    void FormKeyDown(unsigned short& key, unsigned shift) override;

private:
    // Frame.
    Panel Panel7{*this, "Panel7"};            // caption of the current page
    Panel Panel8{*this, "Panel8"};            // button bar
    SpeedButton Button1{*this, "Button1"};    // about the authors
    SpeedButton Button24{*this, "Button24"};  // Back
    SpeedButton Button25{*this, "Button25"};  // Next
    SpeedButton Button26{*this, "Button26"};  // Exit / Done
    PageControl PageControl1{*this, "PageControl1"};

    // Working-directory page.
    TabSheet TabSheet3{*this, "TabSheet3"};
    Label Label21{*this, "Label21"};
    StaticText Edit6{*this, "Edit6"};              // the working directory
    Button Button13{*this, "Button13"};            // determine / change the directory
    StaticText StaticText4{*this, "StaticText4"};  // owner of the results file
    Button Button14{*this, "Button14"};            // create / delete the results file
    Button Button12{*this, "Button12"};            // samples
    GroupBox GroupBox2{*this, "GroupBox2"};        // project templates
    Button Button20{*this, "Button20"};
    StaticText Label12{*this, "Label12"};  // status line

    // The environment's page.
    TabSheet TabSheet11{*this, "TabSheet11"};
    Label Label24{*this, "Label24"};
    StaticText StaticText8{*this, "StaticText8"};  // executable path
    Button Button33{*this, "Button33"};            // browse
    StaticText StaticText9{*this, "StaticText9"};  // environment status

    void Button1Click();
    void Button24Click();
    void Button25Click();
    void Button26Click();
    void Button12Click();
    void Button13Click();
    void Button14Click();
    void Button5Click(Control& sender);
    void PageControl1Change();
    void TabSheet3Enter();
    void TabSheet3Exit();

    void ApplyStartUp(const StartUpView& start);
    // The window is never shown and nothing is saved at exit.
    void EndAtStart();
    void ShowPage(int n);
    void EnterWorkPage();
    void RefreshWorkPage();
    void ApplyWorkPage(const WorkPageView& page);
    void ApplyEnvironmentView(int envNumber, const EnvironmentView& view);
    int ActivePageNumber() const;

    // SetupUser: the engines' questions and messages as message boxes.
    SetupAnswer AskYesNoCancel(const std::string& text) override;
    void ShowMessage(SetupMessageKind kind, const std::string& text) override;
    void ProcessMessages() override;

    // The working directory's actions, each followed by the page's refresh;
    // a folder the act made ready is bound (stamped, given its shortcut).
    void RefreshWorkPageAfterAct();

    SetupState state_;
    // What the working-directory page shows, as the last refresh left it:
    // the buttons' actions and the focus follow this, never a caption.
    struct WorkPageShown {
        bool changeDirectory = false;  // Button13 reads "Сменить", else "Определить"
        bool createFile = true;        // Button14 reads "Создать", else "Удалить"
        std::string owner;             // StaticText4
        bool ownerRed = false;
        bool statusRed = true;  // Label12
    } workShown_;
    std::vector<TabSheet*> PageList;
    int PageCount = 0;
};

}  // namespace zirk
