#pragma once
// Lays imported text out as forms: one monospaced label a line on letter portrait pages.

#include "components/quorfil32/Form.h"

#include <QString>
#include <optional>

namespace quorfil {

class ImportLayout {
public:
    static constexpr int LinesPerPage = 60;

    // Adds a line to the current page, starting a new page after 60 lines, without the
    // characters a form file cannot carry. False when the line as imported or the page count
    // passes a form's limits (error() says which).
    bool addLine(const QString& imported);
    // Ends the current page; the next line starts a new one.
    bool pageBreak();
    // The form; a text with no line at all gives one empty page.
    FormData finish();
    const QString& error() const { return error_; }

private:
    bool startPage();

    FormData form_;
    int linesOnPage_ = 0;
    bool pageOpen_ = false;
    int lineNumber_ = 0;
    QString error_;
};

}  // namespace quorfil
