// What the setup's engines need from the user. The window implements it with
// its message boxes; tests script it.
#pragma once

#include <string>

namespace zirk {

enum class SetupAnswer { Yes, No, Cancel };

enum class SetupMessageKind {
    Plain,        // the simple message: OK only, no icon
    Information,  // mtInformation, mbOK
    Error,        // mtError, mbOK
};

class SetupUser {
public:
    virtual ~SetupUser() = default;
    // mtConfirmation with Yes, No and Cancel.
    virtual SetupAnswer AskYesNoCancel(const std::string& text) = 0;
    virtual void ShowMessage(SetupMessageKind kind, const std::string& text) = 0;
    // Lets the windows repaint after a question.
    virtual void ProcessMessages() = 0;
};

}  // namespace zirk
