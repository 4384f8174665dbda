#pragma once
// The Brisk script tokenizer: reads a script file (UTF-8, UTF-16LE with its mark, or
// Windows-1252) and splits it into the tokens of the Brisk language. docs/brisk.md describes
// the lexical rules for script authors.

#include "components/script_tokenizer/IScriptTokenizer.h"
#include "platform/com/Com.h"

#include <QSet>

class ScriptTokenizer : public QObject, public IScriptTokenizer {
    Q_OBJECT
    Q_INTERFACES(IScriptTokenizer)

public:
    static inline const QString ClassId = QStringLiteral("{EDD35D64-869E-4663-9FD4-988CA7955A47}");
    static inline const QString ProgId = QStringLiteral("Brisk.ScriptTokenizer");
    // The class as platform/com registers it.
    static com::ClassInfo classInfo();

    Q_INVOKABLE QString GetTokenText() override;
    Q_INVOKABLE qint32 GetLineNumber() override;
    Q_INVOKABLE qint32 NextToken() override;
    Q_INVOKABLE void OpenScript(const QString& file) override;
    Q_INVOKABLE void SetCommandNames(const QStringList& names) override;

private:
    QChar peek(qsizetype offset = 0) const;
    bool atLineEnd(qsizetype offset = 0) const;
    void skipBlanksAndComments();
    qint32 readString();
    qint32 readMacro();
    qint32 readWord();
    qint32 readOther();

    QString script_;
    bool open_ = false;
    qsizetype pos_ = 0;
    qint32 line_ = 1;
    int parenDepth_ = 0;
    QSet<QString> commandNames_;
    qint32 kind_ = TK_EOF;
    QString text_;
    qint32 tokenLine_ = 0;
};
