#pragma once
// A stand-in for the product's page processor, the component the web server hands every
// ".asp" page to. Its pages exercise each way the server turns a page into a reply:
//   Echo        the request's server variables, query-string fields and form fields, as HTML
//   BinaryEcho  the body read with BinaryRead, written back with BinaryWrite
//   Redirect    text, then a redirection to a fixed page (the text is dropped)
//   Empty       nothing (the server then sends the file Empty.txt); so does any unknown page
//   Replace     the page written into a new Response that replaces the one handed in
//   WrongObject a Response replaced by an object of another class
//   Error       a run-time error
// The page name comes from the server, taken from the "PageName" field of the request.

#include <QObject>
#include <QString>
#include <QVariant>

class MarvikServer : public QObject {
    Q_OBJECT

public:
    static inline const QString ProgId = QStringLiteral("QuorMarvik.Server");
    static inline const QString ClassId = QStringLiteral("{04C2D58F-0905-4477-AF70-003F8EBB63AD}");

    // Ready for pages: gives 0 and the text "Ready".
    Q_INVOKABLE qint32 InitializeDU(QString& sErrorMessage);
    // Writes page `pageName` of `url` into `response` (a Response object) from `request`.
    // "LogOut" ends the session and writes nothing.
    Q_INVOKABLE void Process(QString& pageName, QVariant& request, QVariant& response, QString& url);
};
