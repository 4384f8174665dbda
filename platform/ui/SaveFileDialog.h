#pragma once
// The save-file dialog of every program, shown through the dialogs of this module. Unattended
// it answers as Cancel: nothing is ever written under a name nobody chose.

#include <QString>

namespace ui {

struct SaveFileRequest {
    QString title;
    QString nameFilter;       // as QFileDialog takes it: "TXT (*.TXT)"
    QString defaultSuffix;    // added to a name given without one
    QString initialName;
};

// The chosen host path; empty when cancelled.
QString askSaveFileName(const SaveFileRequest& request);

}  // namespace ui
