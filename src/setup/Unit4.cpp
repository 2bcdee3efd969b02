/*
 * Asks for an owner's name and closes on OK only if the results file can store each letter of it.
 * AskOwnerName prepares the field and reads it afterwards; meanwhile Edit1Change keeps OK disabled
 * for an empty field and FormCloseQuery checks the text.
 */
#include "setup/Unit4.h"

#include "core/results_record.h"
#include "core/text.h"
#include "ui/message_dialog.h"
#include "forms/tform4_layout.h"

namespace zirk {

TForm4::TForm4() : Form(kTForm4Layout) {
    Edit1.OnChange = [this] { Edit1Change(); };
}

std::optional<std::string> TForm4::AskOwnerName(const std::string& suggested) {
    SetCaption(std::string("Создание файла результатов"));
    Edit1.SetText(suggested);
    // Set from the new text here, since the same dialog may be shown again with OK still as the
    // last use left it.
    Button1.SetEnabled(!Edit1.Text().empty());
    Edit1.SetFocus();
    if (ShowModal() != ModalResult::OK) {
        return std::nullopt;
    }
    return Edit1.Text();
}

bool TForm4::FormCloseQuery() {
    // Only OK is checked, so the user can cancel with any text in the field.
    if (GetModalResult() != ModalResult::OK) {
        return true;
    }
    const std::string lacking = LettersResultsFileLacks(Edit1.Text());
    if (lacking.empty()) {
        return true;
    }
    MessageDlg(
        "Файл результатов хранит только русские и латинские буквы без диакритических "
        "знаков, цифры и знаки препинания. Эти буквы в нём сохранить нельзя: " +
            lacking + ".\r\nВведите имя другими буквами.",
        mtError, mbOK);
    Edit1.SetFocus();
    return false;
}

void TForm4::Edit1Change() {
    // Blanks alone still count: the owner then becomes the empty text.
    Button1.SetEnabled(!Edit1.Text().empty());
}

}  // namespace zirk
