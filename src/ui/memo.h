// A multi-line text field: read-only, vertical scroll bar, lines wrapping at
// the field's width (the document viewer's text).
#pragma once

#include <string>
#include <string_view>

#include "ui/control.h"

namespace zirk {

class Memo : public Control {
public:
    Memo(Form& owner, const char* name);
    // The whole text at once (lines joined by CR LF): one update instead of
    // one per line keeps long documents quick.
    void SetText(std::string_view text) { SetCaption(text); }
    std::string Text() const { return Caption(); }
    void Clear() { SetCaption({}); }
    // Caret and view to the very beginning of the text.
    void CaretToStart();

protected:
    void Build(const ControlRow& row, HWND parent) override;
    HBRUSH CtlColor(HDC dc) override;
};

namespace kind {
inline constexpr ControlKind Memo{"Memo", &MakeControl<zirk::Memo>};
}  // namespace kind

}  // namespace zirk
