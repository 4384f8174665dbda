#pragma once
// Runs the built nalto as a person would, in the calling test's world (the environment that
// TestEnvironment set up), unattended: its exit status and the dialogs it wrote to stderr.

#include <QProcess>
#include <QString>
#include <QStringList>

struct NaltoRun {
    int status = -1;
    // The one-line form of every message box, in order ("<title>: <text>").
    QStringList dialogs;
    // nalto's own notices ("nalto: ..." and its usage line), in order.
    QStringList notices;
    QString errorOutput;
};

// `arguments` as a shell passes them; the program starts in `workingFolder` (a host path).
NaltoRun runNalto(const QStringList& arguments, const QString& workingFolder);
