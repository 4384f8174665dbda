// A program that shows one Yes/No/Cancel message box (title and text from its arguments, the
// second button the default) and exits with the number of the button that answered it.

#include "platform/ui/Dialogs.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    ui::initApplication(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 100;
    return int(ui::messageBox({arguments[1], arguments[2], ui::Buttons::YesNoCancel, ui::Icon::Question, 1}));
}
