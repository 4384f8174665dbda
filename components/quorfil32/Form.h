#pragma once
// A form as the forms library holds it: page size and pages of items, all lengths in twips.

#include <QByteArray>
#include <QLine>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

namespace quorfil {

enum class ItemKind { Label, Line, Box, Text, Check };

struct Item {
    ItemKind kind = ItemKind::Label;
    QRect rect;             // label, box, text, check
    QLine line;             // line
    QString name;           // text, check
    QString text;           // a label's text or a text field's value
    int max = 255;          // text: the longest value
    bool checked = false;   // check
    bool monospace = false; // label: the fixed-width font, in which imported report text keeps its columns
};

struct Page {
    std::vector<Item> items;  // drawn in this order
};

struct FormData {
    int width = 12240;
    int height = 15840;
    std::vector<Page> pages;
};

// A form read from a file, or why it could not be ("line 4: ...").
struct ReadResult {
    std::optional<FormData> form;
    QString error;
    QByteArray source;  // a form file's own bytes, which write the form unchanged
};

// The limits of a form.
namespace limits {
inline constexpr int MinPageLength = 1440;
inline constexpr int MaxPageLength = 31680;
inline constexpr int MaxPages = 65535;
inline constexpr int MaxItemsPerPage = 10000;
inline constexpr int MaxNameLength = 64;
inline constexpr int MaxValueLength = 32767;
inline constexpr int DefaultMax = 255;
inline constexpr int MaxLabelLength = 32767;
inline constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;
}  // namespace limits

}  // namespace quorfil
