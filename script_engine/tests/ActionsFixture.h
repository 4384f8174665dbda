#pragma once
// A test of the command actions in its own world: drives C: and D:, TEMP, Windows folder and
// registry store of its own, with C:\ the current folder.

#include "platform/fs/Drives.h"
#include "platform/testing/TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override { fs::resetDrives(); }

    // The host path of a path below a drive's root ("Work/Old" on C: and so on).
    QString onDrive(QChar letter, const QString& relative) const
    {
        return QDir(env.drive(letter)).filePath(relative);
    }
    QString onC(const QString& relative) const { return onDrive(u'C', relative); }
    QString onD(const QString& relative) const { return onDrive(u'D', relative); }

    void makeFile(const QString& hostPath, const QByteArray& content = "data") const
    {
        env.writeFile(hostPath, content);
    }
    static void makeFolder(const QString& hostPath) { ASSERT_TRUE(QDir().mkpath(hostPath)); }
    static bool exists(const QString& hostPath) { return QFileInfo::exists(hostPath) || QFileInfo(hostPath).isSymLink(); }
    static void makeReadOnly(const QString& hostPath)
    {
        ASSERT_TRUE(QFile::setPermissions(hostPath, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    }

    testing_support::TestEnvironment env;
};
