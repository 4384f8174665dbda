#pragma once
// A test that parses and runs Brisk scripts inside the test process, in its own world (drives,
// store, TEMP, Windows folder), with the tokenizer and the system-tasks component built in and
// every dialog answered through the test hook: message boxes with their default button, forms
// as Enter answers them unless the test says otherwise.

#include "components/script_tokenizer/ScriptTokenizer.h"
#include "components/system_tasks/SystemTasks.h"
#include "platform/com/Com.h"
#include "platform/registry/Registry.h"
#include "platform/testing/RegistryFixture.h"
#include "platform/ui/Dialogs.h"
#include "script_engine/CBriskParser.h"
#include "script_engine/tests/ActionsFixture.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

class CommandTest : public ActionsTest {
protected:
    void SetUp() override
    {
        ActionsTest::SetUp();
        com::registerBuiltinClass(ScriptTokenizer::classInfo());
        com::registerBuiltinClass(SystemTasks::classInfo());
        ui::installTestAnswerer([this](const ui::DialogEvent& event) {
            if (event.kind == ui::DialogEvent::Kind::Form)
                answerForm(*event.form);
            return ui::Button::None;
        });
    }
    void TearDown() override { ui::removeTestAnswerer(); }

    // Writes the script (UTF-8) to C:\script.brisk and parses it with a new parser, which stays
    // for the test to look at and run.
    CBriskParser& parse(const QString& script)
    {
        makeFile(onC(QStringLiteral("script.brisk")), script.toUtf8());
        parser = std::make_unique<CBriskParser>();
        parser->Parse(QStringLiteral("C:\\script.brisk"));
        return *parser;
    }
    // Parses the script and runs its instructions.
    void run(const QString& script)
    {
        parse(script);
        parser->Execute();
    }

    QList<Instruction> instructions() const
    {
        QList<Instruction> list;
        for (qint32 i = 0; i < parser->CodeGen().Count(); ++i)
            list << parser->CodeGen().InstructionAt(i);
        return list;
    }
    QString macro(const QString& name) const { return parser->MacroTable().GetString(name); }
    static QStringList dialogs() { return ui::transcript(); }

    // A value under HKEY_LOCAL_MACHINE: its type and bytes, or nothing when key or value is missing.
    static std::optional<std::pair<std::uint32_t, QByteArray>> stored(const QString& key, const QString& name)
    {
        return testing_support::storedValue(registry::HKEY_LOCAL_MACHINE, key, name);
    }
    static bool keyExists(const QString& key)
    {
        return testing_support::keyExists(registry::HKEY_LOCAL_MACHINE, key);
    }
    static void writeKey(const QString& key)
    {
        testing_support::makeKey(registry::HKEY_LOCAL_MACHINE, key);
    }

    std::function<void(QDialog&)> answerForm = [](QDialog& form) { ui::pressEnter(form); };
    std::unique_ptr<CBriskParser> parser;
};
