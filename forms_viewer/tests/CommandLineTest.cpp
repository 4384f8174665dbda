// The viewer's command line: flags, the file, the print and registration switches.

#include "forms_viewer/CRegCommandLineInfo.h"
#include "platform/testing/CaseName.h"

#include <gtest/gtest.h>

namespace {

// One command line and the parse it must produce. The fields after regSwitch default to false or
// empty, so most cases list only the first four.
struct CommandLineCase {
    QStringList parameters;
    CCommandLineInfo::ShellCommand command;
    QString file;
    QString regSwitch;
    // Embedding, Automation, dde; printer, driver and port for a print to.
    bool embedded = false;
    bool automated = false;
    bool shellRequest = false;
    // Three empty strings, so any case that is not a print-to expects printer, driver and port all
    // to be empty.
    QStringList printTo = {{}, {}, {}};
};

// Lets gtest show a failing case as its quoted argument line instead of the struct's bytes.
void PrintTo(const CommandLineCase& c, std::ostream* out)
{
    *out << '"' << qPrintable(c.parameters.join(' ')) << '"';
}

class ViewerCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

// Each field is checked on its own, so a failure names the field that differs.
TEST_P(ViewerCommandLine, IsParsedAsTheShellAndTheRegistrationSwitchMeanIt)
{
    const CommandLineCase& expected = GetParam();
    CRegCommandLineInfo info;
    ParseCommandLine(info, expected.parameters);
    EXPECT_EQ(info.m_nShellCommand, expected.command);
    EXPECT_EQ(info.m_strFileName, expected.file);
    EXPECT_EQ(info.GetRegSwitch(), expected.regSwitch);
    EXPECT_EQ(info.m_bRunEmbedded, expected.embedded);
    EXPECT_EQ(info.m_bRunAutomated, expected.automated);
    EXPECT_EQ(info.m_bShellRequest, expected.shellRequest);
    // Printer, driver and port are compared as one list, in the same order as printTo.
    EXPECT_EQ(QStringList({info.m_strPrinterName, info.m_strDriverName, info.m_strPortName}), expected.printTo);
}

using C = CCommandLineInfo;

// Embedding, Automation, Unregister and the reg switch match in any case. p and dde match only in
// lower case, so -P and /DDE leave a plain open of the file. /home/u/a.zdm is taken as a file but
// /x.zdm is not. A file given before /reg stays FileNew. Each test is named by spelledName over
// the joined arguments.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerCommandLine,
    ::testing::Values(
        CommandLineCase{{}, C::FileNew, {}, {}},
        CommandLineCase{{"/reg"}, C::FileNew, {}, "REG"},
        CommandLineCase{{"-REGISTER"}, C::FileNew, {}, "REG"},
        // The file name does not turn into an open: its end-of-line step never ran.
        CommandLineCase{{"a.zdm", "/reg"}, C::FileNew, "a.zdm", "REG"},
        CommandLineCase{{"/reg", "a.zdm"}, C::FileOpen, "a.zdm", {}},
        CommandLineCase{{"/RegServer"}, C::FileNew, {}, {}},
        CommandLineCase{{"-p", "a.zdm"}, C::FilePrint, "a.zdm", {}},
        CommandLineCase{{"-P", "a.zdm"}, C::FileOpen, "a.zdm", {}},
        CommandLineCase{{"/pt", "a.zdm", "Office", "PDF driver", "LPT1:"}, C::FilePrintTo, "a.zdm", {}, false, false, false,
                        {"Office", "PDF driver", "LPT1:"}},
        CommandLineCase{{"/EMBEDDING"}, C::FileNew, {}, {}, true},
        CommandLineCase{{"-automation"}, C::FileNew, {}, {}, false, true},
        CommandLineCase{{"/unregserver"}, C::AppUnregister, {}, {}},
        CommandLineCase{{"/Unregister"}, C::AppUnregister, {}, {}},
        CommandLineCase{{"/home/u/a.zdm"}, C::FileOpen, "/home/u/a.zdm", {}},
        CommandLineCase{{"/x.zdm"}, C::FileNew, {}, {}},
        CommandLineCase{{"-", "a.zdm"}, C::FileOpen, "a.zdm", {}},
        CommandLineCase{{"/DDE", "a.zdm"}, C::FileOpen, "a.zdm", {}},
        CommandLineCase{{"/dde", "a.zdm"}, C::FileDDE, "a.zdm", {}, false, false, true},
        CommandLineCase{{"/dde", "/p", "a.zdm"}, C::FilePrint, "a.zdm", {}, false, false, true},
        CommandLineCase{{"-Embedding", "/dde", "/home/a.zdm", "b.zdm"}, C::FileDDE, "/home/a.zdm", {}, true, false, true}),
    [](const auto& info) { return testing_support::spelledName(info.param.parameters.join(u' ')); });

}  // namespace
