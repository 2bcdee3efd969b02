/*
 * Shows a message box as a modal form whose layout is computed at run time. MessageDlg first
 * offers the question to an installed answerer; without one it builds a TMessageForm on the stack
 * and returns the result of its modal loop. MessageLayout measures the text, then places icon,
 * text and buttons in table units, which Form scales to the display. The choice of default and Esc
 * button also decides what closing the window answers.
 */
#include "ui/message_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/dpi_scale.h"
#include "core/text.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/dpi.h"
#include "ui/form.h"
#include "ui/gdi.h"

namespace zirk {

namespace {

// One possible button: its flag in the caller's set, its row name, its caption and the result it
// ends the box with.
struct ButtonInfo {
    MsgDlgBtn button;
    const char* name;
    const char* caption;
    ModalResult result;
};

// The order in which the buttons stand, left to right.
constexpr ButtonInfo kButtons[] = {
    {mbYes, "Yes", "Да", ModalResult::Yes},
    {mbNo, "No", "Нет", ModalResult::No},
    {mbOK, "OK", "OK", ModalResult::OK},
    {mbCancel, "Cancel", "Отмена", ModalResult::Cancel},
    {mbRetry, "Retry", "Повтор", ModalResult::Retry},
    {mbIgnore, "Ignore", "Далее", ModalResult::Ignore},
};

const char* TitleOf(MsgDlgType type) {
    switch (type) {
        case mtWarning:
            return "Предупреждение";
        case mtError:
            return "Ошибка";
        case mtInformation:
            return "Информация";
        case mtConfirmation:
            return "Подтверждение";
    }
    return "";
}

// The identifier travels to the icon control as the value of its row.
int IconOf(MsgDlgType type) {
    switch (type) {
        case mtWarning:
            return 32515;  // IDI_WARNING
        case mtError:
            return 32513;  // IDI_ERROR
        case mtInformation:
            return 32516;  // IDI_INFORMATION
        case mtConfirmation:
            return 32514;  // IDI_QUESTION
    }
    return 32516;
}

// The first match in this order wins, whatever the order on screen: Yes with No gives Yes, Retry
// with Cancel gives Retry.
MsgDlgBtn DefaultOf(unsigned buttons) {
    for (MsgDlgBtn button : {mbOK, mbYes, mbRetry}) {
        if ((buttons & button) != 0) {
            return button;
        }
    }
    return mbYes;  // not reached with the sets the program uses
}

// Yes, No and Cancel give Cancel; Yes and No give No; OK alone is both the default and the Esc
// button.
MsgDlgBtn EscapeOf(unsigned buttons) {
    for (MsgDlgBtn button : {mbCancel, mbNo, mbOK}) {
        if ((buttons & button) != 0) {
            return button;
        }
    }
    // No button means "leave": the default answers (Retry in the retry question).
    return DefaultOf(buttons);
}

// FontDesc holds a bare pointer to the face name, so the string is static too and declared before
// the font. The system is asked once, at the first call.
const FontDesc& DialogFont() {
    static const std::string name = [] {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) &&
            metrics.lfMessageFont.lfFaceName[0] != 0) {
            return Narrow(metrics.lfMessageFont.lfFaceName);
        }
        return std::string("MS Sans Serif");
    }();
    static const FontDesc font{name.c_str(), 11};
    return font;
}

// Lengths in table units (96 dots per inch), not screen pixels.
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 8;

// The rows must exist before Form, which keeps a view of them.
struct MessageLayout {
    // The order of members matters: layout takes caption.c_str() in its initializer, so caption
    // must be built before it. layout also points into rows, so the object has to stay where it
    // was built.
    std::vector<ControlRow> rows;
    std::string caption;
    FormLayout layout;

