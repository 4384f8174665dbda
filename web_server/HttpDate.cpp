/*
 * Formats reply dates in the fixed C locale, whose day and month names never change with the
 * system's settings, and keeps one second's texts.
 */
#include "web_server/HttpDate.h"

#include <QLocale>
#include <QTimeZone>

namespace web {

QByteArray httpDate(const QDateTime& moment)
{
    static const QString format = QStringLiteral("ddd, dd MMM yyyy hh:mm:ss");
    return QLocale::c().toString(moment.toUTC(), format).toLatin1() + " GMT";
}

const ReplyClock::Stamp& ReplyClock::now()
{
    const qint64 second = source_();
    // Formatted again only when the second changes; the empty check covers a first call whose
    // clock reads 0, the initial second.
    if (second != stamp_.second || stamp_.date.isEmpty()) {
        const QDateTime moment = QDateTime::fromSecsSinceEpoch(second, QTimeZone::utc());
        stamp_ = {second, httpDate(moment), httpDate(moment.addSecs(1))};
    }
    return stamp_;
}

}  // namespace web
