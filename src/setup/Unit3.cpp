/*
 * Fills the about dialog's two affiliation labels and opens the user's mail program for a clicked
 * address. The caption of an e-mail label is itself the address put into the mailto link, so
 * changing that caption changes where the mail goes.
 */
#include "setup/Unit3.h"

#include <shellapi.h>

#include "core/text.h"
#include "forms/tform3_layout.h"

namespace zirk {

TForm3::TForm3() : Form(kTForm3Layout) {
    Label12.OnClick = [this] { Label12Click(); };
    Label4.OnClick = [this] { Label4Click(); };
}

void TForm3::FormCreate() {
    Label2.SetCaption(
        std::string("Лаборатория учебного программирования\r\nУсловного университета"));
    Label9.SetCaption(Label2.Caption());
}

void TForm3::FormKeyPress(char& key) {
    if (key == 27) {
        Close();
    }
}

void TForm3::Label12Click() {
    OpenMail(Label12);
}

void TForm3::Label4Click() {
    OpenMail(Label4);
}

void TForm3::OpenMail(const Label& address) {
    // Without a mail program nothing visible happens; that is all right.
    const std::wstring url = L"mailto:" + Wide(address.Caption());
    ShellExecuteW(Handle(), L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace zirk
