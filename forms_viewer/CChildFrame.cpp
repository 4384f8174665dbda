/*
 * Gives each document window the document type's icon.
 */
#include "forms_viewer/CChildFrame.h"

#include "forms_viewer/Resources.h"

#include <QIcon>

CChildFrame::CChildFrame(CDocument* document) : CMDIChildWnd(document)
{
    setWindowIcon(QIcon(res::iconPath(res::IDR_ZOVIEWTYPE)));
}
