/*
 * Keeps macros in an array that grows 50 slots at a time and searches it linearly from the front.
 * A name therefore resolves to its first entry, and Replace rewrites that entry in place. AddMacro
 * expands references in the text before storing it, so a stored text holds the values its
 * references had at assignment time.
 */
#include "script_engine/CMacroManager.h"

#include "platform/error/RuntimeError.h"
#include "script_engine/TextRoutines.h"

CMacroManager::CMacroManager()
{
    // upperBound_ starts at 0, so the first growth gives 51 slots, indexes 0 to 50.
    GrowTable();
}

void CMacroManager::GrowTable()
{
    upperBound_ += growBy_;
    entries_.resize(upperBound_ + 1);
}

bool CMacroManager::HasRoom() const
{
    return count_ <= upperBound_;
}

void CMacroManager::Add(const QString& sKey, const QString& CfgLine)
{
    if (!HasRoom())
        GrowTable();
    entries_[count_] = {sKey, CfgLine};
    ++count_;
}

qint32 CMacroManager::FindMacroIndex(const QString& sKey) const
{
    for (qint32 i = 0; i < count_; ++i) {
        // A duplicate appended through Add stays hidden behind the earlier entry of that name.
        if (entries_[i].MacroName == sKey)
            return i;
    }
    return -1;
}

QString CMacroManager::GetString(const QString& sKey) const
{
    const qint32 index = FindMacroIndex(sKey);
    return index < 0 ? QString() : entries_[index].MacroText;
}

void CMacroManager::Replace(const QString& sKey, const QString& CfgLine)
{
    const qint32 index = FindMacroIndex(sKey);
    if (index < 0)
        Add(sKey, CfgLine);
    else
        entries_[index] = {sKey, CfgLine};
}

bool CMacroManager::AddMacro(const QString& sMacroName, const QString& sData)
{
    Replace(sMacroName, GetMacExpandedString(sData));
    return false;
}

QString CMacroManager::FirstMacroRef(const QString& s)
{
    // The reference runs from the first "$(" to the first ')' after it: "a$(X)b" gives "$(X)". A
    // "$(" with no closing ')' gives "", which ends the expansion and leaves the text as it is.
    const qsizetype start = s.indexOf(QLatin1StringView("$("));
    if (start < 0)
        return {};
    const qsizetype end = s.indexOf(u')', start + 1);
    return end < 0 ? QString() : s.mid(start, end - start + 1);
}

QString CMacroManager::GetMacExpandedString(const QString& sData) const
{
    QString s = sData;
    // Each pass scans again from the start, so references that appear in substituted text are
    // expanded too.
    for (QString ref = FirstMacroRef(s); !ref.isEmpty(); ref = FirstMacroRef(s))
        s = ReplaceText(s, ref, GetString(StripMacroBrackets(ref)));
    return s;
}

qint32 CMacroManager::Count() const
{
    return count_;
}

const CMacroEntry* CMacroManager::GetMacroByIndex(qint32 idx) const
{
    // The check is against the array's bounds, not count_, so a valid unused slot gives null
    // instead of raising.
    if (idx < 0 || idx > upperBound_)
        rt::raise(rt::err::SubscriptOutOfRange);
    return idx < count_ ? &entries_[idx] : nullptr;
}