    MessageLayout(std::string_view text, MsgDlgType type, unsigned buttons,
                  std::string_view givenCaption)
        : caption(givenCaption.empty() ? std::string_view(TitleOf(type)) : givenCaption),
          layout{.name = "TMessageForm", .caption = caption.c_str()} {
        // A set without a known button becomes OK alone, so the box has at least one button and
        // count below is never 0.
        if ((buttons & (mbYes | mbNo | mbOK | mbCancel | mbRetry | mbIgnore)) == 0) {
            buttons = mbOK;
        }
        // The rows are in the tables' units; the text is measured in the
        // font the window will show it in, at the desktop's density.
        const int dpi = SystemDpi();
        const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
        // Lines wrap at half the screen width, 960 pixels on a screen 1920 wide, but not below 200
        // table units. Prefixes are off here as in the label's flags, so '&' is measured as it is
        // shown.
        const SIZE measured = MeasureText(CachedFont(DialogFont(), dpi), text,
                                          std::max(ScaleToDpi(200, dpi), screenWidth / 2), true);
        // Pixels go back to table units, because Form scales the rows again.
        const SIZE textSize{DesignLengthCovering(measured.cx, dpi),
                            DesignLengthCovering(measured.cy, dpi)};
        const int textLeft = kMargin + kIconSize + kMargin;
        // Text lower than the icon is centred beside it: a height of 13 gives 12 + (32 - 13) / 2 =
        // 21. Taller text starts level with the icon.
        const int textTop =
            textSize.cy < kIconSize ? kMargin + (kIconSize - textSize.cy) / 2 : kMargin;
        int count = 0;
        for (const ButtonInfo& info : kButtons) {
            count += (buttons & info.button) != 0 ? 1 : 0;
        }
        const int buttonsWidth = count * kButtonWidth + (count - 1) * kButtonGap;
        // The wider of text and button row decides. With text 300 wide and two buttons, the text
        // needs 56 + 300 + 12 = 368 and the buttons 158 + 24 = 182, so the width is 368 and the
        // buttons start at (368 - 158) / 2 = 105.
        const int width =
            std::max<int>(textLeft + textSize.cx + kMargin, buttonsWidth + 2 * kMargin);
        const int buttonsTop = kMargin + std::max<int>(kIconSize, textSize.cy) + kMargin + 4;

        rows.push_back({"Image",
                        kind::Icon,
                        kMargin,
                        kMargin,
                        kIconSize,
                        kIconSize,
                        "",
                        {},
                        color::Default,
                        0,
                        nullptr,
                        0,
                        IconOf(type)});
        // The caption stays empty here; TMessageForm sets the text once the control exists.
        rows.push_back({"Message",
                        kind::Label,
                        textLeft,
                        textTop,
                        textSize.cx,
                        textSize.cy,
                        "",
                        {},
                        color::Default,
                        kWordWrap | kNoPrefix});
        const MsgDlgBtn defaultButton = DefaultOf(buttons);
        const MsgDlgBtn escapeButton = EscapeOf(buttons);
        int left = (width - buttonsWidth) / 2;
        for (const ButtonInfo& info : kButtons) {
            if ((buttons & info.button) == 0) {
                continue;
            }
            std::uint64_t flags = 0;
            if (info.button == defaultButton) {
                flags |= kDefault | kFocused;
            }
            if (info.button == escapeButton) {
                flags |= kCancel;
            }
            rows.push_back({info.name,
                            kind::Button,
                            left,
                            buttonsTop,
                            kButtonWidth,
                            kButtonHeight,
                            info.caption,
                            {},
                            color::Default,
                            flags,
                            nullptr,
                            0,
                            static_cast<int>(info.result)});
            left += kButtonWidth + kButtonGap;
        }
        layout.clientWidth = width;
        layout.clientHeight = buttonsTop + kButtonHeight + kMargin;
        layout.border = BorderStyle::Dialog;
        layout.borderIcons = kSystemMenu;
        layout.position = FormPosition::ScreenCenter;
        layout.font = DialogFont();
        // Taken after the last push_back, since a growing vector moves its rows and would leave
        // the view dangling.
        layout.controls = rows;
    }
};

// MessageLayout is the first base, so rows and layout are complete when Form's constructor
// receives them, and they are destroyed after Form.
class TMessageForm : private MessageLayout, public Form {
public:
    TMessageForm(std::string_view text, MsgDlgType type, unsigned buttons, std::string_view caption)
        : MessageLayout(text, type, buttons, caption),
          Form(MessageLayout::layout),
          escapeAnswer_(static_cast<ModalResult>(rows.back().value)) {
        // The initial answer is the last button's; the row that carries kCancel replaces it.
        for (const ControlRow& row : rows) {
            if ((row.flags & kCancel) != 0) {
                escapeAnswer_ = static_cast<ModalResult>(row.value);
            }
        }
        Create();
        ControlAs<Label>("Message").SetCaption(text);
    }

protected:
    // The close box ends a modal window with Cancel; a box without Cancel
    // answers as Esc does.
    bool FormCloseQuery() override {
        // With a Cancel button escapeAnswer_ is Cancel itself and nothing changes. In a box of Yes
        // and No the close box answers No.
        if (GetModalResult() == ModalResult::Cancel) {
            SetModalResult(escapeAnswer_);
        }
        return true;
    }

private:
    ModalResult escapeAnswer_;
};

}  // namespace

namespace {

MessageAnswerer& Answerer() {
    static MessageAnswerer answerer;
    return answerer;
}

}  // namespace

// An empty answerer brings the real windows back.
void SetMessageAnswerer(MessageAnswerer answerer) {
    Answerer() = std::move(answerer);
}

ModalResult MessageDlg(std::string_view text, MsgDlgType type, unsigned buttons,
                       std::string_view caption) {
    // The answerer's result is returned as it is and no window is made; it is not given the
    // caption.
    if (Answerer()) {
        return Answerer()(text, type, buttons);
    }
    TMessageForm form(text, type, buttons, caption);
    return form.ShowModal();
}

}  // namespace zirk
