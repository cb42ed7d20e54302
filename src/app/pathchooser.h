#pragma once
// The folder and file-open dialogs of the backup, restore and import
// windows, replaceable by a test that answers with a path.
#include <QString>
#include <QWidget>

#include <functional>

struct PathRequest {
    bool folder = false; // a folder, else an existing file
    QString title;
    QString start;  // initial folder
    QString filter; // file dialogs only
};
using PathChooser = std::function<QString(QWidget* parent, const PathRequest& request)>;

// The chosen path, or an empty text when cancelled.
QString ChoosePath(QWidget* parent, const PathRequest& request);
// An empty chooser puts the system dialogs back.
void setPathChooser(PathChooser chooser);
