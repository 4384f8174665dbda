#pragma once
// The macro table: named texts that scripts assign and reference as "$(NAME)". Names compare
// exactly, with case; entries keep the order in which they were first added.

#include "script_engine/CMacroEntry.h"

#include <QList>
#include <QString>

class CMacroManager {
public:
    CMacroManager();

    // Appends an entry without looking for one of that name.
    void Add(const QString& sKey, const QString& CfgLine);
    // The text of the first entry of that name, or "".
    QString GetString(const QString& sKey) const;
    // Sets the text of the entry of that name, or adds one.
    void Replace(const QString& sKey, const QString& CfgLine);
    // Stores sData, with its references expanded, under sMacroName. Always false.
    bool AddMacro(const QString& sMacroName, const QString& sData);
    // sData with every macro reference replaced by the macro's text ("" when undefined).
    QString GetMacExpandedString(const QString& sData) const;
    qint32 Count() const;
    // The entry at an index of the table's array: null for a slot not in use; raises 9
    // "Subscript out of range" outside the array.
    const CMacroEntry* GetMacroByIndex(qint32 idx) const;

private:
    void GrowTable();
    static QString FirstMacroRef(const QString& s);
    qint32 FindMacroIndex(const QString& sKey) const;
    bool HasRoom() const;

    QList<CMacroEntry> entries_;   // the array, indexes 0 to upperBound_
    qint32 count_ = 0;
    qint32 growBy_ = 50;
    qint32 upperBound_ = 0;
};
