/*
 * Builds a FormData one imported line at a time: each line becomes a monospaced label one
 * LineHeight tall below the row before it, and a page opens only when a line finds none open or
 * the open one full. The first refusal stops the build, with its reason in error_.
 */
#include "components/quorfil32/ImportLayout.h"

#include "components/quorfil32/ZdmFormat.h"

namespace quorfil {

namespace {
// One inch of margin; the 60 lines fill the rest of an 11-inch page.
constexpr int Margin = 1440;
// (15840 - 2880) / 60 = 216 twips a row, so row 59 spans 14184 to 14400, one inch above the page
// bottom.
constexpr int LineHeight = (15840 - 2 * Margin) / ImportLayout::LinesPerPage;
}  // namespace

bool ImportLayout::startPage()
{
    if (form_.pages.size() == std::size_t(limits::MaxPages)) {
        error_ = QStringLiteral("more than %1 pages").arg(limits::MaxPages);
        return false;
    }
    form_.pages.emplace_back();
    linesOnPage_ = 0;
    pageOpen_ = true;
    return true;
}

bool ImportLayout::addLine(const QString& imported)
{
    ++lineNumber_;
    if (imported.size() > limits::MaxLabelLength) {
        error_ = QStringLiteral("line %1 longer than %2 characters").arg(lineNumber_).arg(limits::MaxLabelLength);
        return false;
    }
    // The new page resets linesOnPage_, so the row this line takes is row 0 of that page.
    if ((!pageOpen_ || linesOnPage_ == LinesPerPage) && !startPage())
        return false;
    // What the form shows is what its file will hold.
    const QString line = storableText(imported);
    // A line that is empty, or becomes empty once unstorable characters go, adds no label but
    // still takes its row.
    if (!line.isEmpty()) {
        Item label;
        label.kind = ItemKind::Label;
        label.rect = QRect(Margin, Margin + linesOnPage_ * LineHeight, form_.width - 2 * Margin, LineHeight);
        label.text = line;
        label.monospace = true;
        form_.pages.back().items.push_back(label);
    }
    ++linesOnPage_;
    return true;
}

bool ImportLayout::pageBreak()
{
    // A break at the start or right after another break opens and closes an empty page.
    if (!pageOpen_ && !startPage())
        return false;
    pageOpen_ = false;
    return true;
}

FormData ImportLayout::finish()
{
    if (form_.pages.empty())
        form_.pages.emplace_back();
    return std::move(form_);
}

}  // namespace quorfil
