/*
 * Builds the fixed-size About dialog: the main icon, the name and version text, and an OK button
 * in one row.
 */
#include "forms_viewer/CAboutBox.h"

#include "forms_viewer/Resources.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

CAboutBox::CAboutBox(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About ZoViewerSvr"));
    // 235 by 55 dialog units at the dialog font's 6 by 13 pixels to 4 by 8 units.
    setFixedSize(235 * 6 / 4, 55 * 13 / 8);
    auto* icon = new QLabel(this);
    // The icon is drawn at 32 by 32 pixels.
    icon->setPixmap(QIcon(res::iconPath(res::IDR_MAINFRAME)).pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("ZoViewerSvr Version 1.0"), this);
    text->setObjectName(QStringLiteral("version"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    // Being the default button, OK also takes the Enter key.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon);
    // A stretch of 1 gives all spare width to the text, keeping the icon and the button at their
    // own sizes.
    layout->addWidget(text, 1);
    layout->addWidget(ok, 0, Qt::AlignTop);
}
