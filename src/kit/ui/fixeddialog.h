#pragma once
// A dialog with a fixed single border: a title with the system menu (and its
// close box) or with no buttons at all, never minimise or maximise, and a size
// the operator cannot change. The size is fixed each time the dialog is shown,
// from the size it was given and what its layout then asks for, so fonts and
// the dialog's own show work (labels shown or hidden) decide it.
class QDialog;

enum class TitleButtons { SystemMenu, None };

void MakeFixedDialog(QDialog* dialog, TitleButtons buttons = TitleButtons::SystemMenu);
