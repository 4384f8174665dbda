#pragma once
// The About box (dialog 100): the program's icon, name and version, and OK.

#include <QDialog>

class CAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit CAboutBox(QWidget* parent = nullptr);
};
