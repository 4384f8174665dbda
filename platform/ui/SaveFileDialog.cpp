#include "platform/ui/SaveFileDialog.h"

#include "platform/ui/Dialogs.h"

#include <QFileDialog>

namespace ui {

QString askSaveFileName(const SaveFileRequest& request)
{
    if (mode() == Mode::Unattended)
        return {};
    QFileDialog dialog(nullptr, request.title);
    // Qt's own dialog, so that the test hook can see and answer it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!request.nameFilter.isEmpty())
        dialog.setNameFilter(request.nameFilter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.selectFile(request.initialName);
    if (showModal(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

}  // namespace ui
