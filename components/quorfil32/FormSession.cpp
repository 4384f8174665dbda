#include "components/quorfil32/FormSession.h"

namespace quorfil {

namespace {
// A form file carries tab and line feed among the control characters, and no non-characters;
// anything else typed or pasted would make the file unreadable or change when read back.
bool storable(QChar ch)
{
    const char16_t unit = ch.unicode();
    if (unit < 0x20)
        return unit == u'\t' || unit == u'\n';
    return unit != 0xFFFE && unit != 0xFFFF;
}
}  // namespace

void FormSession::replaceForm(FormData form, QByteArray source)
{
    form_ = std::move(form);
    source_ = std::move(source);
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
    QString accepted;
    accepted.reserve(value.size());
    for (qsizetype i = 0; i < value.size() && accepted.size() < field.max; ++i) {
        const QChar ch = value[i];
        if (ch.isHighSurrogate() || ch.isLowSurrogate()) {
            // A pair stays whole or goes whole.
            const bool pair = ch.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate();
            if (pair && accepted.size() + 2 <= field.max)
                accepted.append(value.mid(i, 2));
            i += pair ? 1 : 0;
            continue;
        }
        if (storable(ch))
            accepted.append(ch);
    }
    return accepted;
}

void FormSession::setValue(ItemRef ref, const QString& value)
{
    const Item& field = item(ref);
    const QString accepted = acceptedValue(field, value);
    if (field.kind != ItemKind::Text || accepted == field.text)
        return;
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
            edit.push_back(Change{{page, index}, item.text, item.checked});
            item.text.clear();
            item.checked = false;
        }
    }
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
