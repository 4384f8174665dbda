/*
 * Replaces each control character, and each Unicode line or paragraph separator, with "?"; other
 * characters pass unchanged.
 */
#include "batch/LogText.h"

namespace LogText {

QString fromCaseData(QString text)
{
    for (QChar& c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            c = u'?';
    }
    return text;
}

}  // namespace LogText
