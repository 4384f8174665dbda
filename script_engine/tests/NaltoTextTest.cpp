// Text beyond the ANSI code page in a script run by the built nalto: folder names, registry
// texts and written files keep every character, at parse time and at run time alike.

#include "platform/registry/TextValues.h"
#include "script_engine/ExitStatus.h"
#include "script_engine/tests/ActionsFixture.h"
#include "script_engine/tests/NaltoRun.h"

namespace {

// The name is used as the test name's suffix at instantiation, and the folder is a single path
// component placed under C:\.
struct ForeignText {
    const char* name;
    QString folder;
};

class NaltoText : public ActionsTest, public ::testing::WithParamInterface<ForeignText> {
protected:
    // Reads a text under HKEY_LOCAL_MACHINE SOFTWARE\Demo. A failed query gives "(none)", which
    // never equals a test path, so a missing value fails the comparison visibly instead of
    // matching an empty text.
    static QString registryText(const QString& name)
    {
        const registry::OpenKey key(registry::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Demo"), registry::KEY_READ);
        QString text;
        if (registry::queryString(key.handle(), name, nullptr, &text) != registry::ERROR_SUCCESS)
            return QStringLiteral("(none)");
        return text;
    }
};

TEST_P(NaltoText, IsWrittenAndReadBackWhole)
{
    const QString path = QStringLiteral("C:\\") + GetParam().folder;
    // Every %1 becomes the same path. The first three lines carry it through assignments, the
    // registry and the $(READ) reference into read.txt. The last three use it directly as a folder
    // name, a registry text and a file's name and contents.
    const QString script = QStringLiteral("W = RegWriteString \"SOFTWARE\\Demo\", \"Parsed\", \"%1\"\n"
                                          "READ = RegReadString \"SOFTWARE\\Demo\", \"Parsed\"\n"
                                          "F = WriteFile \"C:\\read.txt\", \"$(READ)\"\n"
                                          "md \"%1\"\n"
                                          "RegWriteString \"SOFTWARE\\Demo\", \"ApplicationPath\", \"%1\"\n"
                                          "WriteFile \"%1\\path.txt\", \"%1\"\n")
                               .arg(path);
    // The script is stored as UTF-8, so characters outside the ANSI code page reach nalto on disk
    // unchanged.
    makeFile(onC(QStringLiteral("script.brisk")), script.toUtf8());
    const NaltoRun run = runNalto({QStringLiteral("C:\\script.brisk")}, env.drive(u'C'));
    // Stops on a bad exit, since every check below would then fail; nalto's error output is shown.
    ASSERT_EQ(run.status, ExitNormal) << run.errorOutput.toStdString();
    EXPECT_EQ(run.dialogs, QStringList());
    EXPECT_EQ(registryText(QStringLiteral("Parsed")), path);
    EXPECT_EQ(registryText(QStringLiteral("ApplicationPath")), path);
    // read.txt holds the text that went through the registry and $(READ), so it proves the round
    // trip kept every character.
    EXPECT_EQ(QString::fromUtf8(env.readFile(onC(QStringLiteral("read.txt")))), path);
    // path.txt lies inside the folder md made, so reading it also proves the folder was created
    // under its foreign name.
    EXPECT_EQ(QString::fromUtf8(env.readFile(onC(GetParam().folder + QStringLiteral("/path.txt")))), path);
}

// Each case is named by a plain ASCII word, because a test name cannot contain the foreign
// letters.
INSTANTIATE_TEST_SUITE_P(Texts, NaltoText,
                         ::testing::Values(ForeignText{"Cyrillic", QStringLiteral(u"\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b")},
                                           ForeignText{"Cjk", QStringLiteral(u"\u7a0b\u5e8f")}),
                         [](const ::testing::TestParamInfo<ForeignText>& info) { return std::string(info.param.name); });

}  // namespace
