#pragma once
// A test world for the script engine: its own drives and folders, the tokenizer registered as
// built-in, every message box answered and kept in the transcript, and test commands in the
// command table:
//   Note "text"      appends the instruction OP_NOTE with the text; in an assignment gives
//                    "note:" and the text.
//   Fail "text"      appends OP_FAIL; in an assignment raises run-time error 5 with the text.
//   Quit             appends OP_EXIT; in an assignment ends the program at once.
//   UnregDLLDir      a command word without a handler.
// Every handler call is logged as "Name bExec bExecAtParseTime". The tables are given back as they
// were when the test ends.

#include "platform/testing/TestEnvironment.h"
#include "script_engine/CBriskParser.h"
#include "script_engine/tests/SavedTables.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

inline constexpr qint32 OP_NOTE = 100;
inline constexpr qint32 OP_FAIL = 101;

class ScriptFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a script as C:\<name> and gives its Windows path.
    QString writeScript(const QByteArray& text, const QString& name = QStringLiteral("test.brs"));
    // Parses a script (without running it).
    std::unique_ptr<CBriskParser> parse(const QByteArray& text);
    // The instructions of a parse as "opcode:Param1" (with more parameters when set).
    static QStringList instructions(const CBriskParser& parser);
    // The message boxes shown, without their answers.
    static QStringList messages();

    SavedTables tables;  // the test commands and actions are gone when the test ends
    testing_support::TestEnvironment env;
    QStringList handlerCalls;
};
