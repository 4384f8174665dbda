#pragma once
// An isolated world for one test: its own temporary folder holding the registry store, the
// drives C: and D:, the temporary folder, the Windows folder and an empty printers folder,
// announced through the environment. What the process keeps (the registry connection and its
// handles, the drive map with the current drive and folders, the built-in classes, a dialog
// answerer, the device contexts and the current printer) starts afresh with each environment, so the tests of a program pass alike when each
// runs as its own process and when they all run in one. The working folder is given back when
// the environment goes.

#include <QString>
#include <QTemporaryDir>

namespace testing_support {

class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    QString root() const;            // host path of the test's folder
    QString drive(QChar letter) const;  // host path of a mapped drive's root (C and D)
    QString registryFile() const;
    QString tempFolder() const;      // host path of TEMP
    QString printersFolder() const;  // host path of TANDREL_PRINTERS_DIR; a sub-folder is a printer

    // Writes a file (making its folders) under a host path; gives the path.
    QString writeFile(const QString& hostPath, const QByteArray& content) const;
    static QByteArray readFile(const QString& hostPath);

    // The built program or tool of that name (from TANDREL_BUILD_DIR, searched below it).
    static QString builtProgram(const QString& name);

private:
    QTemporaryDir dir_;
    QString workingFolder_;
};

}  // namespace testing_support
