/*
 * Holds one open form and its edit state. Each change to a field or check goes through record as
 * one edit, which stores the values from before the change. Undo reapplies them, newest edit
 * first. Any edit or undo clears the stored source bytes, so a changed form is never written back
 * as the file it was read from. replaceForm starts a new form with an empty history, and saved
 * stores the written bytes and clears the modified flag.
 */
#include "components/quorfil32/FormSession.h"

#include "components/quorfil32/ZdmFormat.h"

#include <algorithm>

namespace quorfil {

void FormSession::replaceForm(FormData form, QByteArray source)
{
    form_ = std::move(form);
    source_ = std::move(source);
    // The old edits point at items of the previous form, so they cannot stay on the stack.
    undo_.clear();
    modified_ = false;
}

void FormSession::saved(QByteArray bytes)
{
    source_ = std::move(bytes);
    modified_ = false;
}

QString FormSession::acceptedValue(const Item& field, const QString& value)
{
    const QString storable = storableText(value);
    QString accepted;
    accepted.reserve(std::min<qsizetype>(storable.size(), field.max));
    // A surrogate pair that does not fit is skipped, and later single characters may still fill
    // the room. Example: max 3 and "ab", an emoji, "c" gives "abc".
    for (qsizetype i = 0; i < storable.size() && accepted.size() < field.max; ++i) {
        // A pair stays whole or goes whole.
        const qsizetype width = storable[i].isHighSurrogate() ? 2 : 1;
        if (accepted.size() + width <= field.max)
            accepted.append(storable.mid(i, width));
        // Steps over the low surrogate that was handled together with its high one.
        i += width - 1;
    }
    return accepted;
}

void FormSession::setValue(ItemRef ref, const QString& value)
{
    const Item& field = item(ref);
    const QString accepted = acceptedValue(field, value);
    // Only text fields take values, and a value equal to the current one records no edit and
    // leaves the form unmodified.
    if (field.kind != ItemKind::Text || accepted == field.text)
        return;
    // The old value is recorded before it is overwritten, so undo can restore it.
    record({Change{ref, field.text, false}});
    mutableItem(ref).text = accepted;
}

void FormSession::setChecked(ItemRef ref, bool checked)
{
    const Item& check = item(ref);
    if (check.kind != ItemKind::Check || check.checked == checked)
        return;
    record({Change{ref, {}, check.checked}});
    mutableItem(ref).checked = checked;
}

void FormSession::clearInput()
{
    Edit edit;
    for (int page = 0; page < int(form_.pages.size()); ++page) {
        std::vector<Item>& items = form_.pages[std::size_t(page)].items;
        for (int index = 0; index < int(items.size()); ++index) {
            Item& item = items[std::size_t(index)];
            const bool filled = (item.kind == ItemKind::Text && !item.text.isEmpty())
                                || (item.kind == ItemKind::Check && item.checked);
            if (!filled)
                continue;
            // Each Change keeps both the text and the check state; apply picks the one that
            // belongs to the item's kind.
            edit.push_back(Change{{page, index}, item.text, item.checked});
            item.text.clear();
            item.checked = false;
        }
    }
    // A form with nothing filled in adds no edit and stays unmodified.
    if (!edit.empty())
        record(std::move(edit));
}

bool FormSession::undo()
{
    if (undo_.empty())
        return false;
    for (const Change& change : undo_.back())
        apply(change);
    undo_.pop_back();
    // After an undo the form is marked modified and has no source bytes, even when it is back to
    // its saved state.
    source_.clear();
    modified_ = true;
    return true;
}

void FormSession::apply(const Change& change)
{
    Item& target = mutableItem(change.ref);
    if (target.kind == ItemKind::Text)
        target.text = change.value;
    else
        target.checked = change.checked;
}

void FormSession::record(Edit edit)
{
    undo_.push_back(std::move(edit));
    source_.clear();
    modified_ = true;
}

}  // namespace quorfil
