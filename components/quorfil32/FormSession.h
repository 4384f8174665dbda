#pragma once
// One open form's data with its edit state: the values of its fields, the modified flag and the
// steps that Undo walks back through.

#include "components/quorfil32/Form.h"

#include <vector>

namespace quorfil {

// Where an item stands: its page (0-based) and its place on that page.
struct ItemRef {
    int page = -1;
    int index = -1;
    bool operator==(const ItemRef&) const = default;
};

class FormSession {
public:
    const FormData& form() const { return form_; }
    const Item& item(ItemRef ref) const { return form_.pages[std::size_t(ref.page)].items[std::size_t(ref.index)]; }

    // A newly opened form, with the bytes of its file when it came from a form file: no edits
    // behind it and not modified.
    void replaceForm(FormData form, QByteArray source = {});
    bool modified() const { return modified_; }
    // The bytes of a form file that holds the form as it is, while there is one: an unchanged
    // form is written as it was read, at the speed of a copy.
    const QByteArray& source() const { return source_; }
    // The form was written as these bytes: not modified any more.
    void saved(QByteArray bytes);

    // Changes one field's value (cut to its max; characters that a form file cannot carry are
    // dropped) or one check's state; a change is one edit and marks the form modified.
    void setValue(ItemRef ref, const QString& value);
    void setChecked(ItemRef ref, bool checked);
    // Empties every field and clears every check, as one edit.
    void clearInput();
    // Steps back one edit; false when there is none.
    bool undo();

    // The value a text field would take for this input.
    static QString acceptedValue(const Item& field, const QString& value);

private:
    struct Change {
        ItemRef ref;
        QString value;
        bool checked = false;
    };
    using Edit = std::vector<Change>;  // the values before the edit

    Item& mutableItem(ItemRef ref) { return form_.pages[std::size_t(ref.page)].items[std::size_t(ref.index)]; }
    void apply(const Change& change);
    void record(Edit edit);

    FormData form_;
    QByteArray source_;
    bool modified_ = false;
    std::vector<Edit> undo_;
};

}  // namespace quorfil
