// Message boxes: our own window, so the titles and buttons are Russian on
// every Windows.
//
// Structure, for tests that drive it from outside: a top-level window of
// class "TMessageForm" whose caption is the title of its kind
// ("Предупреждение", "Ошибка", "Информация", "Подтверждение") or the one
// the caller gave; children: a
// STATIC with SS_ICON (the kind's system icon), a STATIC holding the message
// (WM_GETTEXT reads it, \r\n included), and one BUTTON per answer with the
// caption as window text, left to right in the order "Да", "Нет", "OK",
// "Отмена", "Повтор", "Далее". The default button (BS_DEFPUSHBUTTON, has the
// focus) is OK when present, else Yes, else Retry; Enter clicks it. Esc
// answers Cancel when present, else No, else OK; a box with none of those
// (Retry and Ignore) answers Retry to Esc. The close box answers as Esc.
// Click a button with PostMessage(BM_CLICK).
#pragma once

#include <functional>
#include <string_view>

#include "ui/control.h"

namespace zirk {

enum MsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

enum MsgDlgBtn : unsigned {
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
    mbRetry = 16,
    mbIgnore = 32,
};

// Shows text (lines broken by \r\n) modally and returns the answer:
// ModalResult::Yes, No, OK, Cancel, Retry or Ignore. buttons is a set of
// MsgDlgBtn (mbYes | mbNo); an empty set shows OK. The caption is the
// kind's title unless one is given (the uninstaller's boxes carry the
// product's).
ModalResult MessageDlg(std::string_view text, MsgDlgType type, unsigned buttons,
                       std::string_view caption = {});

// An unattended run answers its boxes itself: while an answerer is set,
// MessageDlg shows nothing and returns the answerer's answer. An empty
// function shows boxes again.
using MessageAnswerer =
    std::function<ModalResult(std::string_view text, MsgDlgType type, unsigned buttons)>;
void SetMessageAnswerer(MessageAnswerer answerer);

}  // namespace zirk
