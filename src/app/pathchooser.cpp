/*
 * Picks a folder or file through one process-wide chooser function, or through Qt's dialogs while
 * none is set.
 */
#include "app/pathchooser.h"

#include <QFileDialog>

namespace {

PathChooser& chooser() {
    static PathChooser c;
    return c;
}

} // namespace

QString ChoosePath(QWidget* parent, const PathRequest& r) {
    // An empty std::function tests false, which selects the dialogs.
    if (chooser())
        return chooser()(parent, r);
    return r.folder ? QFileDialog::getExistingDirectory(parent, r.title, r.start)
                    : QFileDialog::getOpenFileName(parent, r.title, r.start, r.filter);
}

void setPathChooser(PathChooser c) {
    chooser() = std::move(c);
}
