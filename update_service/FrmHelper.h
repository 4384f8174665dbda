#pragma once
// The service's hidden helper form: its one timer starts the update run a moment after
// StartService has returned to the client, and ends the service when the run is over.

#include <QPointer>
#include <QWidget>

class QTimer;

class FrmHelper : public QWidget {
    Q_OBJECT

public:
    // The thread's form, created on first use (never shown).
    static FrmHelper& form();
    static bool isLoaded();
    static void unload();

    // Arms Timer1 for `obj`, whose DoTimer it calls by name, and lets pending events through once.
    void StartTimer(QObject* obj);

    // Off at creation; the run disables it before it handles any event, so it ticks once.
    QTimer* const Timer1;

private:
    FrmHelper();
    void Timer1_Timer();

    QPointer<QObject> obj_;
};
