/*
 * Keeps at most one splash form alive through a guarded pointer. form() creates the form when none
 * is loaded. Because a QPointer turns null once its widget is deleted, unload() makes isLoaded()
 * false, and the next form() builds a fresh form with its default title.
 */
#include "update_service/frmSplash.h"

#include "platform/ui/Dialogs.h"
#include "update_service/XMLHttpDownload.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>

namespace {

QPointer<frmSplash> loadedForm;

// The form's font where the machine has it, else the nearest one it has.
QFont labelFont()
{
    QFont font(QStringLiteral("MS Sans Serif"), 12, QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    // Taking the family the font resolves to puts the substitute's name into the font that is set.
    font.setFamily(QFontInfo(font).family());
    return font;
}

}  // namespace

frmSplash::frmSplash()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Label1(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Velmora RX System Updates"));
    setFixedSize(ui::twipsToPixels(6300), ui::twipsToPixels(1230));
    ui::setGeometryTwips(*Label1, 885, 345, 4605, 600);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(labelFont());
    Label1->setText(QStringLiteral("Upgrade to version v1.00.000"));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Loading the form gives it the service's default title before it is first shown.
    setWindowTitle(XMLHttpDownload::DefaultTitle);
}

frmSplash& frmSplash::form()
{
    if (!loadedForm)
        loadedForm = new frmSplash;
    return *loadedForm;
}

bool frmSplash::isLoaded() { return !loadedForm.isNull(); }

// Deleting null does nothing, so unloading when no form is loaded has no effect.
void frmSplash::unload() { delete loadedForm.data(); }

void frmSplash::showStatus(const QString& caption, const QString& label)
{
    setWindowTitle(caption);
    Label1->setText(label);
    show();
    // Paints now instead of when events are next processed.
    repaint();
}
